#include "widgets/VeskInputField.h"

void VeskInputField::awake() {
    auto colors = this->colors();
    colors.normal = NormalColor;
    colors.highlighted = SelectColor;
    colors.pressed = SelectColor;
    colors.selected = SelectColor;
    setColors(colors);
    InputField::awake();
}
