// The report list and the notes history as people see them, on the demo fleet: driver1's list
// of T-101, the notes history of T-101, and driver2's list with the offer to join.
#include "scenes/AppSceneFixture.h"

#include "platform/scenario/Scenario.h"
#include "scenes/login/HistoryNotesControl.h"
#include "scenes/login/SceneInspectionReport.h"

class ReportListScreens : public AppSceneFixture {
protected:
    void shoot(platform::scenario::Runner& runner, const std::string& file) {
        ASSERT_TRUE(waitForIdle());
        const platform::scenario::Result r = runner.runText("frames 2\nscreenshot " + file + "\n");
        EXPECT_TRUE(r.ok) << r.report();
    }
};

TEST_F(ReportListScreens, DriverOnesListAndTheNotesHistoryOfTheirUnit) {
    platform::scenario::Hooks none;
    platform::scenario::Runner runner(step(), none);
    runner.setBaseDirectory(VI_SCREENS_DIR);
    ASSERT_TRUE(signIn("driver1"));
    ASSERT_TRUE(openScene("SceneInspectionReport"));
    shoot(runner, "report-list.png");

    ui().tap("NotesHistoryBtn");
    ASSERT_TRUE(waitForIdle());
    auto* list = currentSceneAs<SceneInspectionReport>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->HistoryNotesControl->state(), SubPanel::State::Shown);
    shoot(runner, "notes-history.png");
}

TEST_F(ReportListScreens, DriverTwoIsOfferedToJoinTheNewestReportOfTheirUnit) {
    platform::scenario::Hooks none;
    platform::scenario::Runner runner(step(), none);
    runner.setBaseDirectory(VI_SCREENS_DIR);
    ASSERT_TRUE(signIn("driver2"));
    ASSERT_TRUE(openScene("SceneInspectionReport"));
    auto* list = currentSceneAs<SceneInspectionReport>();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->AddBar->activeSelf());
    shoot(runner, "report-list-join.png");
}
