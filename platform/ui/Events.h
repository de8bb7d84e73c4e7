#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Node.h"
#include "platform/Object.h"
#include "platform/ui/Clone.h"
#include "platform/ui/Geometry.h"

namespace platform::ui {

// The kinds of UI event. The numbers are fixed: screens store and compare them as numbers.
enum class EventKind {
    Click = 0,                     // pressed and released on the same element
    Down = 1,                      // pointer pressed
    Enter = 2,                     // pointer entered
    Exit = 3,                      // pointer left
    Up = 4,                        // pointer released (sent to what took the press)
    Selected = 5,                  // became the selected element
    UpdateSelected = 6,            // every frame while selected
    DragBegin = 7,                 // the pointer moved past the drag threshold
    Drag = 8,                      // every move while dragging
    DragEnd = 9,                   // released after a drag
    Scroll = 10,                   // mouse wheel
    Deselect = 11,                 // stopped being the selected element
    InitializePotentialDrag = 12,  // pressed on something that can be dragged
    Submit = 13,                   // Return while selected
    Cancel = 14,                   // Escape while selected
};
constexpr int eventKindCount = 15;
const char* eventKindName(EventKind kind);

// What a handler learns about the event. Pointer events fill the pointer fields; selection and
// keyboard events leave them at rest.
struct EventData {
    int pointerId = 0;          // -1 the mouse, 0 and up the touches by finger id
    Vec2 position;              // screen pixels from the bottom-left corner
    Vec2 delta;                 // movement since this pointer's previous event
    Vec2 pressPosition;         // where the press began
    Vec2 scrollDelta;           // wheel notches, y > 0 away from the user
    Weak<Node> hit;             // the topmost raycast target under the pointer now
    Weak<Node> pressTarget;     // the element that took the press (null once a drag took over)
    Weak<Node> dragTarget;      // the element that takes the drag
    Weak<Node> enterTarget;     // the element the pointer is over, for enter and exit
    bool dragging = false;
    bool eligibleForClick = false;
    bool useDragThreshold = true;  // a slider turns it off so it follows the pointer at once
    bool used = false;
};

// A component that takes UI events. The event system gives an event to the nearest element at
// or above the one hit that has a live component taking that kind, and there to every such
// component in the order they were added.
class EventReceiver {
public:
    virtual ~EventReceiver() = default;
    virtual bool handlesEvent(EventKind kind) const = 0;
    virtual void handleEvent(EventKind kind, EventData& data) = 0;
};

// Gives the event to the receivers on this element only. True when one took it.
bool executeEvent(Node& node, EventKind kind, EventData& data);
// The nearest element at or above `start` with a live receiver of that kind.
Node* eventHandler(Node* start, EventKind kind);
// Gives the event to eventHandler(start, kind); returns that element or null.
Node* executeEventUpward(Node* start, EventKind kind, EventData& data);

// A per-element list of (event kind, callback) entries. An element with a trigger takes every
// kind of event, with or without an entry for it: that is how a bound background swallows taps,
// and why list rows hand their drags on to their scroll view themselves. Entries run in list
// order; a callback may edit the list, which takes effect from the next event.
class EventTrigger : public Component, public EventReceiver, public Cloneable {
public:
    using Callback = std::function<void(EventData&)>;
    struct Entry {
        EventKind kind;
        Callback callback;  // may be empty: the entry takes the event and does nothing
    };

    std::vector<Entry>& entries() { return entries_; }
    const std::vector<Entry>& entries() const { return entries_; }
    void add(EventKind kind, Callback callback) { entries_.push_back({kind, std::move(callback)}); }
    void removeAll(EventKind kind);
    bool has(EventKind kind) const;
    void clear() { entries_.clear(); }

    bool handlesEvent(EventKind) const override { return true; }
    void handleEvent(EventKind kind, EventData& data) override { onEvent(kind, data); }
    // Entries hold callbacks bound to this element, so a copy starts with none.
    Component& cloneOnto(Node& target) const override;

protected:
    // Runs the entries of that kind. Subclasses that react to events themselves override it and
    // call this one where the entries should run.
    virtual void onEvent(EventKind kind, EventData& data);

private:
    std::vector<Entry> entries_;
};

}  // namespace platform::ui
