#pragma once
#include "platform/Component.h"
#include "platform/Node.h"
#include "platform/ui/Text.h"

// Scales a text label's font size by the app's font and layout factors when it wakes. The
// dropdown helper calls ResetDropDownText() on the labels of a dropdown's list. Main thread only.
class ScalerText : public platform::Component {
public:
    // The label; the own one when the template sets none (its font size is then the initial size).
    platform::ui::Text* text = nullptr;
    int InitFontSize = 0;

    void ResetDropDownText();
    void ResetFontSize();

protected:
    void awake() override;

private:
    // The step of waking, once: a label inside a list template that was never active is reset
    // before it wakes, and must not be given a size of 0.
    void init();
    void takeOwnLabel();
    void showSize();
    bool initialised_ = false;
};

namespace AppTool {
// Gives every text label below the element a ScalerText: a direct child with a label gets one
// (unless it has one); a child without a label is searched in turn. Null does nothing.
void AddScalerText(platform::Node* tf);
}  // namespace AppTool
