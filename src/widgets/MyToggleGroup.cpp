/*
 * Connects the tabs' change signals to one handler that recolours the labels and then reports the
 * switch. Binding stores the callbacks, takes the tab already on as last active and connects each
 * tab; from then on a change runs _toggleChanged, which hands over to report. _lastActiveToggle is
 * the state that reduces the signals of one switch to a single callback. Tabs are looked up anew
 * on each call, so a tab added later is recoloured with the rest, but its own changes reach this
 * handler only after another BindEvents.
 */
#include "widgets/MyToggleGroup.h"

#include <algorithm>

#include "platform/MainThread.h"
#include "platform/ui/Text.h"

using platform::Node;
using platform::ui::Toggle;

void MyToggleGroup::start() {
    ToggleGroup::start();
    // The stored callbacks go in as copies, so BindEvents can move its arguments back into the
    // same members.
    if (AutoBindEvents) BindEvents(_toggleisOn, _toggleisOff);
}

void MyToggleGroup::BindEvents(VeskCallBack::CallBackByTwoString toggleisOn,
                               VeskCallBack::CallBackByOneString toggleisOff) {
    VI_ASSERT_MAIN_THREAD();
    _toggleisOn = std::move(toggleisOn);
    _toggleisOff = std::move(toggleisOff);
    if (!_toggleisOn && !_toggleisOff) return;
    for (Toggle* t : GetGroupToggles()) {
        if (!t) continue;
        if (auto* back = t->targetGraphic()) back->setColor(NormalColor);
        if (auto* check = t->graphic()) check->setColor(HighlightedColor);
        auto colors = t->colors();
        colors.normal = NormalColor;
        colors.highlighted = NormalColor;
        t->setColors(colors);
        colourLabel(*t, t->isOn());
        if (t->isOn() && t != _lastActiveToggle.get()) _lastActiveToggle = t;
        rebind(*t);
    }
}

void MyToggleGroup::rebind(Toggle& toggle) {
    // Dropping the pair also ends its scoped connection, which keeps a second binding from running
    // the handler twice. Entries of destroyed toggles go at the same time, so the list does not
    // grow as tabs come and go.
    std::erase_if(handlers_, [&](const auto& h) { return !h.first.get() || h.first.get() == &toggle; });
    handlers_.emplace_back(&toggle, toggle.onValueChanged().connect([this](bool isOn) { _toggleChanged(isOn); }));
}

int MyToggleGroup::handlerCount(const Toggle& toggle) const {
    return static_cast<int>(
        std::count_if(handlers_.begin(), handlers_.end(), [&](const auto& h) { return h.first.get() == &toggle; }));
}

void MyToggleGroup::colourLabel(Toggle& toggle, bool on) const {
    if (Node* label = toggle.node().findChild("Label"))
        if (auto* text = label->getComponent<platform::ui::Text>()) text->setColor(on ? HighlightedTextColor : NormalTextColor);
}

std::vector<Toggle*> MyToggleGroup::GetGroupToggles() const {
    std::vector<Toggle*> out;
    for (Node* child : node().children()) {
        Toggle* own = child->getComponent<Toggle>();
        if (belongs(own)) out.push_back(own);
        else if (Toggle* below = _getSubToggle(*child)) out.push_back(below);
    }
    return out;
}

Toggle* MyToggleGroup::_getSubToggle(const Node& parent) const {
    return _getSubToggle(std::vector<Node*>{const_cast<Node*>(&parent)});
}

Toggle* MyToggleGroup::_getSubToggle(const std::vector<Node*>& parents) const {
    std::vector<Node*> level = parents;
    // The start nodes themselves are not tested. A toggle of another group does not end the
    // search, and its children are still visited.
    while (!level.empty()) {
        std::vector<Node*> next;
        for (Node* p : level) {
            for (Node* child : p->children()) {
                Toggle* t = child->getComponent<Toggle>();
                if (belongs(t)) return t;
                if (child->childCount() > 0) next.push_back(child);
            }
        }
        level = std::move(next);
    }
    return nullptr;
}

void MyToggleGroup::_toggleChanged(bool isOn) {
    for (Toggle* t : GetGroupToggles()) colourLabel(*t, t->isOn());
    report(isOn, false);
}

void MyToggleGroup::report(bool isOn, bool clearOnlyWithOffCallback) {
    const auto tabs = GetGroupToggles();
    const std::string groupName = node().name();
    if (isOn) {
        // With A last active and B now on, a true signal finds B, records it and calls back once;
        // a false signal from A finds B on further down and returns.
        auto it = std::find_if(tabs.begin(), tabs.end(), [](Toggle* t) { return t->isOn(); });
        if (it == tabs.end() || *it == _lastActiveToggle.get()) return;
        // Recorded before the callback, so a signal raised while it runs finds this tab already
        // reported.
        _lastActiveToggle = *it;
        // Copies: a callback may bind the group again while it runs.
        if (auto on = _toggleisOn) on(groupName, (*it)->node().name());
        return;
    }
    if (std::any_of(tabs.begin(), tabs.end(), [](Toggle* t) { return t->isOn(); })) return;
    // Keeping the last tab here means that switching the same tab on again is not reported; once
    // it is cleared, it would be.
    if (clearOnlyWithOffCallback && !_toggleisOff) return;
    _lastActiveToggle = nullptr;
    if (auto off = _toggleisOff) off(groupName);
}
