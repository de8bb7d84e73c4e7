// Work alone with the local database (the reset's database replacement) and the cancel whose
// end its caller hears of, with the real engine against the stand-in server.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "SyncServerTest.h"
#include "sync/ExclusiveRun.h"

using sync_test::SyncServerTest;

namespace {

std::string text(const std::any& value) {
    const auto* s = std::any_cast<std::string>(&value);
    return s ? *s : "";
}

// A thread that holds the data layer's lock, as a merge worker does, until released.
class HeldLock {
public:
    HeldLock()
        : thread_([this] {
              std::lock_guard data(QorSqliteTool::_lockAsync);
              held_ = true;
              std::unique_lock lock(mutex_);
              wake_.wait(lock, [this] { return released_; });
          }) {
        while (!held_) std::this_thread::yield();
    }
    ~HeldLock() { release(); }
    void release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool released_ = false;
    std::atomic<bool> held_{false};
    std::thread thread_;
};

}  // namespace

class ExclusiveRunTest : public SyncServerTest {};

TEST_F(ExclusiveRunTest, WorkWaitsForTheLockAndHoldsOffRunsAndWorkersUntilDone) {
    auto lock = std::make_unique<HeldLock>();
    bool worked = false;
    VeskCallBack::CallBackFunction done;
    ExclusiveRun::run([&](VeskCallBack::CallBackFunction d) {
        worked = true;
        done = std::move(d);
    });
    runFor(std::chrono::milliseconds(200));  // the frame loop runs on meanwhile
    EXPECT_FALSE(worked);
    lock->release();
    ASSERT_TRUE(runUntil([&] { return worked; }));

    // Meanwhile a run asked for waits, and so does a worker that wants the lock.
    server().log().clear();
    std::optional<std::string> result;
    api().OnUploadFromBack([&](std::any r) { result = text(r); });
    std::atomic<bool> workerHadLock{false};
    platform::workers().run([&] {
        std::lock_guard data(QorSqliteTool::_lockAsync);
        workerHadLock = true;
    });
    runFor(std::chrono::milliseconds(200));
    EXPECT_FALSE(result);
    EXPECT_FALSE(QorVar::isAsyncing);
    EXPECT_FALSE(workerHadLock);
    EXPECT_TRUE(server().log().entries().empty());

    done();
    ASSERT_TRUE(runUntil([&] { return result && workerHadLock; }));
    EXPECT_TRUE(*result == "0" || *result == "5") << *result;
}

TEST_F(ExclusiveRunTest, TheCancelsCallerHearsOfItOnlyAfterItsCleanUpWithoutTheNotice) {
    std::optional<std::string> fullResult;
    api().OnSynchronizeFromBack(true, [&](std::any r) { fullResult = text(r); });
    ASSERT_TRUE(runUntil([] { return QorVar::isAsyncing.load(); }));
    bool cleaned = false, syncingThen = true, cancellingThen = true;
    ExclusiveRun::cancelThen([&] {
        cleaned = true;
        syncingThen = QorVar::isAsyncing;
        cancellingThen = QorSqliteTool::_cancelSync;
    });
    EXPECT_FALSE(cleaned);
    ASSERT_TRUE(runUntil([&] { return cleaned; }));
    EXPECT_FALSE(syncingThen);
    EXPECT_FALSE(cancellingThen);
    EXPECT_NE(toastText(), "Incomplete synchronization may result in data error.");
    EXPECT_FALSE(fullResult);  // a cancelled run answers nobody

    // Without a run, only the queue is waited for.
    cleaned = false;
    ExclusiveRun::cancelThen([&] { cleaned = true; });
    ASSERT_TRUE(runUntil([&] { return cleaned; }));
}
