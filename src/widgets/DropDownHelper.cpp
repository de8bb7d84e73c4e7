/*
 * Fits a dropdown's list template to the layout factors and spreads that behaviour over a subtree.
 * On waking, the template is measured once and its heights are stored; Init writes sizes computed
 * from those stored values, so running it again does not scale them a second time. Without a
 * dropdown or a template both stop early.
 */
#include "widgets/DropDownHelper.h"

#include "data/QorVar.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "widgets/ScalerText.h"

namespace {
void setHeight(platform::Node& n, float height) {
    auto& r = n.rectTransform();
    r.setSizeDelta({r.sizeDelta().x, height});
}
}  // namespace

void DropDownHelper::awake() {
    dropDown = getComponent<platform::ui::Dropdown>();
    platform::Node* list = dropDown ? dropDown->templateNode() : nullptr;
    if (!list) return;
    InitTempateHeight = list->rectTransform().height() * QorVar::GetFontScale();
    dropDownItemRectTransform = list->find("Viewport/Content");
    if (dropDownItemRectTransform)
        InitTempateItemHeight = dropDownItemRectTransform->rectTransform().height() * QorVar::GetFontScale();
    Init();
}

void DropDownHelper::Init() {
    platform::Node* list = dropDown ? dropDown->templateNode() : nullptr;
    if (!list) return;
    // A template 100 high with a font scale of 1.2 is stored as 120; a temp factor of 1.5 then
    // makes it 80.
    setHeight(*list, InitTempateHeight / QorVar::GetTempFactor());
    if (dropDownItemRectTransform) setHeight(*dropDownItemRectTransform, InitTempateItemHeight / QorVar::GetTempFactor());
    ScalerText* scaler = nullptr;
    if (platform::Node* label = list->find("Viewport/Content/Item/Item Label")) scaler = label->getComponent<ScalerText>();
    if (scaler) scaler->ResetDropDownText();
    dropDown->refreshShownValue();
    if (scaler) scaler->ResetDropDownText();
}

namespace AppTool {

void AddDropdownHelper(platform::Node* tf) {
    if (!tf) return;
    for (platform::Node* child : tf->children()) {
        if (child->getComponent<platform::ui::Dropdown>()) {
            if (child->childCount() > 0) AddScalerText(child);
            if (!child->getComponent<DropDownHelper>()) child->addComponent<DropDownHelper>();
        } else if (child->getComponent<platform::ui::Text>()) {
            if (!child->getComponent<ScalerText>()) child->addComponent<ScalerText>();
        } else if (child->childCount() > 0) {
            // Only elements that are neither a dropdown nor a text are descended into; this walk
            // stops at those two kinds.
            AddDropdownHelper(child);
        }
    }
}

}  // namespace AppTool
