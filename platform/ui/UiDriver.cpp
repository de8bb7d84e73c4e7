// The scene tests' hands: taps, typing, picks and drags that go through the same hit test and
// events as a user's, failing the step when a user could not do it.
#include "platform/ui/UiDriver.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Engine.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Input.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiSystem.h"

namespace platform::ui {
namespace {

// Drives the UI as one finger, a mouse and a keyboard would, by putting input in and running
// frames so that the app reacts before the next step. Elements are looked up by name or path,
// checked for visibility and, for taps and hovers, hit-tested at their centre before any input is
// sent. Higher steps such as typing, picking and scrolling are built from taps and drags and then
// check the outcome, throwing UiDriverError when it is not the one asked for. As frames run in
// between, anything needed after one is held weakly.
constexpr int touchId = 0;

// Searches depth first, parents before children. A node with the right name but without the rest
// of the path does not end the search: for "Panel/OK", a first Panel that has no OK is passed over
// and a later one can still match.
Node* findNamed(Node& n, std::string_view name, std::string_view rest) {
    if (n.alive() && n.name() == name) {
        if (rest.empty()) return &n;
        if (Node* below = n.find(rest)) return below;
    }
    for (std::size_t i = 0; i < n.childCount(); ++i)
        if (Node* found = findNamed(*n.child(i), name, rest)) return found;
    return nullptr;
}

// What a step holds across the frames it runs: the node may leave the scene meanwhile (the app
// changed scene, a panel closed), and is then never read again; the step fails saying so.
template <class T>
class Held {
public:
    // The path is taken now, because the node can no longer be asked for it once it has gone and
    // the error message needs it.
    Held(T& object, const Node& node) : object_(&object), path_(node.path()) {}
    // Looks the object up again at each use, so a reference taken from here should not be kept
    // across a frame.
    T& operator*() const {
        if (T* object = object_.get()) return *object;
        throw UiDriverError("'" + path_ + "' left the scene");
    }
    T* operator->() const { return &**this; }
    const std::string& path() const { return path_; }

private:
    Weak<T> object_;
    std::string path_;
};

}  // namespace

bool isVisible(const Node& node) {
    if (!node.alive() || !node.activeInHierarchy()) return false;
    // A zero scale on any axis, here or in any ancestor, flattens the node to nothing, so it
    // counts as hidden even though it is active.
    for (const Node* n = &node; n; n = n->parent()) {
        const Vec3 s = n->localScale();
        if (s.x == 0 || s.y == 0 || s.z == 0) return false;
    }
    return true;
}

Node* UiDriver::tryFind(std::string_view nameOrPath) const {
    const auto slash = nameOrPath.find('/');
    const std::string_view first = nameOrPath.substr(0, slash);
    // Only the first slash splits: "Panel/Row/OK" gives "Panel" and "Row/OK". The first part may
    // lie at any depth under a root. An empty first part, as in "/OK", finds nothing.
    const std::string_view rest = slash == std::string_view::npos ? std::string_view() : nameOrPath.substr(slash + 1);
    if (first.empty()) return nullptr;
    for (Node* root : Engine::current().roots())
        if (Node* n = findNamed(*root, first, rest)) return n;
    return nullptr;
}

Node& UiDriver::find(std::string_view nameOrPath) const {
    if (Node* n = tryFind(nameOrPath)) return *n;
    throw UiDriverError("No element '" + std::string(nameOrPath) + "'");
}

// A frame runs after each half, so the press has been handled before the release arrives. There is
// no hit test here; tap does that first.
void UiDriver::tapAt(Vec2 p) {
    input().touchDown(touchId, p);
    step_.frames(1);
    input().touchUp(touchId);
    step_.frames(1);
}

void UiDriver::tap(Node& node) {
    if (!isVisible(node)) throw UiDriverError("Cannot tap '" + node.path() + "': it is not visible");
    const Vec2 p = node.rectTransform().screenRect().center();
    Node* hit = UiSystem::of(node.engine()).raycast(p);
    if (!hit)
        throw UiDriverError("Cannot tap '" + node.path() + "': nothing at its centre takes taps");
    // A hit on a descendant is accepted, as when a button's label lies over its centre. Anything
    // else in front means a user's tap would go elsewhere.
    if (hit != &node && !hit->isDescendantOf(node))
        throw UiDriverError("Cannot tap '" + node.path() + "': '" + hit->path() + "' covers its centre");
    tapAt(p);
}

// Makes the same checks as tap but moves the mouse and presses nothing.
void UiDriver::hover(Node& node) {
    if (!isVisible(node)) throw UiDriverError("Cannot hover over '" + node.path() + "': it is not visible");
    const Vec2 p = node.rectTransform().screenRect().center();
    Node* hit = UiSystem::of(node.engine()).raycast(p);
    if (!hit)
        throw UiDriverError("Cannot hover over '" + node.path() + "': nothing at its centre takes the pointer");
    if (hit != &node && !hit->isDescendantOf(node))
        throw UiDriverError("Cannot hover over '" + node.path() + "': '" + hit->path() + "' covers its centre");
    input().moveMouse(p);
    step_.frames(1);
}

void UiDriver::type(Node& node, std::string_view text, bool submit) {
    auto* component = node.getComponent<InputField>();
    if (!component) throw UiDriverError("'" + node.path() + "' is not an input field");
    // Both are taken before the tap, since its frames may already remove the node.
    const Held<InputField> field(*component, node);
    const Weak<Node> w(&node);
    tap(node);
    if (!field->isFocused()) throw UiDriverError("The input field '" + field.path() + "' did not take the focus");
    if (text.empty()) {
        // Typing nothing over a held text clears it, as deleting it would: the first press
        // takes what the focus selected; in a field that selects nothing on focus the rest
        // delete back from the end (presses at the start of an empty text do nothing).
        const size_t held = field->text().size();
        input().tapKey(Key::Backspace);
        input().tapKey(Key::End);
        for (size_t i = 0; i < held; ++i) input().tapKey(Key::Backspace);
    } else {
        input().typeText(text);
    }
    step_.frames(1);
    static_cast<void>(*field);  // the keys went nowhere when it is gone
    if (submit) {
        input().tapKey(Key::Return);
    } else {
        // The action may run after the node has gone, so it captures the weak reference and not
        // the node. It clears the selection only if this field still has it, leaving alone a focus
        // that has moved on meanwhile.
        input().queueAction([w] {
            EventSystem& es = eventSystem();
            if (w.get() && es.selected() == w.get()) es.setSelected(nullptr);
        });
    }
    step_.frames(1);
}

void UiDriver::setToggle(Node& node, bool on) {
    auto* t = node.getComponent<Toggle>();
    if (!t) throw UiDriverError("'" + node.path() + "' is not a toggle");
    // A toggle already in the wanted state is not tapped, as a tap would flip it.
    if (t->isOn() == on) return;
    const Held<Toggle> toggle(*t, node);
    tap(node);
    // Asking for off fails here for the last toggle on in a group that does not allow switching
    // off, because the tap leaves it on.
    if (toggle->isOn() != on)
        throw UiDriverError("The toggle '" + toggle.path() + "' did not turn " + (on ? "on" : "off"));
}

void UiDriver::pick(Node& node, std::string_view optionText) {
    auto* d = node.getComponent<Dropdown>();
    if (!d) throw UiDriverError("'" + node.path() + "' is not a dropdown");
    std::string all;
    for (std::size_t i = 0; i < d->options().size(); ++i) {
        // The text has to match exactly, and of options with equal texts the first is picked. The
        // texts passed on the way are gathered for the error message.
        if (d->options()[i]->text == optionText) {
            pickIndex(node, static_cast<int>(i));
            return;
        }
        all += (all.empty() ? "" : ", ") + d->options()[i]->text;
    }
    throw UiDriverError("The dropdown '" + node.path() + "' has no option '" + std::string(optionText) + "' (it has: " +
                        all + ")");
}

void UiDriver::pick(Node& node, int index) {
    auto* d = node.getComponent<Dropdown>();
    if (!d) throw UiDriverError("'" + node.path() + "' is not a dropdown");
    if (index < 0 || index >= static_cast<int>(d->options().size()))
        throw UiDriverError("The dropdown '" + node.path() + "' has no option " + std::to_string(index));
    pickIndex(node, index);
}

// Expects a node with a Dropdown and an index that is not negative; both forms of pick make sure
// of that before calling.
void UiDriver::pickIndex(Node& node, int index) {
    const Held<Dropdown> d(*node.getComponent<Dropdown>(), node);
    // A list that is already open is used as it is.
    if (!d->isExpanded()) tap(node);
    if (!d->isExpanded()) throw UiDriverError("The dropdown '" + d.path() + "' did not open");
    const auto items = d->items();
    // The items are read only once the list is open, and they are counted separately from the
    // options.
    if (index >= static_cast<int>(items.size())) throw UiDriverError("The list of '" + d.path() + "' lacks the item");
    Node& item = items[index]->node();
    if (auto* view = item.parent() ? item.parent()->getComponentInParent<ScrollView>() : nullptr;
        view && item.isDescendantOf(*d->list()))
        view->bringIntoView(item);
    tap(item);
    // Compares the value and not a change, so picking the option already chosen passes.
    if (d->value() != index)
        throw UiDriverError("Picking option " + std::to_string(index) + " of '" + d.path() + "' left the value at " +
                            std::to_string(d->value()));
}

void UiDriver::dragAt(Vec2 from, Vec2 by, int steps) {
    // At least one step, which also keeps the division below from dividing by zero.
    steps = std::max(1, steps);
    input().touchDown(touchId, from);
    step_.frames(1);
    for (int i = 1; i <= steps; ++i) {
        // Each position is worked out from the start and not added to the last one, so rounding
        // does not build up and the final move lands on from + by. A drag by 100 in 4 steps goes
        // to 25, 50, 75 and 100.
        input().touchMove(touchId, from + by * (static_cast<float>(i) / steps));
        step_.frames(1);
    }
    input().touchUp(touchId);
    step_.frames(1);
}

// Unlike tap, it does not check what lies at the centre; whatever is there receives the drag.
void UiDriver::drag(Node& node, Vec2 by, int steps) {
    if (!isVisible(node)) throw UiDriverError("Cannot drag '" + node.path() + "': it is not visible");
    dragAt(node.rectTransform().screenRect().center(), by, steps);
}

void UiDriver::scrollTo(Node& node) {
    if (!isVisible(node)) throw UiDriverError("Cannot scroll to '" + node.path() + "': it is not visible");
    const Held<Node> target(node, node);
    std::vector<Held<ScrollView>> views;
    // Climbing from the parent upwards puts the innermost list first. Lists that are not active
    // and enabled are left out.
    for (Node* up = node.parent(); up; up = up->parent())
        if (auto* v = up->getComponent<ScrollView>(); v && v->activeAndEnabled()) views.emplace_back(*v, *up);
    if (views.empty()) throw UiDriverError("Cannot scroll to '" + node.path() + "': it lies in no list");
    // One more than the threshold, so that the first move is sure to pass it.
    const float threshold = eventSystem().dragThreshold() + 1;
    // The innermost list first, then those around it.
    for (const Held<ScrollView>& view : views) {
        for (int drags = 0;; ++drags) {
            // Both rectangles are read afresh on each pass, since the last drag moved the content.
            // Half a pixel either way counts as in view.
            const Rect viewRect = view->viewNode().rectTransform().screenRect();
            const Rect r = target->rectTransform().screenRect();
            if (r.width > viewRect.width + 0.5f || r.height > viewRect.height + 0.5f)
                throw UiDriverError("Cannot scroll to '" + target.path() + "': it is larger than the view of '" +
                                    view.path() + "'");
            // How far the content has to move (content follows the finger) to bring each edge in.
            Vec2 need{};
            // With a view from 0 to 200 and a target from -50 to -10, the content has to move up
            // by 50. The size check above ensures that bringing one edge in need not push the
            // other out.
            if (r.y < viewRect.y - 0.5f) need.y = viewRect.y - r.y;
            else if (r.yMax() > viewRect.yMax() + 0.5f) need.y = viewRect.yMax() - r.yMax();
            if (r.x < viewRect.x - 0.5f) need.x = viewRect.x - r.x;
            else if (r.xMax() > viewRect.xMax() + 0.5f) need.x = viewRect.xMax() - r.xMax();
            if (need == Vec2{}) break;
            if (drags == 50) throw UiDriverError("Cannot scroll to '" + target.path() + "': fifty drags did not do it");
            // One drag within the view: the finger goes down on the list on the side it moves
            // away from, first past the drag threshold (the list takes the drag from there),
            // then on by what is needed or as far as the view allows.
            Vec2 from{}, dir{}, move{};
            Node* hit = nullptr;
            // Starts near the edge first, which leaves the longest way to drag, and moves towards
            // the centre when something else would take the finger there.
            for (const float start : {0.1f, 0.25f, 0.4f, 0.5f}) {
                from = viewRect.center();
                for (int axis = 0; axis < 2; ++axis) {
                    const float want = at(need, axis);
                    if (want == 0) continue;
                    const float sign = want > 0 ? 1.f : -1.f;
                    const float extent = at(viewRect.size(), axis);
                    // For an upward drag in a view 200 high, a start of 0.1 puts the finger 20
                    // above the lower edge.
                    at(from, axis) -= sign * extent * (0.5f - start);
                    at(dir, axis) = sign;
                    // The travel ends at nine tenths of the view at most. With a height of 200, a
                    // start of 0.1 and a threshold of 11, that leaves 0.8 * 200 - 11 = 149 for one
                    // drag; a longer way takes further passes.
                    at(move, axis) = sign * std::min(std::fabs(want), std::max((0.9f - start) * extent - threshold, 1.f));
                }
                hit = UiSystem::of(view->node().engine()).raycast(from);
                if (hit && (hit == &view->node() || hit->isDescendantOf(view->node()))) break;
                // Cleared so that a null after the loop means no starting point would do.
                hit = nullptr;
            }
            if (!hit)
                throw UiDriverError("Cannot scroll to '" + target.path() + "': nothing of the list '" + view.path() +
                                    "' takes the finger where a drag would start");
            // Scales the direction to the threshold's length also when both axes move: with 11, a
            // diagonal gets about 7.8 on each.
            dir = dir * (threshold / std::sqrt(dir.x * dir.x + dir.y * dir.y));
            const Rect before = target->rectTransform().screenRect();
            input().touchDown(touchId, from);
            step_.frames(1);
            input().touchMove(touchId, from + dir);
            step_.frames(1);
            constexpr int steps = 4;
            for (int i = 1; i <= steps; ++i) {
                // Counted from where the threshold was passed, so the whole of move comes on top
                // of it.
                input().touchMove(touchId, from + dir + move * (static_cast<float>(i) / steps));
                step_.frames(1);
            }
            input().touchUp(touchId);
            step_.frames(1);
            const Rect after = target->rectTransform().screenRect();
            // A drag that moved the target less than half a pixel on both axes means the list is
            // at its end, and repeating it would only use up the fifty tries.
            if (std::fabs(after.x - before.x) < 0.5f && std::fabs(after.y - before.y) < 0.5f)
                throw UiDriverError("Cannot scroll to '" + target.path() + "': the list '" + view.path() +
                                    "' goes no further");
        }
    }
}

std::string UiDriver::text(const Node& node, bool withTags) const {
    // The node's own Text comes first, then an input field's content, then the first Text found
    // among its children. withTags makes no difference for an input field.
    if (const auto* t = node.getComponent<Text>()) return withTags ? t->text() : t->plainText();
    if (const auto* f = node.getComponent<InputField>()) return f->text();
    for (const Text* t : node.getComponentsInChildren<Text>(true)) return withTags ? t->text() : t->plainText();
    throw UiDriverError("'" + node.path() + "' shows no text");
}

void UiDriver::pressOverlay(Rect rect) {
    overlay().press(rect);
    step_.frames(1);
    // The commands are read after the frame has run, and the rectangle must be equal in full, so a
    // button that moved in that frame does not count as pressed.
    for (const auto& c : overlay().commands())
        if (c.kind == OverlayCommand::Kind::Button && c.rect == rect && c.pressed) return;
    throw UiDriverError("No enabled overlay button was drawn at that rectangle");
}

void UiDriver::pressOverlay(std::string_view shownText) {
    for (const auto& c : overlay().commands()) {
        if (c.kind == OverlayCommand::Kind::Button && c.shownText() == shownText) {
            pressOverlay(c.rect);
            // Leaves the loop at once, because the frame run by the press may replace the commands
            // being looped over. The first button with the text is the one pressed.
            return;
        }
    }
    throw UiDriverError("The overlay drew no button '" + std::string(shownText) + "' in the last frame");
}

}  // namespace platform::ui
