#pragma once
#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/InputField.h"

// The app's input field: its own normal and selected colours. The scroll view's row descent
// stops at it as at any input field. A field without a target graphic keeps the colour of its
// own picture while it can be typed in, and takes the disabled state colour while it is locked
// (not interactable, or read only), so a locked field looks locked. Main thread only.
class VeskInputField : public platform::ui::InputField {
public:
    platform::ui::Color SelectColor{1, 0.5f, 0, 1};
    platform::ui::Color NormalColor{1, 0.5f, 0, 0};
    // A remembered earlier value, kept by whoever fills the field (the report editor keeps the
    // stored odometer and hours here); the field itself never reads it.
    std::string oldValue;

protected:
    void awake() override;
    void lateUpdate() override;

private:
    bool shownLocked_ = false;
};
