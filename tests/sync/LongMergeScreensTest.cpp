// The long-merge question raised by the test mode: the hidden test account on the test server
// (here the stand-in server), toggles 2, 3 and 4 on, and the test clock. The merge holds at its
// last statement until both time-out flags are up, and its last progress record asks.
#include <set>

#include "SyncServerTest.h"
#include "platform/scenario/Scenario.h"
#include "sync/LongMerge.h"
#include "widgets/MessageBox.h"

using sync_test::SyncServerTest;

namespace {

// The toggles named in the set are on and all others are off, so a test states the whole panel in
// one expression.
class PanelToggles : public LongMerge::TestToggles {
public:
    explicit PanelToggles(std::set<int> on) : on_(std::move(on)) {}
    bool isOn(int toggle) const override { return on_.count(toggle) > 0; }

private:
    std::set<int> on_;
};

// Forty items belong to one inspection: row 0 has inspection 2004200000000 and item 500, and row
// 41 has inspection 2004200000001 and item 501. Each pair and each qorguid occurs once, so 2000
// rows must give 2000 records after the merge.
std::string objectRows(int count) {
    std::string text = "[";
    for (int i = 0; i < count; ++i) {
        if (i) text += ",";
        text += "{\"inspectionid\": \"" + std::to_string(2004200000000 + i / 40) + "\", \"itemid\": " +
                std::to_string(500 + i % 40) + ", \"code\": \"1\", \"status\": 0, \"qorguid\": \"guid-" +
                std::to_string(i) + "\", \"create_dt\": \"2024-03-05 07:08:09\", \"local_status\": 0}";
    }
    return text + "]";
}

}  // namespace

class LongMergeScreens : public SyncServerTest {
protected:
    // The toggles are kept outside the fixture, so without this the next test would still merge in
    // test mode.
    void TearDown() override {
        LongMerge::setTestToggles(nullptr);
        SyncServerTest::TearDown();
    }
};

TEST_F(LongMergeScreens, TheTestModeHoldsTheMergeUntilTheQuestionIsAsked) {
    load("SceneLogin");
    // Written with capitals here and without them in the next test. The test mode has to recognise
    // both spellings.
    signIn("QAswitch");
    AppTool::SetInt(std::string(ConstVar::KeyIsAsyncAllSuccess), 1);
    QorApi::CurrentWebServer = QorApi::WEB_SERVER::SERVER_TestRemote;
    AppConfig::setServerBases("https://fleet.invalid", server().baseUrl(), server().baseUrl());
    api().ResetWebServer();
    LongMerge::setTestToggles(std::make_shared<PanelToggles>(std::set<int>{2, 3, 4}));

    // The merge is started directly and not by a run, so the flag a run would raise is set by
    // hand.
    QorVar::isAsyncing = true;
    // Shared with the callback, so the value stays valid for as long as the callback exists. A
    // final 0 proves that the callback was called, as -1 is not an answer.
    auto answer = std::make_shared<int>(-1);
    EXPECT_TRUE(play(sync_test::Q::goDownloadData3("inspection_object", objectRows(2000),
                                        [answer](std::any a) { *answer = std::any_cast<int>(a); }, {}),
                     std::chrono::seconds(60)));
    EXPECT_EQ(*answer, 0);
    EXPECT_EQ(column("select count(*) from inspection_object"), std::vector<std::string>{"2000"});
    // Both flags were waited for, and the estimate stood at a third when the record came.
    EXPECT_TRUE(QorVar::isAsyncingInspectionObjTimeOut1);
    EXPECT_TRUE(QorVar::isAsyncingInspectionObjTimeOut2);
    EXPECT_NE(logText().find("2000----------------"), std::string::npos);

    step().frames(2);
    // The dialog appears in the frames after the merge's record, hence the two frames before it is
    // looked up.
    platform::Node* node = openDialog(MessageBox::GetViewName(0));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getComponent<MessageBox>()->SaveBtnTitle->text(), "Reset");

    platform::scenario::Hooks none;
    platform::scenario::Runner runner(step(), none);
    runner.setBaseDirectory(VI_SCREENS_DIR);
    const platform::scenario::Result r = runner.runText("frames 2\nscreenshot long-sync-question.png\n");
    EXPECT_TRUE(r.ok) << r.report();

    // The question stays open after the merge ended; Reset now only says so.
    QorVar::isAsyncingInspectionObj = false;
    node->getComponent<MessageBox>()->_saveBtnCkick(node->getComponent<MessageBox>()->SaveBtn);
    EXPECT_EQ(toastText(), "Synchronization already completed for the object.");
}

TEST_F(LongMergeScreens, WithToggle4OffTheTestModeMergesOneRowAndOnlyForTheTestAccount) {
    load("SceneLogin");
    AppTool::SetInt(std::string(ConstVar::KeyIsAsyncAllSuccess), 1);
    QorApi::CurrentWebServer = QorApi::WEB_SERVER::SERVER_TestRemote;
    // An empty set leaves toggle 4 off, which cuts the data down to its first row. Both cases use
    // these settings, so the difference between 50 rows and 1 comes from the account alone.
    LongMerge::setTestToggles(std::make_shared<PanelToggles>(std::set<int>{}));
    struct Case {
        const char* account;
        const char* rows;
    };
    for (const Case& c : {Case{"driver1", "50"}, Case{"qaswitch", "1"}}) {
        SCOPED_TRACE(c.account);
        // The table is emptied so that the count belongs to this account's merge.
        exec("delete from inspection_object");
        signIn(c.account);
        QorVar::isAsyncing = true;
        auto answer = std::make_shared<int>(-1);
        EXPECT_TRUE(play(sync_test::Q::goDownloadData3("inspection_object", objectRows(50),
                                                       [answer](std::any a) { *answer = std::any_cast<int>(a); }, {})));
        EXPECT_EQ(*answer, 0);
        EXPECT_EQ(column("select count(*) from inspection_object"), std::vector<std::string>{c.rows});
        QorVar::isAsyncing = false;
    }
}
