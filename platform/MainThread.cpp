#include "platform/MainThread.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

namespace platform {
namespace {
std::atomic<std::thread::id> mainId{};
std::mutex queueMutex;
std::deque<std::function<void()>> queue;
}  // namespace

void markMainThread() { mainId = std::this_thread::get_id(); }

bool isMainThread() { return mainId.load() == std::this_thread::get_id(); }

void dispatchToMainThread(std::function<void()> action) {
    if (!action) return;
    std::lock_guard lock(queueMutex);
    queue.push_back(std::move(action));
}

int drainMainThreadQueue() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(queueMutex);
        batch.swap(queue);
    }
    for (auto& action : batch) action();
    return static_cast<int>(batch.size());
}

}  // namespace platform
