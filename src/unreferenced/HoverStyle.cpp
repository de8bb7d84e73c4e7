/*
 * Swaps an image's sprite on Enter and Exit, using pictures copied from the sibling FocusImage in
 * awake. ShowPicture is also used by MouseDownStyle, and its null check covers both a missing
 * image and a weak reference that has expired.
 */
#include "unreferenced/HoverStyle.h"

#include "platform/Templates.h"
#include "unreferenced/EditorComponents.h"
#include "unreferenced/FocusImage.h"

namespace EditorComponents {
void ShowPicture(platform::ui::Image* image, std::shared_ptr<platform::ui::Sprite> picture) {
    if (!image) return;
    image->setSprite(std::move(picture));
    image->setPreserveAspect(true);
}
}  // namespace EditorComponents

void HoverStyle::Register() { platform::registerComponent<HoverStyle>("HoverStyle"); }

void HoverStyle::awake() {
    auto* focus = getComponent<FocusImage>();
    if (!focus) return;
    // A root node with IsParentChange has no parent, so owner can be null and _image then stays
    // empty.
    platform::Node* owner = focus->IsParentChange ? node().parent() : &node();
    _image = platform::Weak<platform::ui::Image>(owner ? owner->getComponent<platform::ui::Image>() : nullptr);
    // The replacement needs both the flag and a sprite; with IsReplace set but no replacement,
    // HoverSprite is used.
    HoverImage = focus->IsReplace && focus->HoverSpriteReplace ? focus->HoverSpriteReplace : focus->HoverSprite;
    NormalImage = focus->NormalSprite;
    styled_ = true;
}

void HoverStyle::onEvent(platform::ui::EventKind kind, platform::ui::EventData& data) {
    EventTrigger::onEvent(kind, data);
    if (!styled_) return;
    if (kind == platform::ui::EventKind::Enter) {
        EditorComponents::ShowPicture(_image.get(), HoverImage);
    } else if (kind == platform::ui::EventKind::Exit) {
        EditorComponents::ShowPicture(_image.get(), NormalImage);
        // Enter leaves the marked children alone; only Exit touches them.
        EditorComponents::SetMarkedChildrenActive(node(), false);
    }
}
