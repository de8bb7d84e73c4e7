// The long-merge question on the login scene: when it is asked, its answers, and a Reset that
// never holds up the frame loop while a merge keeps the data layer's lock.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>

#include <boost/json.hpp>

#include "SyncServerTest.h"
#include "sync/LongMerge.h"
#include "widgets/MessageBox.h"

using sync_test::SyncServerTest;

namespace {

constexpr const char* kQuestion =
    "Synchronization took unusually long.  It's recommended to reset storage.  Reset storage will wipe all data in the "
    "phone and re-download from the website.  Please tap on \"Reset\" to proceed with reset, or tap on \"Wait\" to "
    "wait for synchronization to finish.";

// Records the reset's upload-only start, the only part of the reset this test looks at.
class UploadRecorder : public host_fixture::FakeSyncStarter {
public:
    void OnUploadFromBack(VeskCallBack::CallBackByOneObj) override { ++uploads; }
    std::atomic<int> uploads{0};
};

}  // namespace

class LongMergeTest : public SyncServerTest {
protected:
    // The defaults meet the conditions for the question except for the stall: the login scene, a
    // finished first synchronisation and a merge under way. Each test adds or removes what it
    // needs.
    void SetUp() override {
        SyncServerTest::SetUp();
        load("SceneLogin");
        AppTool::SetInt(std::string(ConstVar::KeyIsAsyncAllSuccess), 1);
        QorSqliteTool::_TaskingTimeout = 30;  // a third: 10 s
        QorVar::isAsyncingInspectionObj = true;
    }
    // Gives null when no dialog is open, so the tests use it both to find the question and to
    // prove that there is none.
    MessageBox* question() {
        platform::Node* node = openDialog(MessageBox::GetViewName(0));
        return node ? node->getComponent<MessageBox>() : nullptr;
    }
    // Hides the dialog without pressing a button, so neither Wait nor Reset takes effect between
    // two cases.
    void closeQuestion() {
        if (MessageBox* box = question()) box->node().setActive(false);
    }
};

TEST_F(LongMergeTest, AsksOnTheLoginSceneAfterAFirstCompleteSyncWhenMoreThanAThirdIsLeftAndTheMergeStalls) {
    struct Case {
        const char* what;
        const char* scene;
        int allSynchronised;  // -1: the flag is absent
        float tempTime;
        bool timeOut1, timeOut2;
        double tempSeconds;
        bool asks;
    };
    // The question needs the login scene, a completed first synchronisation, more than a third of
    // the time left and a stall. With a limit of 30 s the third is 10, so 11 asks and 10 does not.
    // A stall means both time-out flags or more than 20 s without progress, so 21 asks, while 20
    // or a single flag does not. Each refusing case misses one condition.
    const Case cases[] = {
        {"both time-outs", "SceneLogin", 1, 11, true, true, 0, true},
        {"no progress for 21 s", "SceneLogin", 1, 11, false, false, 21, true},
        {"one time-out only", "SceneLogin", 1, 11, true, false, 0, false},
        {"20 s exactly", "SceneLogin", 1, 11, false, false, 20, false},
        {"a third left", "SceneLogin", 1, 10, true, true, 30, false},
        {"before a first complete sync", "SceneLogin", 0, 11, true, true, 30, false},
        {"never synchronised", "SceneLogin", -1, 11, true, true, 30, false},
        {"another scene", "SceneIndex", 1, 11, true, true, 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(c.scene);
        if (c.allSynchronised < 0) AppTool::DeleteKey(std::string(ConstVar::KeyIsAsyncAllSuccess));
        else AppTool::SetInt(std::string(ConstVar::KeyIsAsyncAllSuccess), c.allSynchronised);
        QorVar::isAsyncingInspectionObjTimeOut1 = c.timeOut1;
        QorVar::isAsyncingInspectionObjTimeOut2 = c.timeOut2;
        // A new watch for each case, because the watch remembers that a question is open or was
        // answered and would silence the cases that follow.
        auto watch = LongMerge::begin("inspection_object");
        LongMerge::progress(watch, c.tempTime, c.tempSeconds);
        // The question is opened from the frame loop and not inside progress(), so a frame has to
        // pass before the dialog can be found.
        step().frames(1);
        ASSERT_EQ(question() != nullptr, c.asks);
        EXPECT_EQ(watch->isShowReseting, c.asks);
        if (c.asks) {
            EXPECT_EQ(question()->MessageText->text(), kQuestion);
            EXPECT_EQ(question()->SaveBtnTitle->text(), "Reset");
            EXPECT_EQ(question()->CacelBtnTitle->text(), "Wait");
            // One question at a time.
            LongMerge::progress(watch, c.tempTime, c.tempSeconds);
            EXPECT_TRUE(watch->isShowReseting);
        }
        closeQuestion();
        step().frames(1);
    }
}

TEST_F(LongMergeTest, AfterWaitNoMoreQuestionsDuringThatMergeButTheNextMayAsk) {
    QorVar::isAsyncingInspectionObjTimeOut1 = true;
    QorVar::isAsyncingInspectionObjTimeOut2 = true;
    auto watch = LongMerge::begin("inspection_object");
    LongMerge::progress(watch, 25, 0);
    step().frames(1);
    ASSERT_NE(question(), nullptr);
    // Wait sets the watch to ignore and marks the question as closed. The ignore mark belongs to
    // this merge's watch, so the watch begun at the end of the test can ask again.
    question()->_cancelBtnClick(question()->CacelBtn);
    step().frames(1);
    EXPECT_EQ(question(), nullptr);
    EXPECT_TRUE(watch->ignore);
    EXPECT_FALSE(watch->isShowReseting);
    // Both time-out flags are up, 25 is more than the third of 10 and the stalls exceed 20 s, so
    // each call would ask if the watch were not ignoring.
    for (double stalled : {25.0, 30.0, 60.0}) {
        LongMerge::progress(watch, 25, stalled);
        step().frames(1);
        EXPECT_EQ(question(), nullptr);
    }
    auto next = LongMerge::begin("inspection_object");
    LongMerge::progress(next, 25, 0);
    step().frames(1);
    EXPECT_NE(question(), nullptr);
}

TEST_F(LongMergeTest, ResetAfterTheMergeEndedOnlySaysSo) {
    auto recorder = std::make_shared<UploadRecorder>();
    setSyncStarter(recorder);
    auto watch = LongMerge::begin("inspection_object");
    QorVar::isAsyncingInspectionObj = false;
    LongMerge::Reset(watch);
    EXPECT_EQ(toastText(), "Synchronization already completed for the object.");
    // A reset that had wrongly begun would start its upload in the background. Waiting for idle
    // gives it the chance to be counted before the zero is checked.
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(recorder->uploads, 0);
    EXPECT_FALSE(QorVar::_isResetingAsyncing);
}

TEST_F(LongMergeTest, ResetWaitsForTheMergesLockWithoutHoldingUpTheFrameLoop) {
    auto recorder = std::make_shared<UploadRecorder>();
    setSyncStarter(recorder);
    // A merge worker holding the lock.
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    std::atomic<bool> held{false};
    // Takes the data layer's lock as a merge would and keeps it until told to let go. The second
    // mutex protects just the release flag, so the test can signal without touching the lock under
    // test.
    std::thread merge([&] {
        std::lock_guard data(QorSqliteTool::_lockAsync);
        held = true;
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return release; });
    });
    while (!held) std::this_thread::yield();

    auto watch = LongMerge::begin("inspection_object");
    LongMerge::Reset(watch);
    // The frames run on the same thread that called Reset. If Reset waited for the lock there, the
    // release below would not be reached and the test would hang.
    runFor(std::chrono::milliseconds(300));  // frames go on
    // These checks do not end the test when they fail. Leaving here would destroy a thread that
    // has not been joined, which terminates the whole program.
    EXPECT_EQ(recorder->uploads, 0);
    EXPECT_TRUE(QorVar::_isResetingAsyncing);
    {
        // The flag changes under the mutex that the waiting thread uses for its check, so the
        // signal cannot fall between that check and its sleep and be lost.
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    merge.join();
    ASSERT_TRUE(runUntil([&] { return recorder->uploads == 1; }));
}

namespace {

class Toggles : public LongMerge::TestToggles {
public:
    explicit Toggles(std::set<int> on) : on_(std::move(on)) {}
    bool isOn(int toggle) const override { return on_.count(toggle) > 0; }

private:
    std::set<int> on_;
};

// n rows with distinct keys, as JSON text.
std::string rowsText(int n) {
    // Keys count from 1, so two rows give "1" and "2". The test can then tell a kept row from a
    // copy by its key.
    std::string text = "[";
    for (int i = 0; i < n; ++i) text += (i ? "," : "") + std::string("{\"inspobjectid\":\"") + std::to_string(i + 1) + "\"}";
    return text + "]";
}

}  // namespace

TEST(LongMergeTestMode, TheTogglesShapeTheRowsAndTheEstimate) {
    struct Case {
        std::set<int> on;
        int rows;
        int expectedRows;
        int expectedEstimate;  // one second a row; the estimate of all the rows when unchanged
    };
    // At one second a row, the rows and the estimate move together. Toggles 2 and 4 add 52 copies
    // to 8 rows to reach 60. Toggles 3 and 4 turn 2 rows into 5, with keys 1, 2, 1, 1, 1, and cut
    // 8 rows to the first 5. Without toggle 4 one row is left, but the estimate stays at 8.
    const Case cases[] = {
        {{}, 8, 1, 8},              // Toggle4 off: the first row alone, the estimate kept
        {{2, 3}, 8, 1, 8},
        {{2, 4}, 8, 60, 60},        // copies until 60 s
        {{3, 4}, 2, 5, 5},          // copies until 5 s
        {{3, 4}, 8, 5, 5},          // then rows dropped from the end down to 5 s
        {{2, 3, 4}, 8, 8, 8},       // both: the rows as they are
        {{4}, 8, 8, 8},
    };
    LongMerge::Watch watch;
    for (const Case& c : cases) {
        std::string set;
        for (int t : c.on) set += std::to_string(t) + " ";
        SCOPED_TRACE("toggles on: " + set + "rows " + std::to_string(c.rows));
        LongMerge::setTestToggles(std::make_shared<Toggles>(c.on));
        std::string text = rowsText(c.rows);
        int rows = c.rows, estimate = c.rows;
        // The text, the row count and the estimate are changed in place. The last argument
        // estimates the seconds for a number of rows, and here it returns the number itself.
        LongMerge::shapeRows(watch, text, rows, estimate, [](int r) { return r; });
        const auto parsed = boost::json::parse(text).as_array();
        EXPECT_EQ(rows, c.expectedRows);
        EXPECT_EQ(static_cast<int>(parsed.size()), c.expectedRows);
        EXPECT_EQ(estimate, c.expectedEstimate);
        // Copies carry the first row's key; the rows kept are the first ones.
        for (std::size_t i = 0; i < parsed.size(); ++i) {
            const std::string key(parsed[i].as_object().at("inspobjectid").as_string());
            EXPECT_EQ(key, static_cast<int>(i) < c.rows ? std::to_string(i + 1) : "1") << "row " << i;
        }
        EXPECT_EQ(parsed.front().as_object().at("inspobjectid").as_string(), "1");
    }
    // This test has no fixture to clean up after it, so it puts the shared toggles back itself.
    LongMerge::setTestToggles(nullptr);
}
