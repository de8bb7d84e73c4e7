/*
 * Grows an element over its parent until it covers it at a fixed width to height ratio. Both
 * setters store their value and refit at once, and lateUpdate() refits each frame so that a
 * resized parent is followed. Each fit reads the parent's size afresh, so repeating it does not
 * add up.
 */
#include "platform/ui/AspectRatioFitter.h"

#include "platform/Node.h"
#include "platform/Templates.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTemplates.h"

namespace platform::ui {

void AspectRatioFitter::setAspectMode(AspectMode mode) {
    mode_ = mode;
    fit();
}

void AspectRatioFitter::setAspectRatio(float ratio) {
    ratio_ = ratio;
    fit();
}

// For a 100 x 200 parent, ratio 1 gives 200 x 200 and ratio 0.25 gives 100 x 400. A size or ratio
// of 0 or below returns the parent's size, which avoids a division by zero.
Vec2 AspectRatioFitter::envelopeSize(Vec2 parent, float ratio) {
    if (ratio <= 0 || parent.x <= 0 || parent.y <= 0) return parent;
    // The parent's own ratio decides which axis is cut: a wider element is as high as the
    // parent, a taller one as wide.
    if (parent.x / parent.y < ratio) return {parent.y * ratio, parent.y};
    return {parent.x, parent.x / ratio};
}

void AspectRatioFitter::fit() {
    if (mode_ != AspectMode::EnvelopeParent || ratio_ <= 0) return;
    Node* parent = node().parent();
    if (!parent) return;
    const Vec2 parentSize = parent->rectTransform().size();
    const Vec2 size = envelopeSize(parentSize, ratio_);
    RectTransform& rect = node().rectTransform();
    // With anchors on the parent's corners the size delta is the excess over the parent: 200 x 200
    // in 100 x 200 gives (100, 0).
    rect.setAnchors({0, 0}, {1, 1});
    rect.setAnchoredPosition({0, 0});
    rect.setSizeDelta({size.x - parentSize.x, size.y - parentSize.y});
}

void AspectRatioFitter::lateUpdate() { fit(); }

Component& AspectRatioFitter::cloneOnto(Node& target) const {
    // The fields are written directly, so no fit runs on a half-built copy.
    auto& c = target.addComponent<AspectRatioFitter>();
    c.mode_ = mode_;
    c.ratio_ = ratio_;
    return c;
}

void AspectRatioFitter::Register() {
    auto b = registerComponent<AspectRatioFitter>("AspectRatioFitter");
    b.property("AspectMode", [](AspectRatioFitter& c, const TemplateValue& v) {
        c.setAspectMode(readEnum<AspectMode>(v, {{"None", AspectMode::None}, {"EnvelopeParent", AspectMode::EnvelopeParent}}));
    });
    b.property("AspectRatio", [](AspectRatioFitter& c, const TemplateValue& v) {
        c.setAspectRatio(platform::detail::convert<float>(v));
    });
}

}  // namespace platform::ui
