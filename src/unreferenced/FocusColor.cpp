/*
 * Lets a scene set FocusColor's values by name: the two colours go through readColor, while the
 * flag and the image bind straight to their members. HoverColor reads them in its awake.
 */
#include "unreferenced/FocusColor.h"

#include "platform/Templates.h"
#include "platform/ui/UiTemplates.h"

void FocusColor::Register() {
    using platform::TemplateValue;
    platform::registerComponent<FocusColor>("FocusColor")
        .property("NormalColor", [](FocusColor& c, const TemplateValue& v) { c.NormalColor = platform::ui::readColor(v); })
        .property("HoverColor", [](FocusColor& c, const TemplateValue& v) { c.HoverColor = platform::ui::readColor(v); })
        .field("IsParentChange", &FocusColor::IsParentChange)
        .field("FocusImage", &FocusColor::FocusImage);
}
