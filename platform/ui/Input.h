#pragma once
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Geometry.h"

namespace platform::ui {

class UiSystem;

enum class Key { Return, Escape, Backspace, Delete, Tab, Left, Right, Up, Down, Home, End };

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
    int id = 0;
    Vec2 position;
    Vec2 deltaPosition;  // movement in this frame
    TouchPhase phase = TouchPhase::Began;
};

// Pointer and keyboard input. Tests and the window layer inject events at any time; they are
// applied in the order given at the next frame's input phase, where the event system turns them
// into UI events. The state queries answer for the current frame.
//
// Positions are screen pixels from the bottom-left corner. While touches are present the mouse
// position follows the first touch and its button is held with it, as on a phone.
class Input {
public:
    explicit Input(UiSystem& ui) : ui_(ui) {}

    // --- injection
    void touchDown(int id, Vec2 position);
    void touchMove(int id, Vec2 position);
    void touchUp(int id);
    void moveMouse(Vec2 position);
    void pressMouse(Vec2 position);
    void releaseMouse(Vec2 position);
    // Wheel notches: y > 0 turns away from the user (scrolls up).
    void scrollWheel(float notches, float horizontal = 0);
    void pressKey(Key key);
    void releaseKey(Key key);
    void tapKey(Key key) {
        pressKey(key);
        releaseKey(key);
    }
    // Typed characters (UTF-8); "\n" is the Return key.
    void typeText(std::string_view utf8);
    // Runs in order with the injected events (the test driver leaves an input field this way).
    void queueAction(std::function<void()> action);

    // --- this frame
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& touch(int index) const { return touches_.at(index); }
    const std::vector<Touch>& touches() const { return touches_; }
    // Whether the device has a touch screen (a test or the window layer says so).
    bool touchSupported() const { return touchSupported_; }
    void setTouchSupported(bool on) { touchSupported_ = on; }
    Vec2 mousePosition() const { return mousePosition_; }
    bool mouseHeld() const { return mouseHeld_; }
    bool mouseWentDown() const { return mouseWentDown_; }
    bool mouseWentUp() const { return mouseWentUp_; }
    Vec2 scrollDelta() const { return scrollDelta_; }
    // The wheel as an axis: a tenth per notch.
    float wheelAxis() const { return scrollDelta_.y * 0.1f; }
    // The first touch when there is one, else the mouse.
    Vec2 pointerPosition() const { return touches_.empty() ? mousePosition_ : touches_.front().position; }
    bool keyHeld(Key key) const { return held_.count(key) > 0; }
    bool keyWentDown(Key key) const { return wentDown_.count(key) > 0; }
    bool keyWentUp(Key key) const { return wentUp_.count(key) > 0; }
    // Characters typed this frame that no input field took (the overlay's text field reads them).
    const std::u32string& unclaimedText() const { return unclaimed_; }
    // Injected events wait for the next input phase.
    bool pending() const { return !queue_.empty(); }

    // The frame loop's input phase.
    void runInputPhase();

private:
    void apply(const std::function<void()>& event) { queue_.push_back(event); }
    Touch* findTouch(int id);

    UiSystem& ui_;
    std::vector<std::function<void()>> queue_;
    std::vector<Touch> touches_;
    bool touchSupported_ = false;
    Vec2 mousePosition_;
    bool mouseHeld_ = false;
    bool mouseDevicePressed_ = false;
    bool mouseWentDown_ = false;
    bool mouseWentUp_ = false;
    Vec2 scrollDelta_;
    std::set<Key> held_, wentDown_, wentUp_;
    std::u32string unclaimed_;
};

}  // namespace platform::ui
