/*
 * Binds and colours the same tabs as the base strip, but a change paints all of them from its own
 * value, while binding paints each from its own state. Lookup, connection and reporting stay with
 * the base.
 */
#include "widgets/MyToggleGroup1.h"

#include "platform/MainThread.h"

using platform::ui::Toggle;

void MyToggleGroup1::BindEvents(VeskCallBack::CallBackByTwoString toggleisOn,
                                VeskCallBack::CallBackByOneString toggleisOff) {
    VI_ASSERT_MAIN_THREAD();
    _toggleisOn = std::move(toggleisOn);
    _toggleisOff = std::move(toggleisOff);
    if (!_toggleisOn && !_toggleisOff) return;
    for (Toggle* t : GetGroupToggles()) {
        if (!t) continue;
        if (auto* back = t->targetGraphic()) back->setColor(backgroundFor(t->isOn()));
        auto colors = t->colors();
        colors.normal = NormalColor;
        colors.highlighted = NormalColor;
        t->setColors(colors);
        colourLabel(*t, t->isOn());
        rebind(*t);
    }
}

void MyToggleGroup1::_toggleChanged(bool isOn) {
    for (Toggle* t : GetGroupToggles()) {
        if (auto* back = t->targetGraphic()) back->setColor(backgroundFor(isOn));
        colourLabel(*t, isOn);
    }
    // With true, switching the last tab off and on again without an off-callback stays unreported.
    report(isOn, true);
}
