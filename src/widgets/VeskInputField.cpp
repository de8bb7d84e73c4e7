/*
 * Puts the field's own two colours into the inherited state colours on waking, then tints its own
 * picture whenever the locked state flips.
 */
#include "widgets/VeskInputField.h"

#include "platform/Node.h"
#include "platform/ui/Graphic.h"

void VeskInputField::awake() {
    auto colors = this->colors();
    colors.normal = NormalColor;
    colors.highlighted = SelectColor;
    colors.pressed = SelectColor;
    colors.selected = SelectColor;
    setColors(colors);
    InputField::awake();
}

void VeskInputField::lateUpdate() {
    // A target graphic takes the state colours from the selectable itself.
    if (targetGraphic()) return;
    const bool locked = !interactable() || readOnly();
    // shownLocked_ starts false, so a field that is unlocked from the start is not tinted and
    // keeps the colour its picture came with.
    if (locked == shownLocked_) return;
    shownLocked_ = locked;
    if (auto* picture = node().getComponent<platform::ui::Graphic>())
        picture->setTint(locked ? colors().disabled : platform::ui::Color{1, 1, 1, 1});
}
