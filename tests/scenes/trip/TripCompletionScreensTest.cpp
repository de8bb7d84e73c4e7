// Trip completion on the main menu with units the test puts in use itself: the dialog of
// several units, nothing ticked, a text that is no number, the trailer still attached on the
// last report checked in with its notice, cancels, and an attempt abandoned by leaving.
#include <chrono>
#include <string>

#include "fleet-server/FaultScript.h"
#include "host/SeedDatabases.h"
#include "platform/scenario/Scenario.h"
#include "platform/ui/InputField.h"
#include "scenes/AppSceneFixture.h"
#include "scenes/login/SceneIndex.h"
#include "scenes/trip/TripTexts.h"

class TripCompletionScreens : public AppSceneFixture {
protected:
    // driver1 has T-101, ST-201 and trailer TR-501 in use; T-101's last completed report
    // pulls TR-501.
    bool unitsInUse() {
        if (!signedInDirectly()) return false;
        return seed_databases::exec(
            QorSqliteTool::dbPath(),
            "update vehicle set status = 1, driver = 'driver1' where vehicleid in (101, 104, 201);"
            "insert into inspection_report (inspectionid, vehicleid, status, trailer1id, trailer2id, create_dt, "
            "create_by) values ('trip-test-1', 101, 2, 201, -1, '2030-01-01 00:00:00', 'driver1');");
    }
    void screenshot(const std::string& name) {
        platform::scenario::Hooks none;
        platform::scenario::Runner runner(step(), none);
        runner.setBaseDirectory(VI_SCREENS_DIR);
        const auto r = runner.runText("frames 2\nscreenshot " + name + "\n");
        EXPECT_TRUE(r.ok) << r.report();
    }
    // The row of the several-unit dialog showing that unit.
    std::string rowOf(const std::string& unit) {
        for (int i = 0; i < 5; ++i) {
            const std::string row = "CheckInVehicleItem" + std::to_string(i);
            if (ui().tryFind(row) && ui().text(row + "/Head/NameText") == unit) return row;
        }
        ADD_FAILURE() << "no row for " << unit;
        return "CheckInVehicleItem0";
    }
    std::string unitRow(int id) {
        return sqlValue("select status || ',' || ifnull(driver, '') from vehicle where vehicleid = " +
                        std::to_string(id));
    }
    void startCompletion() {
        ASSERT_TRUE(ui().visible("CompleteBtn"));
        ui().tap("CompleteBtn");
        EXPECT_EQ(boxMessage(), std::string(TripTexts::CompleteQuestion));
        answerBox("OK");
        waitForIdle();
        step().frames(40);
    }
};

TEST_F(TripCompletionScreens, SeveralUnitsOfflineTickOneAndTheAttachedTrailerGoesWithIt) {
    ASSERT_TRUE(unitsInUse());
    offline();
    ASSERT_TRUE(openScene("SceneIndex"));
    startCompletion();
    EXPECT_EQ(server().log().forEndpoint("getOdometerAndHour").size(), 0u) << "offline asks no reading";
    const std::string t101 = rowOf("T-101");
    EXPECT_EQ(ui().text(t101 + "/Inputs/OdometerBox/odometerFixInput"), "412345.60") << "the local row";
    screenshot("trip-checkin-units.png");

    // Nothing ticked: told, nothing written.
    ui().tap("CheckInVehicleSave");
    EXPECT_TRUE(toastShows(std::string(TripTexts::SelectAtLeastOne)));
    EXPECT_EQ(unitRow(101), "1,driver1");

    // A text that is no number in a ticked row: told, the dialog stays.
    ui().tap(t101 + "/Head/ToggleSelect");
    auto* odometer = ui().find(t101 + "/Inputs/OdometerBox/odometerFixInput").getComponent<platform::ui::InputField>();
    ASSERT_NE(odometer, nullptr);
    for (const char* typed : {"-", "1e309", "abc", "1,234.5"}) {
        SCOPED_TRACE(typed);
        ui().type(t101 + "/Inputs/OdometerBox/odometerFixInput", typed);
        ASSERT_EQ(odometer->text(), typed);
        waitForNoToast();
        ui().tap("CheckInVehicleSave");
        EXPECT_TRUE(toastShows("Please enter a number for T-101 odometer."));
        EXPECT_EQ(unitRow(101), "1,driver1");
    }
    // A comma is the decimal point.
    ui().type(t101 + "/Inputs/OdometerBox/odometerFixInput", "412400,5");

    ui().tap("CheckInVehicleSave");
    waitForIdle();
    EXPECT_EQ(boxMessage(), "Trailer TR-501 appears to be attached to unit T-101.  It will also be checked in. ");
    EXPECT_EQ(unitRow(201), "1,driver1") << "nothing is written before the notice's OK";
    screenshot("trip-trailer-notice.png");
    answerBox("OK");
    EXPECT_TRUE(toastShows(std::string(TripTexts::SyncUnreachable)));
    waitForIdle();
    EXPECT_EQ(unitRow(101), "3,");
    EXPECT_EQ(unitRow(201), "3,") << "the trailer went with its unit";
    EXPECT_EQ(unitRow(104), "1,driver1") << "the unit not ticked stays in use";
    EXPECT_EQ(sqlValue("select odometer from vehicle where vehicleid = 101"), "412400.5");
    EXPECT_TRUE(ui().visible("CompleteBtn")) << "ST-201 is still in use";
}

TEST_F(TripCompletionScreens, CancelWritesNothingAndLeavingAbandonsTheAttempt) {
    ASSERT_TRUE(unitsInUse());
    ASSERT_TRUE(openScene("SceneIndex"));
    startCompletion();
    ui().tap("CheckInVehicleCancel");
    EXPECT_TRUE(toastShows(std::string(TripTexts::CancelCompleted)));
    EXPECT_EQ(unitRow(101), "1,driver1");
    waitForIdle();

    // The readings are slow; the driver leaves the menu meanwhile: the attempt ends with it.
    server().faults().script("getOdometerAndHour", fleet::Fault::delayed(std::chrono::milliseconds(1500)), 3);
    ui().tap("CompleteBtn");
    answerBox("OK");
    step().frames(2);
    EXPECT_GT(spinnerCount(), 0);
    navigate("SceneCheckVehicle");
    EXPECT_TRUE(waitForScene("SceneCheckVehicle"));
    EXPECT_TRUE(runUntil([this] { return spinnerCount() == 0; }, std::chrono::seconds(20)));
    platform::Node* dialog = ui().tryFind("CheckInVehiclesDialog");
    EXPECT_TRUE(!dialog || !ui().visible("CheckInVehiclesDialog")) << "no dialog of the old attempt opens here";
}
