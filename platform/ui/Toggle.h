#pragma once
#include <vector>

#include "platform/ui/Selectable.h"

namespace platform::ui {

class ToggleGroup;

// An on/off switch. A click or Submit flips it while interactable. setIsOn() notifies
// onValueChanged when the value changes; setIsOnWithoutNotify() never does. In a group, turning
// one on turns the others off first (each notified the same way as the one that was set), and
// the last one on stays on unless the group allows switching off (no notification then,
// since nothing changed). The check graphic is faded out while off.
class Toggle : public Selectable {
public:
    bool isOn() const { return isOn_; }
    void setIsOn(bool on) { set(on, true); }
    void setIsOnWithoutNotify(bool on) { set(on, false); }
    Signal<bool>& onValueChanged() { return onValueChanged_; }

    ToggleGroup* group() const { return group_.get(); }
    void setGroup(ToggleGroup* group);
    Graphic* graphic() const { return graphic_.get(); }
    void setGraphic(Graphic* g);

    bool handlesEvent(EventKind kind) const override;
    void handleEvent(EventKind kind, EventData& data) override;
    Component& cloneOnto(Node& target) const override;
    void remapClone(const CloneMap& map) override;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class ToggleGroup;
    void set(bool on, bool notify);
    void showGraphic();

    bool isOn_ = false;
    Weak<ToggleGroup> group_;
    Weak<Graphic> graphic_;
    Signal<bool> onValueChanged_;
};

// Keeps at most one of its toggles on. Toggles join it through Toggle::setGroup() and are
// members while they are active and enabled. A toggle that joins while on (set into the group,
// or becoming active in it) turns the other members off, without notification: that is a
// screen being set up, not a choice. At its start a group that allows no switching off and
// has no member on turns the first one on, without notification too.
class ToggleGroup : public Component, public Cloneable {
public:
    bool allowSwitchOff() const { return allowSwitchOff_; }
    void setAllowSwitchOff(bool on) { allowSwitchOff_ = on; }
    bool anyTogglesOn() const;
    std::vector<Toggle*> activeToggles() const;
    std::vector<Toggle*> toggles() const;
    void setAllTogglesOff(bool notify = true);

    Component& cloneOnto(Node& target) const override;

protected:
    void start() override;

private:
    friend class Toggle;
    void add(Toggle& t);
    void remove(Toggle& t);
    void toggleTurnedOn(Toggle& t, bool notify);

    bool allowSwitchOff_ = false;
    std::vector<Weak<Toggle>> toggles_;
};

}  // namespace platform::ui
