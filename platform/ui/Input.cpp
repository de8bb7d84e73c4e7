// Injected pointer and key input: queued when it comes, applied in order at the next input phase,
// where it becomes this frame's state and the event system's events.
#include "platform/ui/Input.h"

#include "platform/MainThread.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Utf.h"

namespace platform::ui {

// Each injecting method wraps its change in an action for apply, which first updates the polled
// state and then tells the event system, so handlers that read the input see the new state.
// runInputPhase clears what lasted one frame, runs the queued actions in order and closes with
// endOfInput. The first touch in the list also drives the mouse state.
Touch* Input::findTouch(int id) {
    // An ended touch stays listed until the next phase. Skipping it lets the same finger go down
    // again within one phase.
    for (Touch& t : touches_)
        if (t.id == id && t.phase != TouchPhase::Ended) return &t;
    return nullptr;
}

void Input::touchDown(int id, Vec2 position) {
    VI_ASSERT_MAIN_THREAD();
    apply([this, id, position] {
        if (findTouch(id)) return;  // already down: a second down for one finger means nothing
        touches_.push_back({id, position, {}, TouchPhase::Began});
        // True only when the list was empty before, ended touches included.
        if (&touches_.front() == &touches_.back()) {
            mousePosition_ = position;
            mouseHeld_ = true;
            mouseWentDown_ = true;
        }
        ui_.events().pointerPressed(id, position);
    });
}

void Input::touchMove(int id, Vec2 position) {
    VI_ASSERT_MAIN_THREAD();
    apply([this, id, position] {
        Touch* t = findTouch(id);
        if (!t) return;
        // Adds up over the phase: moves from 0 to 3 and then to 5 give 5. It needs the old
        // position, so it comes first.
        t->deltaPosition += position - t->position;
        t->position = position;
        // A touch that began in this phase stays Began even when it moves, so its start is not
        // hidden from code that polls.
        if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
        if (t == &touches_.front()) mousePosition_ = position;
        ui_.events().pointerMoved(id, position);
    });
}

void Input::touchUp(int id) {
    VI_ASSERT_MAIN_THREAD();
    apply([this, id] {
        Touch* t = findTouch(id);
        if (!t) return;
        t->phase = TouchPhase::Ended;
        const Vec2 at = t->position;
        if (t == &touches_.front()) {
            mouseHeld_ = false;
            mouseWentUp_ = true;
        }
        ui_.events().pointerReleased(id);
        ui_.overlay().pointerReleased(at);
    });
}

void Input::moveMouse(Vec2 position) {
    VI_ASSERT_MAIN_THREAD();
    apply([this, position] {
        mousePosition_ = position;
        ui_.events().pointerMoved(-1, position);
    });
}

void Input::pressMouse(Vec2 position) {
    VI_ASSERT_MAIN_THREAD();
    apply([this, position] {
        // A press at a new place is preceded by a move, so hover and delta are brought up to date
        // first.
        if (!(mousePosition_ == position)) {
            mousePosition_ = position;
            ui_.events().pointerMoved(-1, position);
        }
        // mouseHeld_ is also set by touches; mouseDevicePressed_ records the mouse alone, so
        // releaseMouse ignores a release without a mouse press.
        mouseHeld_ = mouseDevicePressed_ = true;
        mouseWentDown_ = true;
        ui_.events().pointerPressed(-1, position);
    });
}

void Input::releaseMouse(Vec2 position) {
    VI_ASSERT_MAIN_THREAD();
    apply([this, position] {
        if (!mouseDevicePressed_) return;
        if (!(mousePosition_ == position)) {
            mousePosition_ = position;
            ui_.events().pointerMoved(-1, position);
        }
        mouseHeld_ = mouseDevicePressed_ = false;
        mouseWentUp_ = true;
        ui_.events().pointerReleased(-1);
        ui_.overlay().pointerReleased(position);
    });
}

void Input::scrollWheel(float notches, float horizontal) {
    VI_ASSERT_MAIN_THREAD();
    apply([this, notches, horizontal] {
        // The frame's total grows with each call, while the event carries this call's amount only.
        scrollDelta_ += Vec2{horizontal, notches};
        ui_.events().wheel(mousePosition_, {horizontal, notches});
    });
}

void Input::pressKey(Key key) {
    VI_ASSERT_MAIN_THREAD();
    apply([this, key] {
        held_.insert(key);
        wentDown_.insert(key);
        const bool taken = ui_.events().keyPressed(key);
        // Backspace that no field took is kept as a character, in order with the unclaimed text.
        if (!taken && key == Key::Backspace) unclaimed_.push_back('\b');
    });
}

void Input::releaseKey(Key key) {
    VI_ASSERT_MAIN_THREAD();
    apply([this, key] {
        // A key pressed and released in one phase ends up in both wentDown_ and wentUp_ but not in
        // held_.
        held_.erase(key);
        wentUp_.insert(key);
    });
}

void Input::typeText(std::string_view utf8) {
    VI_ASSERT_MAIN_THREAD();
    // Decoded now because the action may run after the caller's text is gone.
    const std::u32string chars = decodeUtf8(utf8);
    apply([this, chars] {
        for (char32_t c : chars) {
            // A newline acts as a full tap of Return, down and up at once. It never enters held_
            // or the unclaimed text.
            if (c == '\n') {
                wentDown_.insert(Key::Return);
                wentUp_.insert(Key::Return);
                ui_.events().keyPressed(Key::Return);
            } else if (!ui_.events().characterTyped(c)) {
                unclaimed_.push_back(c);
            }
        }
    });
}

void Input::queueAction(std::function<void()> action) {
    VI_ASSERT_MAIN_THREAD();
    // Takes its place among the input, so an action added between a press and a release runs
    // between them.
    apply(std::move(action));
}

void Input::runInputPhase() {
    // Ended touches were visible for one frame and go before the rest are reset to Stationary.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    wentDown_.clear();
    wentUp_.clear();
    mouseWentDown_ = mouseWentUp_ = false;
    scrollDelta_ = {};
    unclaimed_.clear();
    // Moved out before running, so whatever is added to queue_ meanwhile waits for the next phase
    // and leaves this loop undisturbed.
    auto events = std::move(queue_);
    queue_.clear();
    for (auto& e : events) e();
    ui_.events().endOfInput();
}

}  // namespace platform::ui
