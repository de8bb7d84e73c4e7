#pragma once
#include "platform/Component.h"
#include "platform/Node.h"
#include "platform/ui/Text.h"  // before Dropdown.h, which needs it complete
#include "platform/ui/Dropdown.h"

// Sizes the list template of the dropdown on its element by the app's layout factors when it
// wakes, and resets the font size of the list's item label. With both factors at 1 the
// template keeps its sizes. Main thread only.
class DropDownHelper : public platform::Component {
public:
    platform::ui::Dropdown* dropDown = nullptr;
    float InitTempateHeight = 0;
    float InitTempateItemHeight = 0;
    // "Viewport/Content" of the list template.
    platform::Node* dropDownItemRectTransform = nullptr;

    void Init();

protected:
    void awake() override;
};

namespace AppTool {
// Below the element: every dropdown gets a DropDownHelper (unless it has one) and ScalerTexts on
// the labels inside it (AddScalerText); every other text label a ScalerText; other elements are
// searched in turn. Null does nothing.
void AddDropdownHelper(platform::Node* tf);
}  // namespace AppTool
