/*
 * Passes changed text to the base label and then runs the fitter's vertical pass, if there is a
 * fitter.
 */
#include "widgets/ContentSizeText.h"

void ContentSizeText::awake() {
    Text::awake();
    contentSizeFitter = getComponent<platform::ui::ContentSizeFitter>();
}

void ContentSizeText::setText(std::string value) {
    if (value == text()) return;
    Text::setText(std::move(value));
    if (contentSizeFitter) contentSizeFitter->setLayoutVertical();
}
