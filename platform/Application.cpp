#include "platform/Application.h"

namespace platform {

void Application::notifyPause(bool paused) {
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
