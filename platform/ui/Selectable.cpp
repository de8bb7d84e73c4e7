// The interactable widgets' state colours, and the button's press.
#include "platform/ui/Selectable.h"

#include "platform/MainThread.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UiSystem.h"

namespace platform::ui {

void Selectable::setInteractable(bool on) {
    VI_ASSERT_MAIN_THREAD();
    if (interactable_ == on) return;
    interactable_ = on;
    // A widget that can no longer be used gives up the selection, but only if the event system
    // still names this node; another element's selection is left alone.
    if (!on && hasSelection_ && node().alive()) {
        EventSystem& es = UiSystem::of(node().engine()).events();
        if (es.selected() == &node()) es.setSelected(nullptr);
    }
    applyState();
}

void Selectable::setTargetGraphic(Graphic* g) {
    target_ = Weak<Graphic>(g);
    applyState();
}

void Selectable::setColors(const ColorBlock& c) {
    colors_ = c;
    applyState();
}

// The order of the tests is the priority: a selected widget that is held down shows as pressed,
// and one with the pointer over it shows as selected, not highlighted.
Selectable::State Selectable::state() const {
    if (!interactable_) return State::Disabled;
    if (pointerDown_) return State::Pressed;
    if (hasSelection_) return State::Selected;
    if (pointerInside_) return State::Highlighted;
    return State::Normal;
}

// Recomputes the tint from the current flags, so it can be called after any change, in any order.
// Without a target graphic, or with another transition, nothing is drawn.
void Selectable::applyState() {
    Graphic* g = target_.get();
    if (!g || transition_ != Transition::ColorTint) return;
    Color c = colors_.normal;
    switch (state()) {
        case State::Normal: c = colors_.normal; break;
        case State::Highlighted: c = colors_.highlighted; break;
        case State::Pressed: c = colors_.pressed; break;
        case State::Selected: c = colors_.selected; break;
        case State::Disabled: c = colors_.disabled; break;
    }
    const float m = colors_.colorMultiplier;
    // The multiplier scales alpha as well: the default disabled colour with a multiplier of 0.5
    // gets an alpha of 0.25.
    g->setTint({c.r * m, c.g * m, c.b * m, c.a * m});
}

void Selectable::select() {
    VI_ASSERT_MAIN_THREAD();
    if (!isInteractable()) return;
    UiSystem::of(node().engine()).events().setSelected(&node());
}

void Selectable::onDisable() {
    // Clears the pointer flags so that the widget does not come back looking pressed or
    // highlighted when it is enabled again.
    pointerInside_ = pointerDown_ = hasSelection_ = false;
    applyState();
}

bool Selectable::handlesEvent(EventKind kind) const {
    switch (kind) {
        case EventKind::Down:
        case EventKind::Up:
        case EventKind::Enter:
        case EventKind::Exit:
        case EventKind::Selected:
        case EventKind::Deselect: return true;
        default: return false;
    }
}

void Selectable::handleEvent(EventKind kind, EventData&) {
    switch (kind) {
        case EventKind::Down:
            // Only the press asks whether the widget is interactable. The other events are
            // recorded regardless, so a release or exit that arrives while it is switched off
            // still clears its flag.
            if (isInteractable()) {
                select();
                pointerDown_ = true;
            }
            break;
        case EventKind::Up: pointerDown_ = false; break;
        case EventKind::Enter: pointerInside_ = true; break;
        case EventKind::Exit: pointerInside_ = false; break;
        case EventKind::Selected: hasSelection_ = true; break;
        case EventKind::Deselect: hasSelection_ = false; break;
        // Returns rather than breaks, so an event that changes no flag does not set the tint
        // again.
        default: return;
    }
    applyState();
}

void Selectable::copySelectable(const Selectable& from) {
    interactable_ = from.interactable_;
    target_ = from.target_;
    colors_ = from.colors_;
    transition_ = from.transition_;
}

// The copied reference still points at the source's graphic; until it is mapped, the clone's state
// changes would tint that one.
void Selectable::remapClone(const CloneMap& map) { target_ = Weak<Graphic>(map.map(target_.get())); }

void Button::press() {
    VI_ASSERT_MAIN_THREAD();
    if (!isInteractable()) return;
    onClick_.emit();
}

bool Button::handlesEvent(EventKind kind) const {
    return kind == EventKind::Click || kind == EventKind::Submit || Selectable::handlesEvent(kind);
}

void Button::handleEvent(EventKind kind, EventData& data) {
    // Click and Submit end here and never reach the base, which has no state for them. Every other
    // kind goes on to the shared handling.
    if (kind == EventKind::Click || kind == EventKind::Submit) {
        press();
        return;
    }
    Selectable::handleEvent(kind, data);
}

// The onClick listeners are not copied, so a cloned button needs its own connected.
Component& Button::cloneOnto(Node& target) const {
    auto& c = target.addComponent<Button>();
    c.copySelectable(*this);
    return c;
}

}  // namespace platform::ui
