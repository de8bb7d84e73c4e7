#pragma once
#include <map>
#include <vector>

#include "platform/Object.h"
#include "platform/ui/Events.h"
#include "platform/ui/Input.h"

namespace platform::ui {

class InputField;
class UiSystem;

// Turns pointer and key input into UI events, and keeps the selected element.
//
// A press goes to the nearest element at or above the hit that takes Down (else Click); the
// drag goes to the nearest that takes Drag, which first gets InitializePotentialDrag. Moving
// past the drag threshold begins the drag; when the drag went to another element than the
// press, the press gets Up at once and the release clicks nothing. A release sends Up to what
// took the press, Click when the pointer is still over that same click handler, then DragEnd.
// Enter and Exit go to every element between the old and the new hovered element and their
// common ancestor. A press selects nothing by itself: it deselects the current selection unless
// the hit's select handler is the selected element, and selectable widgets select themselves.
class EventSystem {
public:
    explicit EventSystem(UiSystem& ui) : ui_(ui) {}

    Node* selected() const { return selected_.get(); }
    // Deselect goes to the old element, then Selected to the new one.
    void setSelected(Node* node);
    // The input field being edited, if any.
    InputField* focusedField() const;

    // Whether any pointer is over a raycast target now.
    bool isPointerOverUi() const;
    // Pixels a press must move before it becomes a drag.
    float dragThreshold() const { return dragThreshold_; }
    void setDragThreshold(float pixels) { dragThreshold_ = pixels; }
    // Whether a pointer is down (for tests of the whole flow).
    bool pointerDown(int pointerId) const;

    // --- the input phase (called by Input as it applies events)
    void pointerPressed(int id, Vec2 position);
    void pointerMoved(int id, Vec2 position);
    void pointerReleased(int id);
    void wheel(Vec2 position, Vec2 delta);
    // Returns whether an input field took the key.
    bool keyPressed(Key key);
    // Returns whether an input field took the character.
    bool characterTyped(char32_t c);
    void endOfInput();

private:
    struct Pointer {
        EventData data;
        bool down = false;
        std::vector<Weak<Node>> hovered;
    };
    void press(Pointer& p, Node* hit);
    void release(Pointer& p, Node* hit);
    void drag(Pointer& p);
    void hover(Pointer& p, Node* newEnter);
    Pointer& pointer(int id);

    UiSystem& ui_;
    std::map<int, Pointer> pointers_;
    Weak<Node> selected_;
    bool selecting_ = false;
    float dragThreshold_ = 10;
};

}  // namespace platform::ui
