#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

// Worker threads for the long pieces of work (the merge of downloaded rows, clean-ups). At
// most `maxConcurrent` items run at once; more wait in a queue, in order. The caller never
// waits: a full pool queues the item instead of blocking the frame. An item reports back to
// the main thread with dispatchToMainThread(); an exception leaving an item is logged to the
// engine log. The destructor lets queued and running items finish, then joins.
class WorkerPool {
public:
    static constexpr int defaultMaxConcurrent = 8;

    explicit WorkerPool(int maxConcurrent = defaultMaxConcurrent);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Any thread.
    void run(std::function<void()> item);
    bool idle() const;
    int running() const;
    int queued() const;

private:
    void work();

    const int max_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::thread> threads_;
    int running_ = 0;
    int idleThreads_ = 0;
    bool stopping_ = false;
};

// The app's pool.
WorkerPool& workers();

}  // namespace platform
