#pragma once
#include <atomic>
#include <vector>

#include "platform/Signal.h"

namespace platform {

// The app as the device sees it: quitting, going to and coming back from the background, and
// the start-up settings the host makes. It is the same state on every platform; the window
// layer (or a test) reports pauses, and the frame loop sends the quit notification.
class Application {
public:
    // Ends the app after the current frame: at its end the quitting notification goes out once
    // and the frame loop stops. Asking again changes nothing. Any thread.
    void quit() { quitAsked_ = true; }
    bool quitAsked() const { return quitAsked_; }
    bool quitAnnounced() const { return quitAnnounced_; }
    // Once, at the end of the frame in which the quit was asked for.
    Signal<>& quitting() { return quitting_; }

    // true when the app goes to the background, false when it comes back.
    Signal<bool>& pauseChanged() { return pauseChanged_; }
    void notifyPause(bool paused);
    bool paused() const { return paused_; }

    void setRunInBackground(bool on) { runInBackground_ = on; }
    bool runInBackground() const { return runInBackground_; }
    void setScreenNeverSleeps(bool on) { neverSleep_ = on; }
    bool screenNeverSleeps() const { return neverSleep_; }

    // The frame loop's end-of-frame step.
    void announceQuitIfAsked();
    // Back to a fresh start (tests).
    void reset();

private:
    std::atomic<bool> quitAsked_{false};
    std::atomic<bool> quitAnnounced_{false};
    bool paused_ = false;
    bool runInBackground_ = false;
    bool neverSleep_ = false;
    Signal<> quitting_;
    Signal<bool> pauseChanged_;
};

Application& application();

// One display resolution in pixels, with its refresh rate (0 when unknown).
struct Resolution {
    int width = 0;
    int height = 0;
    int refreshRate = 0;
    bool operator==(const Resolution&) const = default;
};

// How a full screen is shown: the display to the app alone, a borderless window over it, a
// maximised window, or a plain window.
enum class FullScreenMode { ExclusiveFullScreen = 0, FullScreenWindow = 1, MaximizedWindow = 2, Windowed = 3 };

// The screen in pixels and the parts of it that system bars cover (safe-area insets). The
// window layer sets them from the window; headless, the app sees a portrait phone screen of
// 1080 x 1920 without insets until a test or scenario sets others.
class Screen {
public:
    int width() const { return width_; }
    int height() const { return height_; }
    void setSize(int width, int height) {
        width_ = width;
        height_ = height;
    }
    // Pixels covered at the top (status bar, notch) and at the bottom (gesture bar).
    int safeAreaTop() const { return safeTop_; }
    int safeAreaBottom() const { return safeBottom_; }
    void setSafeArea(int top, int bottom) {
        safeTop_ = top;
        safeBottom_ = bottom;
    }
    bool fullScreen() const { return fullScreen_; }
    void setFullScreen(bool on) { fullScreen_ = on; }
    // The display's resolutions, smallest first: the window layer reads them from the display,
    // headless a test sets them. With none set, the screen's own size is the only one.
    std::vector<Resolution> resolutions() const {
        return resolutions_.empty() ? std::vector<Resolution>{{width_, height_, 0}} : resolutions_;
    }
    void setResolutions(std::vector<Resolution> list) { resolutions_ = std::move(list); }
    // The mode a full screen is shown in; the window layer sets Windowed, headless it starts as
    // ExclusiveFullScreen, the mode of a phone's screen.
    FullScreenMode fullScreenMode() const { return fullScreenMode_; }
    void setFullScreenMode(FullScreenMode mode) { fullScreenMode_ = mode; }
    void reset() { *this = Screen(); }

private:
    int width_ = 1080;
    int height_ = 1920;
    int safeTop_ = 0;
    int safeBottom_ = 0;
    bool fullScreen_ = false;
    std::vector<Resolution> resolutions_;
    FullScreenMode fullScreenMode_ = FullScreenMode::ExclusiveFullScreen;
};

Screen& screen();

}  // namespace platform
