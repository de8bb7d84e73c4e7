// The synchronisation's progress bar, its cancel and the merge watchdog, on the persistent host.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "host/PersistentHostFixture.h"
#include "data/SqliteHelper.h"
#include "platform/WorkerPool.h"
#include "sync/QorSqliteTool+Sync.h"
#include "sync/SyncState.h"
#include "widgets/ProcessBar.h"

namespace {

namespace Q = QorSqliteTool;

// The routine holds its own shared_ptr to the flag, so a test can still read the flag after the
// routine was stopped midway. With frames = 3 it turns true after the third awaited frame; a
// routine stopped earlier leaves it false.
platform::Routine setAfterFrames(int frames, std::shared_ptr<bool> done) {
    for (int i = 0; i < frames; ++i) co_await platform::nextFrame();
    *done = true;
}

using sync_test::resetSyncState;

// The tests call the free functions in Q and then read process-wide state: the flags, the shared
// connection, the loading count and the host's bar. Because that state outlives a test, it is
// reset on the way in as well as on the way out.
class SyncProgressTest : public host_fixture::PersistentHostTest {
protected:
    void SetUp() override {
        PersistentHostTest::SetUp();
        resetSyncState();
        load("SceneIndex");
    }
    void TearDown() override {
        // A clean-up still on a worker would write into the next test's state.
        waitForCancelToEnd();
        // The connection is closed by name because reset() drops just this one reference, and
        // another shared_ptr to the helper would keep it open.
        if (Q::_sqliteHelper) Q::_sqliteHelper->CloseConnection();
        Q::_sqliteHelper.reset();
        resetSyncState();
        PersistentHostTest::TearDown();
    }

    ProcessBar& bar() {
        ProcessBar* b = host().processBar ? host().processBar->getComponent<ProcessBar>() : nullptr;
        EXPECT_NE(b, nullptr);
        return *b;
    }
    bool barShown() { return host().processBar->activeInHierarchy(); }

    // Frames until the worker's clean-up has come back to the main thread, bounded in real time.
    bool waitForCancelToEnd() {
        // The bound is on the steady clock, not the test clock: the clean-up runs on a worker
        // thread, which stepping frames does not speed up.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // All three conditions are needed. An idle pool may still have an action queued for the
        // main thread, and that action runs only when frames are stepped. A false result means ten
        // seconds passed, so tests assert on it.
        while (Q::_cancelSync || !platform::workers().idle() || platform::pendingMainThreadActions() > 0) {
            if (std::chrono::steady_clock::now() > giveUp) return false;
            step().frames(1);
            std::this_thread::yield();
        }
        return true;
    }

    // The shared connection a running synchronisation uses, opened.
    std::shared_ptr<SqliteHelper> openSharedConnection() {
        writeFile(Q::dbPath(), "");  // SQLite takes an empty file for an empty database
        auto helper = Q::GetInstanceHelper();
        EXPECT_TRUE(helper->IsOpen());
        return helper;
    }
};

TEST_F(SyncProgressTest, CancelStopsOnlyTheSyncRoutinesAndCleansUpOnce) {
    // Each flag starts true, so finding it false after the cancel shows that the clean-up cleared
    // it.
    QorVar::isAsyncing = true;
    QorVar::isAsyncingInspectionObj = true;
    QorVar::isAsyncingInspectionObjTimeOut1 = true;
    QorVar::isAsyncingInspectionObjTimeOut2 = true;
    auto connection = openSharedConnection();
    // Two calls raise the loading count to 2. The test later expects 0, which a clean-up that took
    // off just one would miss.
    UnDestoryWrapper::ShowLoading();
    UnDestoryWrapper::ShowLoading();
    Q::ResetProgressCancel();
    Q::AutoUpdateProgress();
    ASSERT_TRUE(barShown());

    // The same three-frame routine runs on two owners. The one on the host is the control: it must
    // finish, while the one on the sync owner must be stopped.
    auto hostDone = std::make_shared<bool>(false);
    auto syncDone = std::make_shared<bool>(false);
    host().startRoutine(setAfterFrames(3, hostDone));
    ASSERT_NE(Q::syncOwner(), nullptr);
    EXPECT_EQ(Q::syncOwner(), Q::syncOwner());
    Q::syncOwner()->startRoutine(setAfterFrames(3, syncDone));

    bar()._cancelFuction();
    EXPECT_TRUE(Q::_cancelSync);
    EXPECT_TRUE(Q::_timeOuted30Test && Q::_timeOuted2Test && Q::_timeOuted20Test && Q::_timeOutedTempTest);
    EXPECT_EQ(bar().HelpText->text(), "canceling synchronization");
    EXPECT_EQ(toastText(), "Incomplete synchronization may result in data error.");
    // No frame has run since the tap, so the routines are stopped inside the cancel call itself
    // and not by the later clean-up.
    EXPECT_EQ(Q::syncOwner()->runningRoutineCount(), 0u);
    bar()._cancelFuction();  // the second tap while the first is under way
    // The log line serves as a counter: one line after two taps shows that the second tap started
    // no second cancel.
    EXPECT_EQ(count(logText(), "cancel_all-----------------"), 1);

    ASSERT_TRUE(waitForCancelToEnd());
    // Five frames are more than the three each routine waits for, so a sync routine that had
    // survived would have set its flag by now.
    step().frames(5);
    EXPECT_TRUE(*hostDone);
    EXPECT_FALSE(*syncDone);
    EXPECT_FALSE(Q::_cancelSync);
    EXPECT_FALSE(QorVar::isAsyncing);
    EXPECT_FALSE(QorVar::isAsyncingInspectionObj);
    EXPECT_FALSE(QorVar::isAsyncingInspectionObjTimeOut1);
    EXPECT_FALSE(QorVar::isAsyncingInspectionObjTimeOut2);
    // The test's own shared_ptr lets it ask the old helper after the cancel, whatever became of
    // the shared one.
    EXPECT_FALSE(connection->IsOpen());
    EXPECT_EQ(UnDestoryWrapper::_loadingCount, 0);
    EXPECT_FALSE(barShown());

    // Once ended, a cancel runs again.
    bar()._cancelFuction();
    ASSERT_TRUE(waitForCancelToEnd());
    EXPECT_EQ(count(logText(), "cancel_all-----------------"), 2);
}

TEST_F(SyncProgressTest, CancelFromTroubleshootingShowsNoWarning) {
    QorVar::isAsyncing = true;
    QorVar::_isResetingAsyncing = true;
    Q::AutoUpdateProgress();
    // The first call returns the cancel function and the second pair of brackets runs it.
    Q::CancelFunction()();
    EXPECT_EQ(toastText(), "");
    // This flag is already cleared when the call returns, before the wait for the worker.
    EXPECT_FALSE(QorVar::_isResetingAsyncing);
    ASSERT_TRUE(waitForCancelToEnd());
    EXPECT_FALSE(QorVar::isAsyncing);
    EXPECT_FALSE(barShown());
}

TEST_F(SyncProgressTest, CancelWithoutASyncStillHidesAndCloses) {
    auto connection = openSharedConnection();
    UnDestoryWrapper::ShowLoading();
    Q::AutoUpdateProgress();
    // isAsyncing was left false, so no warning is due, yet the bar, the loading count and the
    // connection must still be dealt with.
    Q::CancelFunction()();
    EXPECT_EQ(toastText(), "");
    ASSERT_TRUE(waitForCancelToEnd());
    EXPECT_FALSE(connection->IsOpen());
    EXPECT_EQ(UnDestoryWrapper::_loadingCount, 0);
    EXPECT_FALSE(barShown());
}

TEST_F(SyncProgressTest, HidingClearsTheCountedFormSoTheWaitingFormIsPlain) {
    Q::AutoUpdateProgress();
    EXPECT_TRUE(barShown());
    EXPECT_TRUE(bar().AutoIncrement());
    EXPECT_EQ(bar().Processtext->text(), "Requesting network data...");
    // This call stops the automatic counting but leaves the bar on screen; InvisbleProgress below
    // hides it and clears the form as well.
    Q::AutoInVisbleProgress();
    EXPECT_FALSE(bar().AutoIncrement());
    EXPECT_TRUE(barShown());

    // The fields of the counted form are all set first, so the checks after hiding cannot pass on
    // default values.
    bar().usePercent = true;
    bar().showTotal = true;
    bar().AutoPoint(true);
    bar().SetProcess(40, "Uploading ", "help");
    Q::InvisbleProgress();
    EXPECT_FALSE(barShown());
    EXPECT_FALSE(bar().usePercent);
    EXPECT_FALSE(bar().showTotal);
    EXPECT_FALSE(bar().AutoPoint());
    EXPECT_EQ(bar().HelpText->text(), "");

    Q::AutoUpdateProgress();
    EXPECT_EQ(bar().Processtext->text(), "Requesting network data...");
    EXPECT_FALSE(bar().HelpText->node().activeSelf());
}

TEST_F(SyncProgressTest, AlertTipWritesTheStatusLineWhenRegisteredElseToasts) {
    Q::alertTip();
    EXPECT_EQ(toastText(), "Please check the network and re-synchronize data.");

    platform::Node& labelNode = platform::createNode("Synctext");
    auto& label = labelNode.addComponent<platform::ui::Text>();
    host().Synctext = &label;
    step().seconds(3);  // the first toast has gone
    ASSERT_EQ(toastText(), "");
    Q::alertTip();
    EXPECT_EQ(label.text(), "Please check the network and re-synchronize data.");
    EXPECT_EQ(toastText(), "");
}

TEST_F(SyncProgressTest, WatchdogRaisesEachFlagAtItsBoundWhileTheMergeRuns) {
    struct Case {
        int estimate;
        double first;  // seconds from the start
        bool firstIsOne, firstIsTwo;
        double second;  // 0: both came at the first
    };
    // In these rows the first flag comes at the estimate plus 30 s and the second at twice the
    // estimate. 20 gives 50 and 40, so the second flag leads; 30 gives 60 for both; 60 gives 90
    // and 120.
    for (const Case c : {Case{20, 40, false, true, 50}, Case{30, 60, true, true, 0}, Case{60, 90, true, false, 120}}) {
        SCOPED_TRACE(c.estimate);
        // The reset also sets _TaskingTimeout back to 60, so the case's estimate has to be
        // assigned after it.
        resetSyncState();
        Q::_TaskingTimeout = c.estimate;
        QorVar::isAsyncing = true;
        QorVar::isAsyncingInspectionObj = true;
        Q::syncOwner()->startRoutine(Q::TimeOutCheck());
        // The steps bracket each bound by 0.1 s. For the first row the clock stands at 39.9, 40.1,
        // 49.9 and 50.1 s.
        step().seconds(c.first - 0.1);
        EXPECT_FALSE(QorVar::isAsyncingInspectionObjTimeOut1);
        EXPECT_FALSE(QorVar::isAsyncingInspectionObjTimeOut2);
        step().seconds(0.2);
        EXPECT_EQ(QorVar::isAsyncingInspectionObjTimeOut1, c.firstIsOne);
        EXPECT_EQ(QorVar::isAsyncingInspectionObjTimeOut2, c.firstIsTwo);
        if (c.second > 0) {
            step().seconds(c.second - c.first - 0.2);
            EXPECT_EQ(QorVar::isAsyncingInspectionObjTimeOut1, c.firstIsOne);
            EXPECT_EQ(QorVar::isAsyncingInspectionObjTimeOut2, c.firstIsTwo);
            step().seconds(0.2);
        }
        EXPECT_TRUE(QorVar::isAsyncingInspectionObjTimeOut1);
        EXPECT_TRUE(QorVar::isAsyncingInspectionObjTimeOut2);
        EXPECT_EQ(Q::syncOwner()->runningRoutineCount(), 0u);
    }
}

TEST_F(SyncProgressTest, WatchdogChecksAgainAtTheUpperBound) {
    Q::_TaskingTimeout = 20;
    QorVar::isAsyncing = true;
    Q::syncOwner()->startRoutine(Q::TimeOutCheck());
    // An estimate of 20 puts the bounds at 40 and 50 s. At 45 s the first has passed unwatched;
    // 5.1 s more reaches 50.1 s, which raises the flag of the second bound and does not make up
    // for the missed one.
    step().seconds(45);  // the lower bound passed while nothing was watched
    EXPECT_FALSE(QorVar::isAsyncingInspectionObjTimeOut1);
    EXPECT_FALSE(QorVar::isAsyncingInspectionObjTimeOut2);
    QorVar::isAsyncingInspectionObj = true;
    step().seconds(5.1);
    EXPECT_TRUE(QorVar::isAsyncingInspectionObjTimeOut1);
    EXPECT_FALSE(QorVar::isAsyncingInspectionObjTimeOut2);
}

TEST_F(SyncProgressTest, WatchdogRaisesNothingWhileTheWatchIsOff) {
    Q::_TaskingTimeout = 30;
    QorVar::isAsyncingInspectionObj = true;  // no synchronisation
    Q::syncOwner()->startRoutine(Q::TimeOutCheck());
    // Both bounds for an estimate of 30 lie at 60 s, so 130 s is well past them.
    step().seconds(130);
    EXPECT_FALSE(QorVar::isAsyncingInspectionObjTimeOut1);
    EXPECT_FALSE(QorVar::isAsyncingInspectionObjTimeOut2);
}

TEST_F(SyncProgressTest, TestWaitIsReleasedAfterTwentySeconds) {
    Q::syncOwner()->startRoutine(Q::WaitTimeOut20());
    step().seconds(19.9);
    EXPECT_FALSE(Q::_timeOuted20Test);
    step().seconds(0.2);
    EXPECT_TRUE(Q::_timeOuted20Test);
}

}  // namespace
