// The worker threads: made as work first needs them, never more than the bound running, the rest
// queued so that the frame never waits for a free thread.
#include "platform/WorkerPool.h"

#include <exception>

#include "platform/EngineLog.h"

namespace platform {

WorkerPool::WorkerPool(int maxConcurrent) : max_(maxConcurrent > 0 ? maxConcurrent : 1) {}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

void WorkerPool::run(std::function<void()> item) {
    if (!item) return;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(item));
        // Threads are made as work first needs them, up to the bound, and then kept.
        if (static_cast<int>(queue_.size()) > idleThreads_ && static_cast<int>(threads_.size()) < max_) threads_.emplace_back([this] { work(); });
    }
    wake_.notify_one();
}

void WorkerPool::work() {
    std::unique_lock lock(mutex_);
    while (true) {
        ++idleThreads_;
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        --idleThreads_;
        if (queue_.empty()) return;  // stopping, nothing left
        auto item = std::move(queue_.front());
        queue_.pop_front();
        ++running_;
        lock.unlock();
        try {
            item();
        } catch (const std::exception& e) {
            engineLog(LogType::Exception, std::string("A worker item failed: ") + e.what());
        } catch (...) {
            engineLog(LogType::Exception, "A worker item failed with an unknown exception");
        }
        item = nullptr;
        lock.lock();
        --running_;
    }
}

bool WorkerPool::idle() const {
    std::lock_guard lock(mutex_);
    return running_ == 0 && queue_.empty();
}

int WorkerPool::running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

int WorkerPool::queued() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(queue_.size());
}

WorkerPool& workers() {
    static WorkerPool pool;
    return pool;
}

}  // namespace platform
