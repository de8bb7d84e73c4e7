#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/FrameStepper.h"
#include "platform/Node.h"
#include "platform/ui/Geometry.h"

namespace platform::ui {

// Active in the hierarchy, with no zero scale axis on the node or above it. The two ways the
// screens hide things, both at once.
bool isVisible(const Node& node);

class UiDriverError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What scene tests do with the screen, as a user would: every tap goes through the hit test
// and the event system at the centre of the element, so a covered, hidden or inert element
// fails the step instead of being pressed behind the user's back. Each action runs the frames
// it needs (a tap is a press in one frame and a release in the next). A step that cannot be
// done throws UiDriverError with the reason; one whose element leaves the scene while its
// frames run (the app changed scene meanwhile) fails with "'PATH' left the scene".
class UiDriver {
public:
    explicit UiDriver(FrameStepper& step) : step_(step) {}
    FrameStepper& step() { return step_; }

    // By name anywhere ("LoginBtn": the first in tree order, inactive nodes included), or by a
    // path whose first step is such a name ("ItemDetailControl/SaveBtn").
    Node& find(std::string_view nameOrPath) const;
    Node* tryFind(std::string_view nameOrPath) const;
    template <class T>
    T& get(std::string_view nameOrPath) const {
        Node& n = find(nameOrPath);
        if (T* c = n.getComponent<T>()) return *c;
        throw UiDriverError("'" + n.path() + "' has no component of the type asked for");
    }

    void tap(Node& node);
    void tap(std::string_view nameOrPath) { tap(find(nameOrPath)); }
    // A tap at a screen point, without checks.
    void tapAt(Vec2 screenPoint);
    // Moves the mouse pointer over the element's centre without pressing (its enter and exit
    // events go out) and runs a frame; the same checks as a tap. The pointer stays there.
    void hover(Node& node);
    // Focuses the input field by a tap (which selects its text), types, and leaves the field
    // (end of edit), or with `submit` presses Return instead.
    void type(Node& field, std::string_view text, bool submit = false);
    void type(std::string_view nameOrPath, std::string_view text, bool submit = false) {
        type(find(nameOrPath), text, submit);
    }
    // Taps the toggle when it is not in that state already; fails when the tap did not get it
    // there.
    void setToggle(Node& toggle, bool on);
    void setToggle(std::string_view nameOrPath, bool on) { setToggle(find(nameOrPath), on); }
    // Opens the dropdown by a tap and taps the item of that option (by its text or index).
    void pick(Node& dropdown, std::string_view optionText);
    void pick(Node& dropdown, int index);
    void pick(std::string_view nameOrPath, std::string_view optionText) { pick(find(nameOrPath), optionText); }
    // Presses at the element's centre, moves by `by` in `steps` frames, releases.
    void drag(Node& node, Vec2 by, int steps = 5);
    void dragAt(Vec2 from, Vec2 by, int steps = 5);
    // Drags the list the element lies in (its nearest scroll view) until the element lies whole
    // inside the list's view, as a finger would: each drag starts on the list, inside its view,
    // and goes through the hit test and the event system. Nothing moves when it lies there
    // already. Fails when the element is in no list, is larger than the view, or the list goes
    // no further.
    void scrollTo(Node& node);
    void scrollTo(std::string_view nameOrPath) { scrollTo(find(nameOrPath)); }

    // The text of a label, an input field, or the first label below the element; without
    // rich-text tags unless asked.
    std::string text(const Node& node, bool withTags = false) const;
    std::string text(std::string_view nameOrPath, bool withTags = false) const { return text(find(nameOrPath), withTags); }
    bool visible(std::string_view nameOrPath) const { return isVisible(find(nameOrPath)); }

    // Presses the overlay button drawn with that rectangle (top-left origin), or with that
    // text as shown, in the next frame.
    void pressOverlay(Rect rect);
    void pressOverlay(std::string_view shownText);

private:
    void pickIndex(Node& dropdown, int index);
    FrameStepper& step_;
};

}  // namespace platform::ui
