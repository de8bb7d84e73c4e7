#include "widgets/VeskButton.h"

void VeskButton::showMask() {
    if (Mask && Mask->alive()) Mask->setActive(!(interactable() && enabled()));
}

void VeskButton::onEnable() {
    Button::onEnable();
    showMask();
}

void VeskButton::update() { showMask(); }

void VeskButton::onDisable() {
    Button::onDisable();
    // A disabled component gets no frames; the mask is put up as it goes. A button that goes
    // with its element leaves the mask alone.
    if (!enabled() && node().activeInHierarchy()) showMask();
}
