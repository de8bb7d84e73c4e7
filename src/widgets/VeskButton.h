#pragma once
#include "platform/Node.h"
#include "platform/ui/Selectable.h"

// A button that shows a mask over itself while it cannot be pressed: the mask is active
// exactly while the button is not both interactable and enabled. Main thread only.
class VeskButton : public platform::ui::Button {
public:
    platform::Node* Mask = nullptr;

protected:
    void onEnable() override;
    void update() override;
    void onDisable() override;

private:
    void showMask();
};
