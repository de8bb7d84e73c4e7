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

}  // namespace platform
