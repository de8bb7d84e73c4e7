// The accident list and editor: a new accident stored for upload, a change that writes type 0,
// the account and the trip's unit, a delete that asks and is carried by the next
// synchronisation, and the editor's refusals that write nothing.
#include <string>

#include "host/SeedDatabases.h"
#include "scenes/AppSceneFixture.h"
#include "scenes/trip/SceneEditTripAccident.h"
#include "scenes/trip/SceneTripAccident.h"
#include "scenes/trip/TripTexts.h"

namespace {

std::string str(std::string_view v) { return std::string(v); }

}  // namespace

class TripAccident : public AppSceneFixture {
protected:
    // Probes AccidentItem0, AccidentItem1 and so on, and stops at the first name that is missing
    // or inactive. A hidden row therefore ends the count, and a gap in the numbering would hide
    // the rows behind it.
    int rowsShown() {
        int rows = 0;
        while (ui().tryFind("AccidentItem" + std::to_string(rows)) &&
               ui().find("AccidentItem" + std::to_string(rows)).activeInHierarchy())
            ++rows;
        return rows;
    }
    // Joins the first column of each matching row with ";", oldest create_dt first, so two rows
    // read "a;b" and no match gives "". Both arguments go into the SQL as written; the default "1"
    // is a condition that holds for every row.
    std::string accidents(const std::string& column, const std::string& where = "1") {
        const auto rows = sql("select " + column + " from driver_accident where " + where + " order by create_dt");
        std::string out;
        for (const auto& row : rows) out += (out.empty() ? "" : ";") + row.front();
        return out;
    }
};

TEST_F(TripAccident, ANewAccidentIsStoredForUploadAndTheListShowsItAgain) {
    ASSERT_TRUE(signedInDirectly());
    ASSERT_TRUE(openScene("SceneTripAccident", {{"vehicleid", 101}}));
    // The seeded accident is the starting count; the 2 expected after saving rests on it.
    ASSERT_EQ(rowsShown(), 1);
    EXPECT_EQ(ui().text("AccidentItem0/PositionLine/LatText"), "43.6532");
    EXPECT_EQ(ui().text("AccidentItem0/PositionLine/LngText"), "-79.3832");
    EXPECT_EQ(ui().text("AccidentItem0/UserLine/DriverText"), "driver1");

    ui().tap("NewAccidentBtn");
    ASSERT_TRUE(waitForScene("SceneEditAccident"));
    EXPECT_EQ(ui().text("NavigationBar/Title"), str(TripTexts::NewAccidentTitle));
    // The blank after the comma is deliberate: the stored row must hold the plain numbers 1.5 and
    // 2.5.
    ui().type("LocationInput", "1.5, 2.5");
    ui().type("NotesInput", "Backed into a post at the fuel island.");
    ui().tap("SaveBtn");
    EXPECT_TRUE(toastShows(str(TripTexts::AccidentSaved)));
    ASSERT_TRUE(waitForScene("SceneTripAccident")) << "back 2 seconds later, with the unit handed back";
    EXPECT_EQ(rowsShown(), 2);
    // In SQLite "||" gives null as soon as one operand is null, so this single string also shows
    // that none of the six columns was left null. The notes filter picks out the new row alone.
    // The last part, local_status, is 1 for a new row, whereas a changed one gets 2.
    EXPECT_EQ(accidents("type || '|' || lat || '|' || lng || '|' || create_by || '|' || vehicleid || '|' || local_status",
                        "notes like 'Backed%'"),
              "0|1.5|2.5|driver1|101|1");
    EXPECT_EQ(ui().text("AccidentItem0/NotesText"), "Backed into a post at the fuel island.") << "newest first";
}

TEST_F(TripAccident, EditingWritesTypeZeroTheAccountAndTheTripsUnit) {
    ASSERT_TRUE(signedInDirectly());
    // Gives the row values that differ from those a save must write: type 3 must become 0, and
    // edit_by must go from driver2 to driver1. Without this the final check could pass on columns
    // the save never touched.
    ASSERT_TRUE(seed_databases::exec(QorSqliteTool::dbPath(),
                                     "update driver_accident set type = 3, lat = null, edit_by = 'driver2' where id = '7401';"));
    ASSERT_TRUE(openScene("SceneTripAccident", {{"vehicleid", 101}}));
    EXPECT_EQ(ui().text("AccidentItem0/PositionLine/LatText"), "") << "a null latitude shows empty";
    ui().tap("AccidentItem0/Buttons/EditAccidentBtn");
    ASSERT_TRUE(waitForScene("SceneEditAccident"));
    EXPECT_EQ(ui().text("NavigationBar/Title"), str(TripTexts::EditAccidentTitle));
    EXPECT_EQ(ui().text("LocationInput"), ",-79.3832");
    ui().type("LocationInput", "43.7,-79.4");
    ui().tap("SaveBtn");
    EXPECT_TRUE(toastShows(str(TripTexts::AccidentSaved)));
    ASSERT_TRUE(waitForScene("SceneTripAccident"));
    EXPECT_EQ(accidents("type || '|' || lat || '|' || lng || '|' || edit_by || '|' || create_by || '|' || local_status",
                        "id = '7401'"),
              "0|43.7|-79.4|driver1|driver1|2");
}

TEST_F(TripAccident, BadInputIsToldAndWritesNothing) {
    ASSERT_TRUE(signedInDirectly());
    // Taken before the first refusal and compared after the last one, so a single check covers all
    // three attempts.
    const std::string before = accidents("id || notes");
    // Without a unit.
    ASSERT_TRUE(openScene("SceneEditAccident"));
    // The location itself is readable, which leaves the missing unit as the reason for refusing.
    ui().type("LocationInput", "1,2");
    ui().tap("SaveBtn");
    EXPECT_TRUE(toastShows(str(TripTexts::NoUnitInUseToast)));
    // A part that is no number, and one with a decimal comma.
    ASSERT_TRUE(openScene("SceneEditAccident", {{"vehicleid", 101}}));
    // The first text fails in its latitude. The second has a good latitude but a letter after the
    // longitude's digits, so reading just the leading number would wrongly accept it.
    for (const char* location : {"north,2.5", "43.65,-79.38x"}) {
        // The previous toast must be gone first, or the second round could pass on the message
        // left by the first.
        waitForNoToast();
        ui().type("LocationInput", location);
        ui().tap("SaveBtn");
        EXPECT_TRUE(toastShows(str(TripTexts::InvalidLocation))) << location;
    }
    // A successful save returns to the list only after a delay, so the scene is checked after 150
    // more frames; looking at once would miss a late return.
    step().frames(150);
    EXPECT_EQ(activeScene(), "SceneEditAccident") << "the editor stays";
    EXPECT_EQ(accidents("id || notes"), before);

    // Cancel goes back at once and hands the unit back.
    ASSERT_TRUE(openScene("SceneTripAccident", {{"vehicleid", 101}}));
    ui().tap("NewAccidentBtn");
    ASSERT_TRUE(waitForScene("SceneEditAccident"));
    ui().tap("Buttons/CancelBtn");
    ASSERT_TRUE(waitForScene("SceneTripAccident"));
    // Still the one seeded row: the cancelled editor stored nothing, and the list found its unit
    // again.
    EXPECT_EQ(rowsShown(), 1);
}

TEST_F(TripAccident, ADeleteAsksThenMarksTheRowAndTheSynchronisationCarriesIt) {
    ASSERT_TRUE(signedInDirectly());
    ASSERT_TRUE(openScene("SceneTripAccident", {{"vehicleid", 101}}));
    ui().tap("AccidentItem0/Buttons/DelAccidentBtn");
    EXPECT_EQ(boxMessage(), str(TripTexts::AccidentDeleteQuestion));
    answerBox("Cancel");
    waitForIdle();
    EXPECT_EQ(rowsShown(), 1);
    // A null delete_dt is turned into "live", so an untouched row gives a definite text to
    // compare.
    EXPECT_EQ(accidents("ifnull(delete_dt, 'live')", "id = '7401'"), "live");

    ui().tap("AccidentItem0/Buttons/DelAccidentBtn");
    answerBox("OK");
    EXPECT_TRUE(toastShows(str(TripTexts::AccidentDeleted)));
    waitForIdle();
    EXPECT_EQ(rowsShown(), 0);
    // The row is kept and only marked. Testing for "not null" gives 1 whatever the time of the
    // delete, which the test cannot know beforehand.
    EXPECT_EQ(accidents("(delete_dt is not null) || '|' || edit_by || '|' || local_status", "id = '7401'"), "1|driver1|2");

    // Read again, it stays gone; the next synchronisation takes the delete to the server.
    ASSERT_TRUE(openScene("SceneTripAccident", {{"vehicleid", 101}}));
    EXPECT_EQ(rowsShown(), 0);
    // "0" is the result code of a completed synchronisation.
    EXPECT_EQ(fullSync(true), "0");
    const auto row = model().findRow("driver_accident", "id", "7401");
    ASSERT_TRUE(row.has_value());
    // The row must still exist on the server, now with a delete time; a JSON null there would mean
    // that the delete was not carried over.
    EXPECT_TRUE((*row)["delete_dt"].is_string()) << row->dump();
}
