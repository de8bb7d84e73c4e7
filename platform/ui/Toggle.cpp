// Toggles, and the groups that keep at most one of theirs on.
#include "platform/ui/Toggle.h"

#include <algorithm>

#include "platform/MainThread.h"

namespace platform::ui {

// Keeps toggles and their groups in step through weak references in both directions. A toggle
// enters its group's list when it is enabled or given a group while active, and leaves it when
// disabled. Value changes go through Toggle::set, which may consult the group; the group in turn
// calls set on the other members. That mutual call ends because a toggle already at the wanted
// value returns at once.
void Toggle::setGroup(ToggleGroup* g) {
    VI_ASSERT_MAIN_THREAD();
    if (ToggleGroup* old = group_.get()) old->remove(*this);
    group_ = Weak<ToggleGroup>(g);
    // An inactive toggle only remembers its group; onEnable joins it later.
    if (g && activeAndEnabled()) {
        g->add(*this);
        if (isOn_) g->toggleTurnedOn(*this, false);
    }
}

void Toggle::setGraphic(Graphic* g) {
    graphic_ = Weak<Graphic>(g);
    showGraphic();
}

void Toggle::showGraphic() {
    if (Graphic* g = graphic_.get()) g->setFade(isOn_ ? 1.f : 0.f);
}

void Toggle::onEnable() {
    Selectable::onEnable();
    if (ToggleGroup* g = group_.get()) {
        g->add(*this);
        if (isOn_ && g->activeAndEnabled()) g->toggleTurnedOn(*this, false);
    }
    showGraphic();
}

void Toggle::onDisable() {
    Selectable::onDisable();
    if (ToggleGroup* g = group_.get()) g->remove(*this);
}

void Toggle::set(bool on, bool notify) {
    VI_ASSERT_MAIN_THREAD();
    if (isOn_ == on) return;
    const bool before = isOn_;
    // The new value is stored before the group is asked. When the group then turns the others off,
    // each of them finds this one already on through anyTogglesOn, so it may stay off.
    isOn_ = on;
    ToggleGroup* g = group_.get();
    if (g && g->activeAndEnabled() && activeAndEnabled()) {
        // Turning off the last one on lands here too. With no member on and no switching off
        // allowed, isOn_ goes back to true, the check below sees no change, and nothing is
        // notified.
        if (isOn_ || (!g->anyTogglesOn() && !g->allowSwitchOff())) {
            isOn_ = true;
            g->toggleTurnedOn(*this, notify);
        }
    }
    if (isOn_ == before) return;
    showGraphic();
    if (notify) onValueChanged_.emit(isOn_);
}

bool Toggle::handlesEvent(EventKind kind) const {
    return kind == EventKind::Click || kind == EventKind::Submit || Selectable::handlesEvent(kind);
}

void Toggle::handleEvent(EventKind kind, EventData& data) {
    if (kind == EventKind::Click || kind == EventKind::Submit) {
        // A click while not interactable is still used up here and does not reach Selectable.
        if (isInteractable()) setIsOn(!isOn_);
        return;
    }
    Selectable::handleEvent(kind, data);
}

// Fields are copied directly, so nothing is notified and listeners are not carried over. The group
// and graphic still name the originals until remapClone passes them through the map.
Component& Toggle::cloneOnto(Node& target) const {
    auto& c = target.addComponent<Toggle>();
    c.copySelectable(*this);
    c.isOn_ = isOn_;
    c.group_ = group_;
    c.graphic_ = graphic_;
    return c;
}

void Toggle::remapClone(const CloneMap& map) {
    Selectable::remapClone(map);
    group_ = Weak<ToggleGroup>(map.map(group_.get()));
    graphic_ = Weak<Graphic>(map.map(graphic_.get()));
}

// --- group

void ToggleGroup::add(Toggle& t) {
    for (const auto& w : toggles_)
        if (w.get() == &t) return;
    toggles_.emplace_back(&t);
}

void ToggleGroup::remove(Toggle& t) {
    // Entries whose toggle has been destroyed are cleared out in the same pass.
    std::erase_if(toggles_, [&](const Weak<Toggle>& w) { return !w.get() || w.get() == &t; });
}

// Returns a copy in joining order, so toggles_ may change while a caller loops over it. The
// pointers are good only while the toggles live.
std::vector<Toggle*> ToggleGroup::toggles() const {
    std::vector<Toggle*> out;
    for (const auto& w : toggles_)
        if (Toggle* t = w.get()) out.push_back(t);
    return out;
}

bool ToggleGroup::anyTogglesOn() const {
    for (Toggle* t : toggles())
        if (t->isOn()) return true;
    return false;
}

std::vector<Toggle*> ToggleGroup::activeToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : toggles())
        if (t->isOn()) out.push_back(t);
    return out;
}

void ToggleGroup::toggleTurnedOn(Toggle& on, bool notify) {
    for (Toggle* t : toggles()) {
        if (t == &on) continue;
        if (notify) t->setIsOn(false);
        else t->setIsOnWithoutNotify(false);
    }
}

void ToggleGroup::setAllTogglesOff(bool notify) {
    VI_ASSERT_MAIN_THREAD();
    const bool allowed = allowSwitchOff_;
    // Without this the last member on would turn itself back on in Toggle::set. The group's own
    // setting is put back after the loop.
    allowSwitchOff_ = true;
    for (Toggle* t : toggles()) {
        if (notify) t->setIsOn(false);
        else t->setIsOnWithoutNotify(false);
    }
    allowSwitchOff_ = allowed;
}

void ToggleGroup::start() {
    const auto members = toggles();
    if (!anyTogglesOn() && !allowSwitchOff_ && !members.empty()) {
        // Written directly rather than through set, so the graphic has to be refreshed by hand.
        // The first member is the one that joined earliest.
        members.front()->isOn_ = true;
        members.front()->showGraphic();
    }
}

// Members are not copied; toggles join a group through their own onEnable or setGroup.
Component& ToggleGroup::cloneOnto(Node& target) const {
    auto& c = target.addComponent<ToggleGroup>();
    c.allowSwitchOff_ = allowSwitchOff_;
    return c;
}

}  // namespace platform::ui
