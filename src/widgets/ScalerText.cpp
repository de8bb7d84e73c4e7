/*
 * Derives a label's displayed font size from InitFontSize, which init() multiplies once by the
 * font scale, and divides it by the layout factor whenever the size is shown.
 */
#include "widgets/ScalerText.h"

#include "data/QorVar.h"

void ScalerText::takeOwnLabel() {
    text = getComponent<platform::ui::Text>();
    if (text) InitFontSize = text->fontSize();
}

void ScalerText::showSize() {
    // The result is cut to a whole number: 30 with a factor of 1.5 shows as 20, and 31 does too.
    if (text) text->setFontSize(static_cast<int>(InitFontSize / QorVar::GetTempFactor()));
}

void ScalerText::init() {
    if (initialised_) return;
    // InitFontSize is scaled in place, so a second pass would apply the font scale twice.
    initialised_ = true;
    if (!text) takeOwnLabel();
    InitFontSize = static_cast<int>(InitFontSize * QorVar::GetFontScale());
    showSize();
}

void ScalerText::awake() { init(); }

void ScalerText::ResetDropDownText() {
    // Waking comes first so that the division below takes back a scaling that has really been
    // applied.
    init();
    InitFontSize = static_cast<int>(InitFontSize / QorVar::GetFontScale());
    showSize();
}

void ScalerText::ResetFontSize() {
    if (!text) takeOwnLabel();
    showSize();
}

namespace AppTool {

void AddScalerText(platform::Node* tf) {
    if (!tf) return;
    for (platform::Node* child : tf->children()) {
        if (child->getComponent<platform::ui::Text>()) {
            if (!child->getComponent<ScalerText>()) child->addComponent<ScalerText>();
        } else if (child->childCount() > 0) {
            // Only children without a label are searched, so labels nested under another label are
            // not reached.
            AddScalerText(child);
        }
    }
}

}  // namespace AppTool
