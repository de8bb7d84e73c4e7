#pragma once
#include "data/VeskCallBack.h"
#include "platform/ui/Text.h"  // before Dropdown.h, which needs it complete
#include "platform/ui/Dropdown.h"
#include "platform/ui/Geometry.h"

// The app's dropdown: its own normal and selected colours, and its own answer to a tap on the
// blocker behind the open list. That tap runs CancelFuction, then closes the list, except on
// the dropdown named "Dropdown9999", whose list stays open while the tap lies inside the list's
// rectangle (or no list is there). The scroll view's row descent stops at it as at any
// dropdown. Main thread only.
class VeskDropDown : public platform::ui::Dropdown {
public:
    static constexpr const char* KeepOpenName = "Dropdown9999";

    platform::ui::Color SelectColor{1, 0.5f, 0, 1};
    platform::ui::Color NormalColor{1, 0.5f, 0, 0};

    const VeskCallBack::CallBackFunction& CancelFuction() const { return cancelFuction_; }
    void CancelFuction(VeskCallBack::CallBackFunction f) { cancelFuction_ = std::move(f); }

    // What a tap on the blocker does (the pointer's position decides for "Dropdown9999").
    void BlockerTapped();

protected:
    void awake() override;

private:
    VeskCallBack::CallBackFunction cancelFuction_;
};
