/*
 * Shows FocusImage's hover sprite while the element is pressed and its normal sprite on release,
 * switching the marked children along with it. The sprites and the image are resolved once in
 * awake, and events before that or without a FocusImage only reach the base trigger.
 */
#include "unreferenced/MouseDownStyle.h"

#include "platform/Templates.h"
#include "unreferenced/EditorComponents.h"
#include "unreferenced/FocusImage.h"
#include "unreferenced/HoverStyle.h"

void MouseDownStyle::Register() { platform::registerComponent<MouseDownStyle>("MouseDownStyle"); }

void MouseDownStyle::awake() {
    auto* focus = getComponent<FocusImage>();
    if (!focus) return;
    platform::Node* owner = focus->IsParentChange ? node().parent() : &node();
    _image = platform::Weak<platform::ui::Image>(owner ? owner->getComponent<platform::ui::Image>() : nullptr);
    // IsReplace and HoverSpriteReplace play no part here, unlike in HoverStyle.
    HoverImage = focus->HoverSprite;
    NormalImage = focus->NormalSprite;
    styled_ = true;
}

void MouseDownStyle::onEvent(platform::ui::EventKind kind, platform::ui::EventData& data) {
    EventTrigger::onEvent(kind, data);
    if (!styled_ || (kind != platform::ui::EventKind::Down && kind != platform::ui::EventKind::Up)) return;
    const bool down = kind == platform::ui::EventKind::Down;
    EditorComponents::ShowPicture(_image.get(), down ? HoverImage : NormalImage);
    EditorComponents::SetMarkedChildrenActive(node(), down);
}
