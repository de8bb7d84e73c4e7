#pragma once
#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Signal.h"
#include "platform/ui/Clone.h"
#include "platform/ui/Events.h"
#include "platform/ui/Graphic.h"

namespace platform::ui {

// The state colours a selectable lays over its target graphic.
struct ColorBlock {
    Color normal{1, 1, 1, 1};
    Color highlighted{0.96f, 0.96f, 0.96f, 1};
    Color pressed{0.78f, 0.78f, 0.78f, 1};
    Color selected{0.96f, 0.96f, 0.96f, 1};
    Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;
    bool operator==(const ColorBlock&) const = default;
};

// The base of the widgets a user presses: the interactable switch, the state (normal,
// highlighted while the pointer is over it, pressed, selected, disabled) and its colour on the
// target graphic. A press on an interactable widget selects it. A widget that is not
// interactable still takes the events aimed at it and does nothing with them; one whose
// component is disabled takes none, so they go on to the elements above it.
class Selectable : public Component, public EventReceiver, public Cloneable {
public:
    enum class Transition { None, ColorTint };
    enum class State { Normal, Highlighted, Pressed, Selected, Disabled };

    bool interactable() const { return interactable_; }
    void setInteractable(bool on);
    Graphic* targetGraphic() const { return target_.get(); }
    void setTargetGraphic(Graphic* g);
    const ColorBlock& colors() const { return colors_; }
    void setColors(const ColorBlock& c);
    Transition transition() const { return transition_; }
    void setTransition(Transition t) { transition_ = t; }
    State state() const;
    // Active, enabled and interactable.
    bool isInteractable() const { return interactable_ && activeAndEnabled(); }
    // Makes it the selected element (when it can be).
    void select();

    bool handlesEvent(EventKind kind) const override;
    void handleEvent(EventKind kind, EventData& data) override;

protected:
    void onEnable() override { applyState(); }
    void onDisable() override;
    void copySelectable(const Selectable& from);
    void remapClone(const CloneMap& map) override;
    void applyState();

private:
    bool interactable_ = true;
    Weak<Graphic> target_;
    ColorBlock colors_;
    Transition transition_ = Transition::ColorTint;
    bool pointerInside_ = false;
    bool pointerDown_ = false;
    bool hasSelection_ = false;
};

// Raises onClick on a click or Submit while interactable.
class Button : public Selectable {
public:
    Signal<>& onClick() { return onClick_; }
    // As a user's click: only while active and interactable.
    void press();

    bool handlesEvent(EventKind kind) const override;
    void handleEvent(EventKind kind, EventData& data) override;
    Component& cloneOnto(Node& target) const override;

private:
    Signal<> onClick_;
};

}  // namespace platform::ui
