/*
 * Lets a scene set FocusImage's values by name: the three sprites go through readSprite, the two
 * flags bind straight to their members. HoverStyle and MouseDownStyle copy the sprites in awake,
 * so later changes do not reach them.
 */
#include "unreferenced/FocusImage.h"

#include "platform/Templates.h"
#include "platform/ui/UiTemplates.h"

void FocusImage::Register() {
    using platform::TemplateValue;
    using platform::ui::readSprite;
    platform::registerComponent<FocusImage>("FocusImage")
        .property("NormalSprite", [](FocusImage& c, const TemplateValue& v) { c.NormalSprite = readSprite(v); })
        .property("HoverSprite", [](FocusImage& c, const TemplateValue& v) { c.HoverSprite = readSprite(v); })
        .property("HoverSpriteReplace", [](FocusImage& c, const TemplateValue& v) { c.HoverSpriteReplace = readSprite(v); })
        .field("IsParentChange", &FocusImage::IsParentChange)
        .field("IsReplace", &FocusImage::IsReplace);
}
