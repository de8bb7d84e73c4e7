#pragma once
#include <string>

#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"

// A text label whose element takes the height of its text in the same frame the text changes:
// a new text makes the content-size fitter on the element lay out vertically at once. Only a
// change through this type re-fits at once; the frame's layout phase fits the rest. Main
// thread only.
class ContentSizeText : public platform::ui::Text {
public:
    // The fitter on the same element, taken when it wakes.
    platform::ui::ContentSizeFitter* contentSizeFitter = nullptr;

    // The same text again does nothing.
    void setText(std::string value);

protected:
    void awake() override;
};
