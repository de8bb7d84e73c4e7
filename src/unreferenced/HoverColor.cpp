/*
 * Copies colours and target image from the sibling FocusColor in awake, picks a first colour in
 * start, then recolours on Enter and Exit. styled_ records that a FocusColor was found; without it
 * the later steps do nothing beyond the base event handling.
 */
#include "unreferenced/HoverColor.h"

#include "platform/Templates.h"
#include "unreferenced/EditorComponents.h"
#include "unreferenced/FocusColor.h"

void HoverColor::Register() { platform::registerComponent<HoverColor>("HoverColor"); }

void HoverColor::awake() {
    auto* focus = getComponent<FocusColor>();
    if (!focus) return;
    platform::ui::Image* image = focus->FocusImage;
    if (!image) {
        platform::Node* owner = focus->IsParentChange ? node().parent() : &node();
        image = owner ? owner->getComponent<platform::ui::Image>() : nullptr;
    }
    _image = platform::Weak<platform::ui::Image>(image);
    NormalImageColor = focus->NormalColor;
    HoverImageColor = focus->HoverColor;
    // Set even when no image was found, so Enter and Exit still switch the marked children.
    styled_ = true;
}

void HoverColor::start() {
    platform::ui::Image* image = _image.get();
    if (!styled_ || !image) return;
    // PointerOverUi is true over any UI element, not just this one, so the image must also differ
    // from its normal colour to count as hovered. An image already in the normal colour stays as
    // it is.
    const bool hovered = EditorComponents::PointerOverUi() && !(image->color() == NormalImageColor);
    image->setColor(hovered ? HoverImageColor : NormalImageColor);
}

void HoverColor::onEvent(platform::ui::EventKind kind, platform::ui::EventData& data) {
    EventTrigger::onEvent(kind, data);
    if (!styled_ || (kind != platform::ui::EventKind::Enter && kind != platform::ui::EventKind::Exit)) return;
    const bool enter = kind == platform::ui::EventKind::Enter;
    if (platform::ui::Image* image = _image.get()) image->setColor(enter ? HoverImageColor : NormalImageColor);
    EditorComponents::SetMarkedChildrenActive(node(), enter);
}
