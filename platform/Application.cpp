// The app's life as the device sees it: pauses that the window layer reports, and the quit
// notification that goes out once, at the end of the frame in which the quit was asked for.
#include "platform/Application.h"

#include "platform/MainThread.h"

namespace platform {

void Application::notifyPause(bool paused) {
    VI_ASSERT_MAIN_THREAD();
    if (paused_ == paused) return;
    paused_ = paused;
    pauseChanged_.emit(paused);
}

void Application::announceQuitIfAsked() {
    if (!quitAsked_ || quitAnnounced_) return;
    quitAnnounced_ = true;
    quitting_.emit();
}

void Application::reset() {
    VI_ASSERT_MAIN_THREAD();
    quitAsked_ = false;
    quitAnnounced_ = false;
    paused_ = false;
    runInBackground_ = false;
    neverSleep_ = false;
    quitting_.clear();
    pauseChanged_.clear();
}

Application& application() {
    static Application app;
    return app;
}

Screen& screen() {
    static Screen s;
    return s;
}

}  // namespace platform
