#pragma once
#include "widgets/MyToggleGroup.h"

// A variant of the tab strip that colours its tabs from each change's value alone and can hide
// the background of the tab that is on. Its tabs, callbacks and start rule are those of
// MyToggleGroup; binding records no active tab and leaves the check graphics alone, and an
// all-off state forgets the last tab only while an off-callback is set. Main thread only.
class MyToggleGroup1 : public MyToggleGroup {
public:
    // The background of a tab that is on becomes fully transparent.
    bool HideBacground = false;

    void BindEvents(VeskCallBack::CallBackByTwoString toggleisOn, VeskCallBack::CallBackByOneString toggleisOff) override;

protected:
    void _toggleChanged(bool isOn) override;

private:
    Color backgroundFor(bool on) const { return on && HideBacground ? Color::clear() : NormalColor; }
};
