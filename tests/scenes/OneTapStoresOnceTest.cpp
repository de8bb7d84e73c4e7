// One tap stores once: every save of the screens, tapped twice 1, 6 and 20 frames apart (the
// second tap lands where the first did, as a finger does, whatever covers the button by then),
// stores its rows once and goes back once; a save that failed takes the next tap again.
#include <functional>
#include <string>
#include <tuple>

#include "fleet-server/FaultScript.h"
#include "scenes/report_editor/SaveFixture.h"
#include "scenes/trip/BookingControl.h"
#include "scenes/trip/TripTexts.h"

namespace {

using S = SceneEditInspectionReport;

int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

}  // namespace

class OneTapStoresOnce : public SaveFixture {
public:
    struct Save {
        const char* what;
        // Lays the screen out, ready to store.
        std::function<void(OneTapStoresOnce&)> prepare;
        std::string button;
        // What the save stores, counted.
        std::function<int(OneTapStoresOnce&)> stored;
        // The screen the save goes back to; "" when it stays.
        std::string backTo;
        // Answers what the save asks on its way (nothing when null).
        std::function<void(OneTapStoresOnce&)> answer = nullptr;
    };
    static const std::vector<Save>& saves();

protected:
    // A new report of unit 101 with one checked item, opened from the main menu.
    void newReport() {
        clearGrid();
        readyToSave();
        const inspectionobjectEx2 brakes = item(11);
        e->_tractorTruckList = {brakes};
        e->m_tractoritem_count = 1;
        addRow(brakes, 0, Row().checked());
    }
    // The demo fleet's completed Scan report of T-102 opened for amending from the main menu,
    // with a report note to store.
    void amendWithNote() {
        ASSERT_TRUE(openScene("SceneIndex"));
        ASSERT_NO_FATAL_FAILURE(openStoredReport(paper(), 102, 2));
        clearGrid();
        ASSERT_TRUE(e->takeReportNote("Tyres rotated"));
    }
    std::string paper() { return sqlValue("select inspectionid from inspection_report where vehicleid = 102"); }
    int amendments() {
        return occurrences(sqlValue("select change_his from inspection_report where inspectionid = '" + paper() + "'"),
                           "Updated at");
    }
    // The accident editor of T-101, reached from the trip's accident list, with both fields typed.
    void newAccident() {
        ASSERT_TRUE(openScene("SceneIndex"));
        ASSERT_TRUE(openScene("SceneTripAccident", {{"vehicleid", 101}}));
        ui().tap("NewAccidentBtn");
        ASSERT_TRUE(waitForScene("SceneEditAccident"));
        ui().type("LocationInput", "1.5, 2.5");
        ui().type("NotesInput", "Twice tapped at the fuel island.");
    }
    int accidents() { return std::stoi(sqlValue("select count(*) from driver_accident where notes like 'Twice%'")); }
    // The booking panel of TR-502 over the check-out, the server slow to take a booking (the
    // second tap comes while the first is being sent).
    void bookingPanel() {
        server().faults().script("addbooking", fleet::Fault::delayed(std::chrono::milliseconds(400)));
        ASSERT_TRUE(openScene("SceneCheckVehicle"));
        ui().type("SearchInput", "TR-502");
        ui().tap("SearchBtn");
        ASSERT_TRUE(waitForIdle());
        ui().tap("VehicleItem0/Booking/BookingBtn");
        ASSERT_TRUE(waitForIdle());
        auto* panel = ui().find("BookingControl").getComponent<BookingControl>();
        ASSERT_TRUE(panel && panel->state() == SubPanel::State::Shown);
    }
    int bookings() { return static_cast<int>(server().log().forEndpoint("addbooking").size()); }
    void answerPdfQuestion() {
        const bool asked =
            runUntil([&] { return boxMessage() == S::kPdfQuestion && spinnerCount() == 0; }, std::chrono::seconds(30));
        ASSERT_TRUE(asked) << "no PDF question; box: \"" << boxMessage() << "\"";
        step().frames(2);
        answerBox("Cancel");
    }
    // Two taps `gap` frames apart at the button's centre: the first as the driver checks it,
    // the second where the first landed.
    void tapTwice(const std::string& button, int gap) {
        platform::Node& node = ui().find(button);
        const platform::Vec2 at = node.rectTransform().screenRect().center();
        ui().tap(node);
        step().frames(gap);
        ui().tapAt(at);
    }
};

const std::vector<OneTapStoresOnce::Save>& OneTapStoresOnce::saves() {
    static const std::vector<Save> all = {
        {"Save draft", [](OneTapStoresOnce& t) { t.newReport(); }, "SaveDraftBtn",
         [](OneTapStoresOnce& t) { return t.reports(); }, "SceneIndex"},
        {"Complete", [](OneTapStoresOnce& t) { t.newReport(); }, "CompleteNewBtn",
         [](OneTapStoresOnce& t) { return t.reports(); }, "SceneIndex",
         [](OneTapStoresOnce& t) { t.answerPdfQuestion(); }},
        {"amend Save", [](OneTapStoresOnce& t) { t.amendWithNote(); }, "SaveBtn",
         [](OneTapStoresOnce& t) { return t.amendments(); }, "SceneIndex"},
        {"accident Save", [](OneTapStoresOnce& t) { t.newAccident(); }, "SaveBtn",
         [](OneTapStoresOnce& t) { return t.accidents(); }, "SceneTripAccident"},
        {"booking Save", [](OneTapStoresOnce& t) { t.bookingPanel(); }, "SaveNoteBtn",
         [](OneTapStoresOnce& t) { return t.bookings(); }, ""},
    };
    return all;
}

class OneTapStoresOnceTwice : public OneTapStoresOnce,
                              public ::testing::WithParamInterface<std::tuple<std::size_t, int>> {};

TEST_P(OneTapStoresOnceTwice, StoresOnceAndGoesBackOnce) {
    const Save& save = saves()[std::get<0>(GetParam())];
    const int gap = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(save.prepare(*this));
    const int before = save.stored(*this);
    ASSERT_NO_FATAL_FAILURE(tapTwice(save.button, gap));
    if (save.answer) {
        ASSERT_NO_FATAL_FAILURE(save.answer(*this));
    }
    if (!save.backTo.empty()) {
        ASSERT_TRUE(waitForScene(save.backTo, std::chrono::seconds(60)));
    }
    // Long enough for a second delayed Back (2 s) to have come.
    step().frames(240);
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(save.stored(*this), before + 1);
    if (!save.backTo.empty()) {
        EXPECT_EQ(activeScene(), save.backTo) << "went back once only";
    }
}

INSTANTIATE_TEST_SUITE_P(Saves, OneTapStoresOnceTwice,
                         ::testing::Combine(::testing::Range<std::size_t>(0, OneTapStoresOnce::saves().size()),
                                            ::testing::Values(1, 6, 20)),
                         [](const ::testing::TestParamInfo<std::tuple<std::size_t, int>>& info) {
                             std::string name = OneTapStoresOnce::saves()[std::get<0>(info.param)].what;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name + "_" + std::to_string(std::get<1>(info.param)) + "_frames_apart";
                         });

// A save refused by its check is over at once: the next tap is taken and stores.
TEST_F(OneTapStoresOnce, ARefusedSaveTakesTheNextTap) {
    ASSERT_NO_FATAL_FAILURE(newAccident());
    ui().type("LocationInput", "north,2");
    ui().tap("SaveBtn");
    ASSERT_TRUE(toastShows(std::string(TripTexts::InvalidLocation)));
    ui().type("LocationInput", "1.5, 2.5");
    ui().tap("SaveBtn");
    ASSERT_TRUE(toastShows(std::string(TripTexts::AccidentSaved)));
    ASSERT_TRUE(waitForScene("SceneTripAccident"));
    EXPECT_EQ(accidents(), 1);
}
