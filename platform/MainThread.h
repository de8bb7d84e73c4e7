#pragma once
#include <functional>

namespace platform {

// The thread that runs the frame loop, the UI and every callback. The first call of
// markMainThread() (made at start-up, and by test mains) fixes it.
void markMainThread();
bool isMainThread();

// The main-thread dispatcher: a locked queue of actions that worker threads hand to the main
// thread. The frame loop drains it once a frame.
void dispatchToMainThread(std::function<void()> action);
// Runs every queued action in order, on the calling (main) thread. Returns how many ran.
// Actions queued while it runs wait for the next drain (the next frame).
int drainMainThreadQueue();
// Actions waiting for the next drain.
int pendingMainThreadActions();

namespace detail {
// Says where a main-thread-only operation was called from another thread, and aborts.
[[noreturn]] void offMainThread(const char* file, int line, const char* function);
}  // namespace detail

}  // namespace platform

// Where a comment says "main thread only", this says it too, in debug builds: the call aborts
// with its place when it runs on any other thread (or before markMainThread()). A race on the
// tree or a signal list rarely fails where it happens; this fails at the call that started it.
// With NDEBUG it is nothing at all, so it costs the release build nothing.
#ifdef NDEBUG
#define VI_ASSERT_MAIN_THREAD() ((void)0)
#else
#define VI_ASSERT_MAIN_THREAD() \
    (::platform::isMainThread() ? (void)0 : ::platform::detail::offMainThread(__FILE__, __LINE__, __PRETTY_FUNCTION__))
#endif
