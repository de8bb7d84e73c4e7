#include "sync/ExclusiveRun.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "data/QorSqliteTool.h"
#include "data/QorVar.h"
#include "platform/MainThread.h"
#include "platform/Routine.h"
#include "sync/QorSqliteTool+Sync.h"
#include "sync/SyncRuns.h"

namespace ExclusiveRun {
namespace {

// A thread that takes _lockAsync and keeps it until released; ended and joined with the
// routine that made it, however that routine ends.
class LockHolder {
public:
    LockHolder()
        : thread_([this] {
              std::lock_guard data(QorSqliteTool::_lockAsync);
              held_ = true;
              std::unique_lock lock(mutex_);
              wake_.wait(lock, [this] { return released_; });
          }) {}
    ~LockHolder() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    bool held() const { return held_; }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool released_ = false;
    std::atomic<bool> held_{false};
    std::thread thread_;  // last: it starts once the members above exist
};

platform::Routine alone(std::function<void(VeskCallBack::CallBackFunction)> work) {
    LockHolder holder;
    while (!holder.held()) co_await platform::nextFrame();
    auto finished = std::make_shared<bool>(false);
    work([finished] { *finished = true; });
    while (!*finished) co_await platform::nextFrame();
}

platform::Routine then(VeskCallBack::CallBackFunction action) {
    if (action) action();
    co_return;
}

}  // namespace

void cancelThen(VeskCallBack::CallBackFunction cleanedUp) {
    VI_ASSERT_MAIN_THREAD();
    if (QorVar::isAsyncing) {
        QorVar::_isResetingAsyncing = true;
        if (const auto& cancel = QorSqliteTool::CancelFunction()) cancel();
    }
    SyncRuns* queue = SyncRuns::instance();
    if (!queue) {
        if (cleanedUp) cleanedUp();
        return;
    }
    // Nothing of the queue starts before the cancel's clean-up has reached the main thread.
    queue->exchange([cleanedUp] { return then(cleanedUp); });
}

void run(std::function<void(VeskCallBack::CallBackFunction done)> work) {
    VI_ASSERT_MAIN_THREAD();
    SyncRuns* queue = SyncRuns::instance();
    if (!queue) {
        if (work) work([] {});
        return;
    }
    queue->exchange([work] { return alone(work); });
}

}  // namespace ExclusiveRun
