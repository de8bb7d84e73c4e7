// The trip's help notes: nothing without a report, the open defects of the report's units with
// their help texts, and Search showing the same list again.
#include <string>

#include "scenes/AppSceneFixture.h"
#include "scenes/trip/SceneTrip.h"
#include "scenes/trip/SceneTripHelp.h"

class TripHelp : public AppSceneFixture {
protected:
    // Counts from row 0 and stops at the first row that is missing or switched off.
    int rowsShown() {
        int rows = 0;
        while (ui().tryFind("HelpItem" + std::to_string(rows)) &&
               ui().find("HelpItem" + std::to_string(rows)).activeInHierarchy())
            ++rows;
        return rows;
    }
};

TEST_F(TripHelp, WithoutAReportTheListIsEmpty) {
    ASSERT_TRUE(signedInDirectly());
    // Three ways of having no report: the parameter is absent, it is "-1", or it is there with an
    // empty value. All must lead to an empty list.
    for (const SceneData::Params& params : {SceneData::Params{{"vehicleid", 101}},
                                            SceneData::Params{{"vehicleid", 101}, {"inspectionid", std::string("-1")}},
                                            SceneData::Params{{"vehicleid", 101}, {"inspectionid", std::any()}}}) {
        ASSERT_TRUE(openScene("SceneTripHelp", params));
        EXPECT_EQ(rowsShown(), 0);
        // The data behind the rows is checked too, so entries that were loaded but not displayed
        // would be noticed.
        EXPECT_TRUE(currentSceneAs<SceneTripHelp>()->helpList.empty());
    }
}

TEST_F(TripHelp, TheOpenDefectsOfTheReportShowTheirHelpAndSearchShowsTheSameList) {
    ASSERT_TRUE(signedInDirectly());
    // The demo's report with an open lamp defect on its trailer.
    const std::string report =
        sqlValue("select inspectionid from inspection_object where ifnull(driver1, 0) = 1 and ifnull(repairer1, 0) = 0 "
                 "and inspectionid in (select inspectionid from inspection_report where status = 2) limit 1");
    // Stops here if the demo data has no such report; the unit query and the scene both need a
    // real id.
    ASSERT_FALSE(report.empty());
    const std::string unit = sqlValue("select vehicleid from inspection_report where inspectionid = '" + report + "'");
    // The parameters are passed as std::any, so the type counts: the unit is converted from the
    // query's text to an int, while the report id stays a string.
    ASSERT_TRUE(openScene("SceneTripHelp", {{"vehicleid", std::stoi(unit)}, {"inspectionid", report}}));
    const int rows = rowsShown();
    // With no rows, the loop below would check nothing and the comparison after the search would
    // pass on two empty lists.
    ASSERT_GT(rows, 0);
    for (int i = 0; i < rows; ++i) {
        const std::string notes = ui().text("HelpItem" + std::to_string(i) + "/NotesText");
        EXPECT_FALSE(notes.empty());
        // Help texts may not show their break tags as plain text.
        EXPECT_EQ(notes.find("<br/>"), std::string::npos) << notes;
        EXPECT_NE(notes.substr(notes.size() - 1), "\n") << "no empty last line";
    }
    const std::string first = ui().text("HelpItem0/TitleLine/ItemText");
    ui().tap("SearchBtn");
    waitForIdle();
    EXPECT_EQ(rowsShown(), rows);
    // The same number of rows could still hold other entries, so the first title is compared as
    // well.
    EXPECT_EQ(ui().text("HelpItem0/TitleLine/ItemText"), first);
    EXPECT_EQ(spinnerCount(), 0);
}
