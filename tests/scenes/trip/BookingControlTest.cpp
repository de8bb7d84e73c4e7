// The booking panel over the check-out, against the stand-in server: what it opens with, the
// own-only delete, the checks before a save, the save lock held until the server answers, the
// server's refusal and a failed send, and the room an open calendar gets.
#include <chrono>
#include <string>

#include "fleet-server/FaultScript.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Layout.h"
#include "scenes/AppSceneFixture.h"
#include "scenes/trip/BookingControl.h"
#include "scenes/trip/TripTexts.h"
#include "widgets/AutoHeight.h"
#include "widgets/DatePicker.h"

namespace {

// The texts are string views, while the toast and box checks and the case table work with
// std::string.
std::string str(std::string_view v) { return std::string(v); }
// Counted from the moment of the call, in the format the booking fields take. A negative number
// gives a time in the past, as ahead(-60) does below.
std::string ahead(int minutes) { return DateTime::now().addMinutes(minutes).format("yyyy-MM-dd HH:mm:ss"); }

}  // namespace

class BookingPanel : public AppSceneFixture {
protected:
    // Signed in, on the check-out, with the panel of TR-502 (booked by driver1 and driver2) open.
    bool openPanel() {
        // The scene is opened only if signing in worked. The false reaches the caller's
        // ASSERT_TRUE, which ends the test there.
        if (!signedInDirectly() || !openScene("SceneCheckVehicle")) return false;
        ui().type("SearchInput", "TR-502");
        ui().tap("SearchBtn");
        // The search has to finish first: the first row is TR-502 only in the filtered list, and
        // the tap below goes by row number.
        waitForIdle();
        EXPECT_EQ(ui().text("VehicleItem0/NameText"), "TR-502");
        // Read just before the tap, so it is the earliest instant the panel can have based its
        // opening time on.
        tappedAt_ = DateTime::now();
        ui().tap("VehicleItem0/Booking/BookingBtn");
        // The order matters: the panel is looked up only after the app is idle, and its state is
        // read only if the component was found.
        return waitForIdle() && panel() && panel()->state() == SubPanel::State::Shown;
    }
    BookingControl* panel() { return ui().find("BookingControl").getComponent<BookingControl>(); }
    // Writes the fields directly instead of using the pickers, which lets a test enter empty or
    // malformed dates.
    void setDates(const std::string& from, const std::string& end) {
        panel()->FromDateText->setText(from);
        panel()->EndDateText->setText(end);
    }
    // Counts from row 0 up to the first row that is missing or inactive, so rows left over from a
    // longer list are not counted as long as they are switched off.
    int rowsShown() {
        int rows = 0;
        while (ui().tryFind("BookingCell" + std::to_string(rows)) &&
               ui().find("BookingCell" + std::to_string(rows)).activeInHierarchy())
            ++rows;
        return rows;
    }
    // Counts the endpoint's requests in the whole log, so expected numbers are running totals: a
    // second save in the same test expects 2, not 1.
    size_t posts(const std::string& endpoint) { return server().log().forEndpoint(endpoint).size(); }
    DateTime tappedAt_;
};

TEST_F(BookingPanel, OpensSixteenMinutesAheadWithTheServersListAndDeletesOnlyOwnBookings) {
    ASSERT_TRUE(openPanel());
    const std::string opened = panel()->FromDateText->text();
    const auto at = BookingControl::parseBookingTime(opened);
    ASSERT_TRUE(at.has_value()) << opened;
    // A time in whole seconds loses its fraction: opened at 10:00:00.8, the field reads 10:16:00,
    // just under the exact 10:16:00.8. One second below allows for that, two above for the time
    // the tap takes.
    EXPECT_GE(*at, tappedAt_.addMinutes(16).addSeconds(-1));
    EXPECT_LE(*at, tappedAt_.addMinutes(16).addSeconds(2));
    EXPECT_EQ(ui().text("BookingControl/NavigationBar/Title"), "Bookings");
    EXPECT_EQ(panel()->NameText->text(), "TR-502");
    EXPECT_EQ(panel()->StatusText->text(), "Available");
    EXPECT_EQ(panel()->FromDateText->text(), opened);
    EXPECT_EQ(panel()->EndDateText->text(), opened) << "one instant for both fields";
    EXPECT_EQ(panel()->FromTimeInputPicker->_dateTimeStr, opened);
    ASSERT_EQ(rowsShown(), 2);
    for (int i = 0; i < 2; ++i) {
        const std::string row = "BookingCell" + std::to_string(i);
        // create_by is optional, so it is compared with an optional; a booking without a creator
        // would count as someone else's and must show no delete button.
        const bool own = panel()->bookingList[i].create_by == std::optional<std::string>("driver1");
        EXPECT_EQ(ui().find(row + "/DelBtn").activeSelf(), own) << row;
    }
    // Makes sure the loop met both kinds of row. With two bookings by the same driver it would
    // have tested only one side of the rule.
    EXPECT_NE(panel()->bookingList[0].create_by, panel()->bookingList[1].create_by) << "one own, one of driver2";

    // Saving at once is accepted: 16 minutes ahead, end equal to start.
    ui().tap("SaveNoteBtn");
    EXPECT_TRUE(toastShows(str(TripTexts::BookingSuccess)));
    waitForIdle();
    EXPECT_EQ(posts("addbooking"), 1u);
    EXPECT_EQ(rowsShown(), 3) << "the list is read again";
    EXPECT_GE(posts("getsynchrodata2"), 1u) << "the check-out downloads its booking table again";
    // This is not the count of rows shown. The panel now lists two bookings by driver1 and one by
    // driver2, while the server's table holds three by driver1, so one of them is not in this
    // list.
    EXPECT_EQ(model().rowsWhere("booking", "create_by", "driver1").size(), 3u);
}

TEST_F(BookingPanel, TheChecksComeInOrderAndARefusedSaveSendsNothing) {
    ASSERT_TRUE(openPanel());
    struct Case {
        std::string from, end, toast;
    };
    // The fourth case breaks two rules, a start only 10 minutes ahead and an end before it, and
    // the advance-notice text must win. The fifth starts 60 minutes ahead, so only the order of
    // its dates is wrong.
    const std::vector<Case> cases = {
        {"", "", str(TripTexts::MustInputFrom)},
        {ahead(30), "", str(TripTexts::MustInputEnd)},
        {ahead(10), ahead(60), str(TripTexts::BookingInAdvance)},
        {ahead(10), ahead(-60), str(TripTexts::BookingInAdvance)},
        {ahead(60), ahead(30), str(TripTexts::FromAfterEnd)},
        {"20.03.2024 12:00", ahead(60), str(TripTexts::BadBookingDate)},
    };
    for (const Case& c : cases) {
        // Two neighbouring cases expect the same text, so the previous toast must be gone before
        // the next save.
        waitForNoToast();
        setDates(c.from, c.end);
        ui().tap("SaveNoteBtn");
        EXPECT_TRUE(toastShows(c.toast)) << c.from << " / " << c.end;
    }
    waitForIdle();
    // One check after the loop is enough, because the log keeps the requests of all cases.
    EXPECT_EQ(posts("addbooking"), 0u);
    EXPECT_FALSE(panel()->_isSaving);
}

TEST_F(BookingPanel, TheSaveLockHoldsUntilTheServerAnswers) {
    ASSERT_TRUE(openPanel());
    setDates(ahead(60), ahead(120));
    // The delay has to outlast the 60 frames stepped below. If the answer came sooner, the lock
    // would already be open when it is checked.
    server().faults().script("addbooking", fleet::Fault::delayed(std::chrono::milliseconds(1500)));
    ui().tap("SaveNoteBtn");
    step().frames(60);  // far more than 20 fixed steps
    EXPECT_TRUE(panel()->_isSaving);
    // The spinner covers the button meanwhile; a second save gets through to the panel anyway.
    panel()->OnSave();
    EXPECT_TRUE(toastShows(str(TripTexts::BookingSuccess)));
    waitForIdle();
    EXPECT_EQ(posts("addbooking"), 1u) << "the second tap sent nothing";
    EXPECT_FALSE(panel()->_isSaving);

    // Open again after the answer.
    setDates(ahead(180), ahead(240));
    // The next save ends in the same success text, so the earlier toast must not be on screen any
    // more.
    waitForNoToast();
    ui().tap("SaveNoteBtn");
    EXPECT_TRUE(toastShows(str(TripTexts::BookingSuccess)));
    waitForIdle();
    EXPECT_EQ(posts("addbooking"), 2u);
}

TEST_F(BookingPanel, TheServersRefusalAndAFailedSendAreToldAndTheLockOpens) {
    ASSERT_TRUE(openPanel());
    setDates(ahead(60), ahead(120));
    // The request itself succeeds here and the refusal is in the body: ret is false and msg is
    // shown word for word. The status 500 below brings no such message and gets the general text.
    server().faults().script("addbooking", fleet::Fault::body(R"({"ret":false,"msg":"Overlaps a booking of driver2."})"));
    ui().tap("SaveNoteBtn");
    EXPECT_TRUE(toastShows("Overlaps a booking of driver2."));
    waitForIdle();
    EXPECT_FALSE(panel()->_isSaving);

    waitForNoToast();
    server().faults().script("addbooking", fleet::Fault::httpStatus(500));
    ui().tap("SaveNoteBtn");
    EXPECT_TRUE(toastShows("Operation failed!"));
    waitForIdle();
    EXPECT_FALSE(panel()->_isSaving);
}

TEST_F(BookingPanel, AnOwnBookingIsDeletedAfterTheQuestion) {
    ASSERT_TRUE(openPanel());
    // The order of the server's list is not assumed: whichever of the two bookings is driver1's is
    // the one to delete.
    int own = panel()->bookingList[0].create_by == std::optional<std::string>("driver1") ? 0 : 1;
    const std::string del = "BookingCell" + std::to_string(own) + "/DelBtn";
    ui().tap(del);
    EXPECT_EQ(boxMessage(), str(TripTexts::BookingDeleteQuestion));
    answerBox("Cancel");
    waitForIdle();
    EXPECT_EQ(posts("delbooking"), 0u);

    // Cancel left the list alone, so the same row path still points to the same booking.
    ui().tap(del);
    answerBox("OK");
    EXPECT_TRUE(toastShows(str(TripTexts::BookingDeleted)));
    waitForIdle();
    EXPECT_EQ(posts("delbooking"), 1u);
    EXPECT_EQ(rowsShown(), 1);
    // The row count alone would not notice the wrong booking being removed; the one that stays
    // must be driver2's.
    EXPECT_EQ(panel()->bookingList.front().create_by, std::optional<std::string>("driver2"));
}

TEST_F(BookingPanel, AListThatDoesNotLoadIsToldAndShowsNoRows) {
    ASSERT_TRUE(signedInDirectly());
    ASSERT_TRUE(openScene("SceneCheckVehicle"));
    // Scripted before the booking button is tapped, since that tap loads the list. This is why
    // openPanel is not used; which vehicle comes first does not matter here.
    server().faults().script("getlistbooking", fleet::Fault::httpStatus(500));
    ui().tap("VehicleItem0/Booking/BookingBtn");
    EXPECT_TRUE(toastShows(str(TripTexts::BookingHistoryFailed)));
    waitForIdle();
    EXPECT_EQ(rowsShown(), 0);
}

TEST_F(BookingPanel, AnOpenCalendarThatDoesNotFitGetsRoomAndClosingGivesItBack) {
    ASSERT_TRUE(openPanel());
    platform::Node* content = panel()->MainScrollRect->content();
    ASSERT_NE(content, nullptr);
    ui().tap("EndTimeInputPicker/BtnShow");
    waitForIdle();
    // IsShow reads the other way round from its name: it is false while the calendar is open and
    // true once it is closed.
    ASSERT_FALSE(panel()->EndTimeInputPicker->IsShow()) << "the calendar is open";
    EXPECT_GT(panel()->pickerBottomHelper->preferredHeight(), 0);
    EXPECT_EQ(content->rectTransform().anchorMin().y, 1) << "the content scrolls from the top";
    // The automatic height is off only while the calendar is open. Closing has to undo all three
    // changes checked here: the helper's height, the content's anchor and this switch.
    EXPECT_FALSE(panel()->TableScroll->node().getComponent<AutoHeight>()->enabled());

    // The Back of the panel closes the calendar and the panel.
    ui().tap("BookingControl/NavigationBar/BackButton");
    waitForIdle();
    EXPECT_TRUE(panel()->EndTimeInputPicker->IsShow()) << "closed";
    EXPECT_EQ(panel()->pickerBottomHelper->preferredHeight(), 0);
    EXPECT_EQ(content->rectTransform().anchorMin().y, 0);
    EXPECT_TRUE(panel()->TableScroll->node().getComponent<AutoHeight>()->enabled());
    EXPECT_EQ(panel()->state(), SubPanel::State::Hidden);
}
