// The trip screen against the stand-in server's demo fleet: the units in use and the dropdown,
// today's messages and clearing them, the refresh chain going on after failures, the
// parameters each button hands on, the unit checks, the safety page and the schedules.
#include <algorithm>
#include <any>
#include <string>
#include <vector>

#include "fleet-server/FaultScript.h"
#include "host/SeedDatabases.h"
#include "platform/ui/Dropdown.h"
#include "scenes/AppSceneFixture.h"
#include "scenes/trip/SceneTrip.h"
#include "scenes/trip/TripTexts.h"

namespace {

std::string str(std::string_view v) { return std::string(v); }

std::optional<int> optInt(const std::any& v) {
    if (const auto* o = std::any_cast<std::optional<int>>(&v)) return *o;
    if (const auto* i = std::any_cast<int>(&v)) return *i;
    return std::nullopt;
}

std::string textOf(const std::any& v) {
    const auto* t = std::any_cast<std::string>(&v);
    return t ? *t : "(no text)";
}

}  // namespace

class TripScreen : public AppSceneFixture {
protected:
    // driver1 has T-101, trailer TR-501 (edited last, so the unit query lists it first) and
    // ST-201 in use, on the server as well; T-101's last completed report is "trip-1" on
    // template 1, and the other two have none.
    bool unitsInUse(const std::vector<int>& ids = {101, 104, 201}) {
        int minute = 0;
        for (int id : ids) {
            auto row = model().findRow("vehicle", "vehicleid", id);
            EXPECT_TRUE(row.has_value()) << id;
            if (!row) return false;
            (*row)["status"] = 1;
            (*row)["driver"] = "driver1";
            (*row)["edit_dt"] = "2024-03-20 09:0" + std::to_string(id == 201 ? 9 : id == 104 ? 8 : minute++) + ":00";
            model().upsertRow("vehicle", *row);
        }
        if (!signedInDirectly()) return false;
        return seed_databases::exec(
            QorSqliteTool::dbPath(),
            "delete from inspection_report where vehicleid in (104, 201);"
            "insert into inspection_report (inspectionid, vehicleid, status, trailer1id, trailer2id, create_dt, "
            "create_by) values ('trip-1', 101, 2, -1, -1, '2030-01-01 00:00:00', 'driver1');"
            "insert into inspection_object (inspobjectid, inspectionid, itemid, templateid, create_dt) values "
            "('trip-1-o1', 'trip-1', 1, 1, '2030-01-01 00:00:00');");
    }
    SceneTrip* trip() { return currentSceneAs<SceneTrip>(); }
    std::vector<std::string> options() {
        std::vector<std::string> texts;
        for (const auto& o : ui().get<platform::ui::Dropdown>("DeviceDropdown").options()) texts.push_back(o->text);
        return texts;
    }
    // The texts of the message rows showing, top first.
    std::vector<std::string> messages() {
        std::vector<std::string> texts;
        for (int i = 0; i < 10; ++i) {
            platform::Node* row = ui().tryFind("MessageItem" + std::to_string(i));
            if (row && row->activeInHierarchy()) texts.push_back(ui().text("MessageItem" + std::to_string(i) + "/MessageText"));
        }
        return texts;
    }
    // The navigation parameters the next scene receives after tapping `button`.
    SceneData::Params receivedAfter(const std::string& button, const std::string& scene) {
        ui().tap(button);
        if (!waitForScene(scene)) return {};
        SceneBase* next = currentScene();
        return next && next->SceneData ? next->SceneData->ReceiveParams : SceneData::Params{};
    }
};

TEST_F(TripScreen, SeveralUnitsListPowerUnitsFirstAndTheDropdownChoosesTheUnit) {
    ASSERT_TRUE(unitsInUse());
    offline();
    ASSERT_TRUE(openScene("SceneTrip"));
    EXPECT_TRUE(ui().visible("DevicePanel"));
    EXPECT_EQ(options(), (std::vector<std::string>{"ST-201", "T-101", "TR-501"}));
    EXPECT_EQ(ui().text("UserStatus"), "ST-201 is in Use by - Miller,Dana");
    EXPECT_EQ(trip()->m_vehicleid, 104);
    EXPECT_TRUE(trip()->m_inspectionid.empty()) << "ST-201 has no completed report";

    ui().pick("DeviceDropdown", "T-101");
    waitForIdle();
    EXPECT_EQ(ui().text("UserStatus"), "T-101 is in Use by - Miller,Dana");
    EXPECT_EQ(trip()->m_vehicleid, 101);
    EXPECT_EQ(trip()->m_inspectionid, "trip-1");
    EXPECT_EQ(trip()->m_templateid, 1);

    // Back to a unit without a report: nothing of T-101's report stays behind.
    ui().pick("DeviceDropdown", "TR-501");
    waitForIdle();
    EXPECT_EQ(trip()->m_vehicleid, 201);
    EXPECT_TRUE(trip()->m_inspectionid.empty());
    EXPECT_EQ(trip()->m_templateid, std::nullopt);
    const auto deficiency = trip()->DeficiencyNavigation();
    EXPECT_EQ(textOf(deficiency.params.at("inspectionid")), "-1") << "a new report, not an amend of T-101's";
    EXPECT_EQ(deficiency.params.count("isreadonly"), 0u);
    EXPECT_EQ(spinnerCount(), 0) << "a dropdown change takes no spinner count it does not give back";
}

TEST_F(TripScreen, OneUnitHidesTheDropdownAndTodaysMessagesForTheAccountOrEveryoneAreListed) {
    ASSERT_TRUE(unitsInUse({101}));
    ASSERT_TRUE(openScene("SceneTrip"));
    EXPECT_FALSE(ui().visible("DevicePanel"));
    EXPECT_EQ(ui().text("UserStatus"), "T-101 is in Use by - Miller,Dana");
    // Newest first; yesterday's "public" message and driver2's are left out.
    const auto shown = messages();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].rfind("Received at 2024-03-20 00:15:00\r\nRoute change", 0), 0u) << shown[0];
    EXPECT_EQ(shown[1], "Received at 2024-03-20 00:10:00\r\nPlease look at the brake lights of T-101 on your pre-trip.");
    EXPECT_EQ(shown[2], "Received at 2024-03-20 00:05:00\r\nWelcome to the fleet app demo.\r\nDrive safe.");
    // Each shows whole: the last row ends inside the list, not under its edge.
    waitForIdle();
    const platform::ui::Rect list = ui().find("MessageScroll/Viewport").rectTransform().screenRect();
    const platform::ui::Rect last = ui().find("MessageItem2").rectTransform().screenRect();
    EXPECT_GE(last.y + 0.5f, list.y) << "the third message is cut by the list's lower edge";
}

TEST_F(TripScreen, ClearingMessagesMarksThemReadAndTheLastOneHidesTheArea) {
    ASSERT_TRUE(signedInDirectly());
    ASSERT_TRUE(openScene("SceneTrip"));
    ASSERT_EQ(messages().size(), 3u);
    EXPECT_EQ(ui().text("UserStatus"), "No unit in use");

    // Close only closes.
    ui().tap("MessageItem1/MessageText");
    EXPECT_EQ(boxMessage(), messages()[1]);
    answerBox("Close");
    waitForIdle();
    EXPECT_EQ(messages().size(), 3u);

    for (int left = 3; left > 0; --left) {
        ui().tap("MessageItem0/MessageText");
        answerBox("Clear");
        EXPECT_TRUE(toastShows(str(TripTexts::MessageCleared)));
        waitForIdle();
        EXPECT_EQ(messages().size(), static_cast<size_t>(left - 1));
    }
    EXPECT_FALSE(ui().visible("MessageArea"));
    EXPECT_EQ(sqlValue("select count(*) from t_message where fstate = 1 and local_status = 2"), "3");

    // The read states go up with the next visit's refresh.
    ASSERT_TRUE(openScene("SceneIndex"));
    ASSERT_TRUE(openScene("SceneTrip"));
    EXPECT_EQ(model().rowsWhere("t_message", "fstate", 1).size(), 3u);
}

TEST_F(TripScreen, TheRefreshGoesOnAfterEachFailureAndNewMessagesArrive) {
    ASSERT_TRUE(unitsInUse());
    // A message the server has that the phone has not seen yet.
    model().upsertRow("t_message", {{"fid", 9}, {"fcontent", "Fuel card renewed."}, {"frecipient", "driver1"},
                                    {"fstate", 0}, {"ftimestamp", "2024-03-20 09:00:00"}, {"edit_dt", "2024-03-20 10:20:30"},
                                    {"local_status", 0}});
    ASSERT_TRUE(openScene("SceneTrip"));
    EXPECT_EQ(server().log().forEndpoint("getsynchrodata2").size(), 1u);
    EXPECT_EQ(messages().size(), 4u);
    EXPECT_EQ(messages()[0], "Received at 2024-03-20 09:00:00\r\nFuel card renewed.");

    // Every step of the refresh fails: the screen still lists what the tables hold.
    ASSERT_TRUE(openScene("SceneIndex"));
    server().faults().script("getsynchrodata4", fleet::Fault::httpStatus(500));
    server().faults().script("postsynchrodata", fleet::Fault::drop());
    server().faults().script("getsynchrodata2", fleet::Fault::malformedJson());
    const size_t downloads = server().log().forEndpoint("getsynchrodata2").size();
    ASSERT_TRUE(openScene("SceneTrip"));
    EXPECT_EQ(server().log().forEndpoint("getsynchrodata2").size(), downloads + 1) << "the chain reached its end";
    EXPECT_EQ(messages().size(), 4u);
    EXPECT_EQ(options().size(), 3u);
    EXPECT_EQ(spinnerCount(), 0);

    // "[]" and an error text are empty lists as well.
    for (const auto& fault : {fleet::Fault::body("[]"), fleet::Fault::httpStatus(503)}) {
        ASSERT_TRUE(openScene("SceneIndex"));
        server().faults().script("getsynchrodata2", fault);
        ASSERT_TRUE(openScene("SceneTrip"));
        EXPECT_EQ(messages().size(), 4u);
    }
}

// A synchronisation waiting for a long download: the screen lists what the phone holds at once,
// without the spinner, and its refresh (units, then the messages up and down) goes while the
// run waits, not after it.
TEST_F(TripScreen, DuringARunsLongDownloadTheScreenListsAtOnceAndRefreshesBeforeTheRunEnds) {
    using namespace std::chrono_literals;
    ASSERT_TRUE(unitsInUse({101}));
    model().upsertRow("t_message", {{"fid", 9}, {"fcontent", "Fuel card renewed."}, {"frecipient", "driver1"},
                                    {"fstate", 0}, {"ftimestamp", "2024-03-20 09:00:00"}, {"edit_dt", "2024-03-20 10:20:30"},
                                    {"local_status", 0}});
    server().faults().script("getsynchrodata5", fleet::Fault::delayed(4000ms));
    bool runEnded = false;
    api().OnSynchronizeFromBack(true, [&runEnded](std::any) { runEnded = true; });
    ASSERT_TRUE(runUntil([this] { return !server().log().forEndpoint("getsynchrodata5").empty(); }, 20s));

    navigate("SceneTrip");
    ASSERT_TRUE(runUntil([this] {
        return activeScene() == "SceneTrip" && ui().text("UserStatus") == "T-101 is in Use by - Miller,Dana" &&
               spinnerCount() == 0;
    }, 3s)) << "the screen waited for the run";
    EXPECT_EQ(messages().size(), 3u) << "what the phone held";
    ASSERT_TRUE(runUntil([this] { return messages().size() == 4u; }, 10s));
    EXPECT_FALSE(runEnded) << "the refresh waited for the whole run";
    EXPECT_EQ(messages()[0], "Received at 2024-03-20 09:00:00\r\nFuel card renewed.");
    ASSERT_TRUE(runUntil([&runEnded] { return runEnded; }, 20s));
    EXPECT_TRUE(waitForIdle());
    EXPECT_EQ(spinnerCount(), 0);
}

TEST_F(TripScreen, EachButtonHandsOnItsParameters) {
    ASSERT_TRUE(unitsInUse());
    offline();
    ASSERT_TRUE(openScene("SceneTrip"));
    ui().pick("DeviceDropdown", "T-101");
    waitForIdle();

    auto params = receivedAfter("HelpBtn", "SceneTripHelp");
    EXPECT_EQ(optInt(params["vehicleid"]), 101);
    EXPECT_EQ(textOf(params["inspectionid"]), "trip-1");

    ASSERT_TRUE(openScene("SceneTrip"));
    ui().pick("DeviceDropdown", "T-101");
    waitForIdle();
    params = receivedAfter("AccidentBtn", "SceneTripAccident");
    EXPECT_EQ(optInt(params["vehicleid"]), 101);
    EXPECT_EQ(params.size(), 1u);

    ASSERT_TRUE(openScene("SceneTrip"));
    ui().pick("DeviceDropdown", "T-101");
    waitForIdle();
    params = receivedAfter("MyInspectionReportBtn", "SceneMyReport");
    EXPECT_EQ(optInt(params["vehicleid"]), 101);
    EXPECT_EQ(textOf(params["inspectionid"]), "trip-1");
    EXPECT_EQ(optInt(params["templateid"]), 1);

    ASSERT_TRUE(openScene("SceneTrip"));
    ui().pick("DeviceDropdown", "T-101");
    waitForIdle();
    const auto amend = trip()->DeficiencyNavigation();
    EXPECT_EQ(amend.scene, "SceneEditReport");
    EXPECT_EQ(optInt(amend.params.at("vehicleid")), 101);
    EXPECT_EQ(*std::any_cast<int>(&amend.params.at("isreadonly")), 2);
    EXPECT_EQ(textOf(amend.params.at("inspectionid")), "trip-1");
    EXPECT_EQ(optInt(amend.params.at("templateid")), 1);

    // ST-201 has no report: a new report, help without a report, and no report to view.
    ui().pick("DeviceDropdown", "ST-201");
    waitForIdle();
    const auto fresh = trip()->DeficiencyNavigation();
    EXPECT_EQ(optInt(fresh.params.at("vehicleid")), 104);
    EXPECT_EQ(textOf(fresh.params.at("inspectionid")), "-1");
    EXPECT_EQ(fresh.params.size(), 2u);
    EXPECT_FALSE(trip()->HelpNavigation().params.at("inspectionid").has_value());
    ui().tap("MyInspectionReportBtn");
    EXPECT_TRUE(toastShows(str(TripTexts::NoReportToday)));
    EXPECT_EQ(activeScene(), "SceneTrip");
}

TEST_F(TripScreen, WithoutAUnitTheUnitBoundActionsSaySoButTheSafetyPageOpens) {
    ASSERT_TRUE(signedInDirectly());
    ASSERT_TRUE(openScene("SceneTrip"));
    EXPECT_EQ(ui().text("UserStatus"), "No unit in use");
    EXPECT_FALSE(ui().visible("DevicePanel"));
    for (const char* button : {"CompleteBtn", "HelpBtn", "DeficiencyBtn", "AccidentBtn", "MyInspectionReportBtn"}) {
        waitForNoToast();
        ui().tap(button);
        EXPECT_TRUE(toastShows(str(TripTexts::NoUnitInUseToast))) << button;
        EXPECT_EQ(activeScene(), "SceneTrip") << button;
    }

    // The safety page: none configured, a page that is no web address, then a web page.
    trip()->SafetyIncidentUrl(std::nullopt);
    waitForNoToast();
    ui().tap("SafetyIncidentBtn");
    EXPECT_TRUE(toastShows(str(TripTexts::SafetyPageMissing)));
    trip()->SafetyIncidentUrl(std::string("file:///etc/passwd"));
    waitForNoToast();
    ui().tap("SafetyIncidentBtn");
    EXPECT_TRUE(toastShows(str(TripTexts::SafetyPageMissing)));
    EXPECT_TRUE(fakes_.native->pages.empty());
    trip()->SafetyIncidentUrl(std::string("https://fleet.example/safety"));
    ui().tap("SafetyIncidentBtn");
    EXPECT_EQ(fakes_.native->pages, std::vector<std::string>{"https://fleet.example/safety"});

    // The schedules open from the data folder's pdf/ folder.
    ui().tap("Schedule1Btn");
    ui().tap("Schedule2Btn");
    ASSERT_EQ(fakes_.native->pdfs.size(), 2u);
    EXPECT_EQ(fakes_.native->pdfs[0], FileTool::GetDirPath("pdf/") + "Standard_13_Schedule1_March_2009.pdf");
    EXPECT_EQ(fakes_.native->pdfs[1], FileTool::GetDirPath("pdf/") + "Standard_13_Schedule2_March_2009.pdf");
}

TEST_F(TripScreen, CompletingTheTripFromHereEmptiesTheUnitsAndNothingActsOnTheOldUnit) {
    ASSERT_TRUE(unitsInUse({102}));
    offline();
    ASSERT_TRUE(openScene("SceneTrip"));
    ASSERT_EQ(trip()->m_vehicleid, 102);
    ui().tap("CompleteBtn");
    EXPECT_EQ(boxMessage(), str(TripTexts::CompleteQuestion));
    answerBox("OK");
    waitForIdle();
    step().frames(40);
    ASSERT_TRUE(ui().visible("FixDialog"));
    // What is no number is refused; the unit stays in use.
    const std::string odometer = ui().text("FixDialog/Panel/odometerFixInput");
    for (const char* typed : {"1e309", "abc"}) {
        SCOPED_TRACE(typed);
        ui().type("FixDialog/Panel/odometerFixInput", typed);
        waitForNoToast();
        ui().tap("FixDialogSave");
        EXPECT_TRUE(toastShows("Please enter a number for odometer."));
        EXPECT_EQ(sqlValue("select status from vehicle where vehicleid = 102"), "1");
    }
    // The reading as the prefill had it, typed with a decimal comma.
    std::string withComma = odometer;
    withComma[withComma.find('.')] = ',';
    ui().type("FixDialog/Panel/odometerFixInput", withComma);
    ui().tap("FixDialogSave");
    EXPECT_TRUE(toastShows(str(TripTexts::SyncUnreachable)));
    waitForIdle();
    EXPECT_EQ(sqlValue("select status || ',' || ifnull(driver, '') || ',' || edit_by from vehicle where vehicleid = 102"),
              "3,,driver1");
    EXPECT_DOUBLE_EQ(std::stod(sqlValue("select odometer from vehicle where vehicleid = 102")), std::stod(odometer));
    EXPECT_EQ(ui().text("UserStatus"), "No unit in use");
    EXPECT_EQ(trip()->m_vehicleid, std::nullopt);
    waitForNoToast();
    ui().tap("AccidentBtn");
    EXPECT_TRUE(toastShows(str(TripTexts::NoUnitInUseToast)));
}
