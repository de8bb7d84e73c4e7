// Pointer and key input turned into UI events: press, drag, release and click, hover, and the
// selected element that keys go to.
#include "platform/ui/EventSystem.h"

#include <algorithm>

#include "platform/MainThread.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UiSystem.h"

namespace platform::ui {
namespace {

// Each pointer keeps one record in pointers_ from press to release, and handlers read and change
// the EventData in it. Every press, move and release raycasts anew and stores the hit. A press or
// move then updates hover before pressing or dragging, so Enter comes before Down. The mouse, id
// -1, keeps its record between presses, while a touch loses its record on release. Keys go to the
// focused input field, or else reach the selected element as Submit or Cancel.
Node* commonAncestor(Node* a, Node* b) {
    for (Node* x = a; x; x = x->parent())
        for (Node* y = b; y; y = y->parent())
            if (x == y) return x;
    return nullptr;
}

}  // namespace

void EventSystem::setSelected(Node* node) {
    VI_ASSERT_MAIN_THREAD();
    if (selecting_) return;  // a Selected or Deselect handler that selects again is ignored
    Node* old = selected_.get();
    if (old == node) return;
    selecting_ = true;
    EventData data;
    if (old) executeEvent(*old, EventKind::Deselect, data);
    // Changed between the two events, so a Deselect handler still finds the old element through
    // selected() and a Selected handler finds the new one.
    selected_ = Weak<Node>(node);
    if (node) executeEvent(*node, EventKind::Selected, data);
    selecting_ = false;
}

// Being selected is not enough: the field must also be focused, active and enabled. Otherwise keys
// fall through to Submit and Cancel, and characters stay unclaimed.
InputField* EventSystem::focusedField() const {
    Node* s = selected_.get();
    if (!s) return nullptr;
    auto* f = s->getComponent<InputField>();
    return f && f->isFocused() && f->activeAndEnabled() ? f : nullptr;
}

// Uses the hit stored at each pointer's latest press, move or release and does no raycast of its
// own.
bool EventSystem::isPointerOverUi() const {
    for (const auto& [id, p] : pointers_)
        if (p.data.hit.get()) return true;
    return false;
}

bool EventSystem::pointerDown(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second.down;
}

EventSystem::Pointer& EventSystem::pointer(int id) {
    Pointer& p = pointers_[id];
    p.data.pointerId = id;
    return p;
}

void EventSystem::hover(Pointer& p, Node* newEnter) {
    Node* old = p.data.enterTarget.get();
    // The old element may have been destroyed, leaving no parent chain to walk, so Exit goes to
    // the remembered hovered list instead.
    if (!newEnter || !old) {
        for (const auto& w : p.hovered)
            if (Node* n = w.get()) executeEvent(*n, EventKind::Exit, p.data);
        p.hovered.clear();
        if (!newEnter) {
            p.data.enterTarget = {};
            return;
        }
    }
    if (old == newEnter && p.data.enterTarget.get()) return;
    // Moving from C in A/B/C to D in A/D gives common ancestor A: C and B get Exit, D gets Enter,
    // and A hears nothing. With no old element the result is null, so Enter climbs to the root.
    Node* common = commonAncestor(old, newEnter);
    if (old) {
        for (Node* t = old; t && t != common; t = t->parent()) {
            executeEvent(*t, EventKind::Exit, p.data);
            // Forgets the element just left, so a later exit through the list does not send it a
            // second Exit.
            std::erase_if(p.hovered, [t](const Weak<Node>& w) { return !w.get() || w.get() == t; });
        }
    }
    p.data.enterTarget = Weak<Node>(newEnter);
    for (Node* t = newEnter; t && t != common; t = t->parent()) {
        executeEvent(*t, EventKind::Enter, p.data);
        p.hovered.emplace_back(t);
    }
}

void EventSystem::press(Pointer& p, Node* hit) {
    EventData& d = p.data;
    d.eligibleForClick = true;
    d.delta = {};
    d.dragging = false;
    d.useDragThreshold = true;
    d.pressPosition = d.position;
    d.used = false;
    // Runs before Down, so a widget that selects itself in its Down handler is not deselected
    // again by the same press.
    if (eventHandler(hit, EventKind::Selected) != selected_.get()) setSelected(nullptr);
    Node* pressed = executeEventUpward(hit, EventKind::Down, d);
    // An element that takes Click but not Down still becomes the press target, so the release can
    // click it.
    if (!pressed) pressed = eventHandler(hit, EventKind::Click);
    d.pressTarget = Weak<Node>(pressed);
    Node* dragger = eventHandler(hit, EventKind::Drag);
    d.dragTarget = Weak<Node>(dragger);
    // Sent after useDragThreshold is reset, so a handler can turn it off for this press; the next
    // move then begins the drag at any distance.
    if (dragger) executeEvent(*dragger, EventKind::InitializePotentialDrag, d);
}

void EventSystem::drag(Pointer& p) {
    EventData& d = p.data;
    Node* dragger = d.dragTarget.get();
    if (!dragger) return;
    // Squared lengths are compared, with no square root. At a threshold of 10, a move of (6, 8)
    // gives 100 and begins the drag; (6, 7) gives 85 and does not.
    if (!d.dragging && (!d.useDragThreshold || lengthSquared(d.position - d.pressPosition) >= dragThreshold_ * dragThreshold_)) {
        executeEvent(*dragger, EventKind::DragBegin, d);
        d.dragging = true;
    }
    if (!d.dragging) return;
    // When one element took both press and drag, the press stays and the release can still click.
    if (d.pressTarget.get() != dragger) {
        if (Node* pressed = d.pressTarget.get()) executeEvent(*pressed, EventKind::Up, d);
        d.eligibleForClick = false;
        d.pressTarget = {};
    }
    // Read again through the weak handle, as the DragBegin or Up handler may have destroyed the
    // element. The move that begins a drag also sends its first Drag.
    if (Node* still = d.dragTarget.get()) executeEvent(*still, EventKind::Drag, d);
}

void EventSystem::release(Pointer& p, Node* hit) {
    EventData& d = p.data;
    Node* pressed = d.pressTarget.get();
    if (pressed) executeEvent(*pressed, EventKind::Up, d);
    // An element that took Down but not Click never matches here, so it gets Up alone.
    if (pressed && d.eligibleForClick && eventHandler(hit, EventKind::Click) == pressed)
        executeEvent(*pressed, EventKind::Click, d);
    if (Node* dragger = d.dragTarget.get(); dragger && d.dragging) executeEvent(*dragger, EventKind::DragEnd, d);
    // Cleared after the events, so DragEnd handlers still see dragging and the targets.
    d.eligibleForClick = false;
    d.pressTarget = {};
    d.dragTarget = {};
    d.dragging = false;
}

void EventSystem::pointerPressed(int id, Vec2 position) {
    Pointer& p = pointer(id);
    if (p.down) return;
    p.data.position = position;
    Node* hit = ui_.raycast(position);
    p.data.hit = Weak<Node>(hit);
    hover(p, hit);
    p.down = true;
    press(p, hit);
}

void EventSystem::pointerMoved(int id, Vec2 position) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) {
        if (id != -1) return;  // a touch that is not down does not exist
        it = pointers_.emplace(id, Pointer{}).first;
        it->second.data.pointerId = id;
        it->second.data.position = position;
    }
    Pointer& p = it->second;
    // Must come before the position is overwritten. A mouse seen for the first time starts at this
    // position, so its first delta is zero.
    p.data.delta = position - p.data.position;
    p.data.position = position;
    Node* hit = ui_.raycast(position);
    p.data.hit = Weak<Node>(hit);
    hover(p, hit);
    if (p.down) drag(p);
}

void EventSystem::pointerReleased(int id) {
    auto it = pointers_.find(id);
    if (it == pointers_.end() || !it->second.down) return;
    Pointer& p = it->second;
    Node* hit = ui_.raycast(p.data.position);
    p.data.hit = Weak<Node>(hit);
    p.data.delta = {};
    release(p, hit);
    p.down = false;
    if (id != -1) {
        // A lifted finger hovers over nothing, so its elements get Exit. This must come before the
        // erase, which destroys p.
        hover(p, nullptr);
        pointers_.erase(it);
    } else if (hit != p.data.enterTarget.get()) {
        hover(p, nullptr);
        hover(p, hit);
    }
}

void EventSystem::wheel(Vec2 position, Vec2 delta) {
    // A separate record leaves the mouse's press, drag and hover state untouched.
    EventData d;
    d.pointerId = -1;
    d.position = position;
    d.scrollDelta = delta;
    Node* hit = ui_.raycast(position);
    d.hit = Weak<Node>(hit);
    executeEventUpward(hit, EventKind::Scroll, d);
}

bool EventSystem::keyPressed(Key key) {
    if (InputField* f = focusedField()) {
        f->processKey(key);
        return true;
    }
    Node* s = selected_.get();
    if (!s) return false;
    EventData d;
    if (key == Key::Return) executeEvent(*s, EventKind::Submit, d);
    else if (key == Key::Escape) executeEvent(*s, EventKind::Cancel, d);
    return false;
}

bool EventSystem::characterTyped(char32_t c) {
    InputField* f = focusedField();
    if (!f) return false;
    f->processCharacter(c);
    return true;
}

// Closes the input phase: drops a handle whose element is gone. An inactive element stays selected
// but gets no UpdateSelected.
void EventSystem::endOfInput() {
    Node* s = selected_.get();
    if (!s) {
        selected_ = {};
        return;
    }
    if (s->activeInHierarchy()) {
        EventData d;
        executeEvent(*s, EventKind::UpdateSelected, d);
    }
}

}  // namespace platform::ui
