// The main thread's identity, the queue through which workers hand it their results, and the
// debug builds' check that main-thread-only code runs there.
#include "platform/MainThread.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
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
    VI_ASSERT_MAIN_THREAD();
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

namespace detail {
void offMainThread(const char* file, int line, const char* function) {
    // Straight to stderr and flushed: the abort follows at once, and the engine log's handler
    // (the app's log file) is not worth the risk from a thread that is already where it must not be.
    if (mainId.load() == std::thread::id{})
        std::fprintf(stderr, "%s:%d: %s: called before markMainThread() named the main thread\n", file, line, function);
    else
        std::fprintf(stderr, "%s:%d: %s: main thread only, called from another thread\n", file, line, function);
    std::fflush(stderr);
    std::abort();
}
}  // namespace detail

}  // namespace platform
