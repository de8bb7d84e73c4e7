/*
 * Converts the strip's height to canvas units and touches the offsets only when the rounded-up
 * result changes.
 */
#include "widgets/BottomStripInset.h"

#include <cmath>

#include "platform/Node.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

float BottomStripInset::inset() const {
    auto* canvas = node().getComponentInParent<platform::ui::Canvas>();
    platform::ui::Canvas* root = canvas ? canvas->rootCanvas() : nullptr;
    const float scale = root ? root->scaleFactor() : 1;
    // At scale 2, 60 screen pixels are 30 units; a scale of zero or less counts as 1.
    return ScreenPixels / (scale > 0 ? scale : 1);
}

void BottomStripInset::awake() {
    auto& rt = node().rectTransform();
    ownMin_ = rt.offsetMin();
    ownMax_ = rt.offsetMax();
    update();
}

void BottomStripInset::update() {
    const float by = std::ceil(inset());
    if (by == applied_) return;
    applied_ = by;
    auto& rt = node().rectTransform();
    const bool fixedHeight = rt.anchorMin().y == rt.anchorMax().y;
    // Starts from the offsets saved in awake, so repeated changes do not add up.
    rt.setOffsetMin({rt.offsetMin().x, ownMin_.y + by});
    if (fixedHeight) rt.setOffsetMax({rt.offsetMax().x, ownMax_.y + by});
}
