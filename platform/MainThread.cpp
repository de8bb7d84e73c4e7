#include "platform/MainThread.h"

#include <atomic>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "platform/EngineLog.h"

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
    // One failing action must not take the rest of the batch (other workers' results) with it.
    for (auto& action : batch) {
        try {
            action();
        } catch (const std::exception& e) {
            engineLog(LogType::Exception, std::string("A main-thread action failed: ") + e.what());
        } catch (...) {
            engineLog(LogType::Exception, "A main-thread action failed with an unknown exception");
        }
    }
    return static_cast<int>(batch.size());
}

int pendingMainThreadActions() {
    std::lock_guard lock(queueMutex);
    return static_cast<int>(queue.size());
}

}  // namespace platform
