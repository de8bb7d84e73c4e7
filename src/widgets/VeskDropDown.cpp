/*
 * Sets the dropdown's colours and replaces its answer to a tap on the blocker. awake() installs
 * both before the base class wakes, and BlockerTapped() then decides whether the list closes.
 */
#include "widgets/VeskDropDown.h"

#include "platform/ui/Input.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

void VeskDropDown::awake() {
    auto colors = this->colors();
    colors.normal = NormalColor;
    colors.highlighted = SelectColor;
    colors.pressed = SelectColor;
    colors.selected = SelectColor;
    setColors(colors);
    if (auto* graphic = targetGraphic()) graphic->setColor(SelectColor);
    setBlockerTapHandler([this] { BlockerTapped(); });
    Dropdown::awake();
}

void VeskDropDown::BlockerTapped() {
    // A copy: the function may replace itself.
    if (auto cancel = cancelFuction_) cancel();
    // The cancel function has already run by now, even if the list stays open. The list is looked
    // up after it, so one that the function removed is simply not found.
    if (node().name() == KeepOpenName) {
        platform::Node* open = node().findChild("Dropdown List");
        if (!open) return;
        if (open->rectTransform().containsScreenPoint(platform::ui::input().pointerPosition())) return;
    }
    hide();
}
