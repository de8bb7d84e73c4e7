/*
 * Keeps a tooltip panel sized to its text and placed beside its element. awake puts the text in
 * and lays the panel out once; update repeats the layout, so the panel follows later changes of
 * the text's rectangle or of the chosen side. Placement comes from a table indexed by the enum's
 * numeric value, so the rows must stay in the enum's order.
 */
#include "unreferenced/TextPanel.h"

#include "platform/Templates.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTemplates.h"

namespace {

// anchor is a point of the element and pivot the point of the panel laid on it, both as fractions.
// RightCenter puts the panel's left edge (pivot x 0) on the element's right edge (anchor x 1).
struct Placement {
    platform::Vec2 anchor;
    platform::Vec2 pivot;
};

// By HoverTextPosition: beside the element on that side, the panel's near corner or edge at
// the element's.
const Placement kPlacements[] = {
    {{1, 1}, {1, 0}},        // LeftTop
    {{0.5f, 1}, {0.5f, 0}},  // CenterTop
    {{0, 1}, {0, 0}},        // RightTop
    {{1, 0.5f}, {0, 0.5f}},  // RightCenter
    {{1, 0}, {0, 1}},        // RightBottom
    {{0.5f, 0}, {0.5f, 1}},  // CenterBottom
    {{0, 0}, {1, 1}},        // LeftBottom
    {{0, 0.5f}, {1, 0.5f}},  // LeftCenter
};

}  // namespace

void TextPanel::Register() {
    using platform::TemplateValue;
    using P = VarnuEnum::HoverTextPosition;
    platform::registerComponent<TextPanel>("TextPanel")
        .field("HoverText", &TextPanel::HoverText)
        .field("HoverFactor", &TextPanel::HoverFactor)
        .field("HoverPanelRect", &TextPanel::HoverPanelRect)
        .property("HoverTextPosition",
                  [](TextPanel& c, const TemplateValue& v) {
                      c.HoverTextPosition = platform::ui::readEnum<P>(
                          v, {{"LeftTop", P::LeftTop}, {"CenterTop", P::CenterTop}, {"RightTop", P::RightTop},
                              {"RightCenter", P::RightCenter}, {"RightBottom", P::RightBottom},
                              {"CenterBottom", P::CenterBottom}, {"LeftBottom", P::LeftBottom},
                              {"LeftCenter", P::LeftCenter}});
                  })
        .field("Text", &TextPanel::Text);
}

void TextPanel::awake() {
    // Text is handed over only here; changing it later does not alter what is shown.
    if (HoverText) HoverText->setText(Text);
    layout();
}

void TextPanel::update() { layout(); }

void TextPanel::layout() {
    if (!HoverText || !HoverPanelRect) return;
    const platform::Vec2 size = HoverText->node().rectTransform().size();
    // With HoverFactor 1.1, a text of 200 by 40 gives a panel of 220 by 44.
    HoverPanelRect->rectTransform().setSizeDelta({size.x * HoverFactor, size.y * HoverFactor});
    ResetStyle();
    // Comes last so that the rebuild sees both the new size and the new placement.
    platform::ui::rebuildLayoutNow(*HoverPanelRect);
}

void TextPanel::ResetStyle() {
    if (!HoverPanelRect) return;
    const int index = static_cast<int>(HoverTextPosition);
    if (index < 0 || index >= static_cast<int>(std::size(kPlacements))) return;
    platform::RectTransform& r = HoverPanelRect->rectTransform();
    r.setAnchors(kPlacements[index].anchor, kPlacements[index].anchor);
    r.setPivot(kPlacements[index].pivot);
    r.setAnchoredPosition({0, 0});
}
