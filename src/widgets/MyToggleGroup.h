#pragma once
#include <string>
#include <utility>
#include <vector>

#include "data/VeskCallBack.h"
#include "platform/Object.h"
#include "platform/Signal.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Toggle.h"

// The app's tab strip: a toggle group whose tabs (toggles with a text child "Label") are
// coloured by state and whose changes reach the owning panel as (group name, tab name) once per
// switch, or (group name) once when no tab is left on. The tabs are found below the group's
// element (see GetGroupToggles), not only among the group's live members. Main thread only.
class MyToggleGroup : public platform::ui::ToggleGroup {
public:
    using Color = platform::ui::Color;

    VeskCallBack::CallBackByTwoString _toggleisOn;
    VeskCallBack::CallBackByOneString _toggleisOff;
    Color NormalColor;
    Color HighlightedColor;
    Color NormalTextColor;
    Color HighlightedTextColor;
    // Binds again, with the callbacks already stored, when the group starts.
    bool AutoBindEvents = true;
    // The tab last reported as on; null after an all-off report.
    platform::Weak<platform::ui::Toggle> _lastActiveToggle;

    // Stores both callbacks. Unless both are null it then colours every tab, takes the tab that
    // is on as the last active one (without reporting it) and binds the change handler to each
    // tab, once however often it is called. Two nulls detach the callbacks only: the tabs keep
    // their handler, colours and last active tab as they are.
    virtual void BindEvents(VeskCallBack::CallBackByTwoString toggleisOn, VeskCallBack::CallBackByOneString toggleisOff);
    // The group's tabs in child order: per direct child of the group's element, the child's
    // own toggle when it belongs to this group, else the first of the group's toggles found
    // breadth-first below the child; a child without one adds nothing.
    std::vector<platform::ui::Toggle*> GetGroupToggles() const;
    // Breadth-first below the element(s): the first toggle of this group, level by level.
    platform::ui::Toggle* _getSubToggle(const platform::Node& parent) const;
    platform::ui::Toggle* _getSubToggle(const std::vector<platform::Node*>& parents) const;

    platform::ui::Toggle* lastActiveToggle() const { return _lastActiveToggle.get(); }
    // How often this group's change handler is bound to the tab (never more than once).
    int handlerCount(const platform::ui::Toggle& toggle) const;

protected:
    void start() override;
    // Runs for every value change of a bound tab.
    virtual void _toggleChanged(bool isOn);

    bool belongs(const platform::ui::Toggle* toggle) const { return toggle && toggle->group() == this; }
    // The "Label" text below the tab, coloured by the state given.
    void colourLabel(platform::ui::Toggle& toggle, bool on) const;
    // Removes the handler from the tab when bound, then binds it once.
    void rebind(platform::ui::Toggle& toggle);
    // Step 2 and 3 of a change: report the new tab, or the all-off state.
    void report(bool isOn, bool clearOnlyWithOffCallback);

private:
    std::vector<std::pair<platform::Weak<platform::ui::Toggle>, platform::ScopedConnection>> handlers_;
};
