// Canvases and their scalers: which canvas is a root, and how many screen pixels one layout unit
// takes for the current screen.
#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/Application.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace platform::ui {

void Canvas::awake() {
    UiSystem::of(node().engine());
    node().rectTransform().canvas_ = this;
    layoutChanged(Node::LayoutChange::Whole);
}

void Canvas::onDestroy() {
    // The pointer is cleared only while it still names this canvas, so another canvas registered
    // on the same rectangle is kept.
    if (node().rectTransform().canvas_ == this) node().rectTransform().canvas_ = nullptr;
    layoutChanged(Node::LayoutChange::Whole);
}

// Looks at ancestors only, and a disabled canvas above still makes this one nested.
bool Canvas::isRootCanvas() const {
    for (const Node* n = node().parent(); n; n = n->parent())
        if (n->getComponent<Canvas>()) return false;
    return true;
}

// The climb goes on past the first canvas found, so the topmost one wins; with none above, the
// result is this canvas.
Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    for (Node* n = node().parent(); n; n = n->parent())
        if (Canvas* c = n->getComponent<Canvas>()) root = c;
    return root;
}

// Only a scaler on the root's node counts, so one on a nested canvas has no effect. A missing or
// disabled scaler gives 1. The cast is there because rootCanvas() is not const; nothing is changed
// through it.
float Canvas::scaleFactor() const {
    const Canvas* root = const_cast<Canvas*>(this)->rootCanvas();
    const auto* scaler = root->node().getComponent<CanvasScaler>();
    return scaler && scaler->enabled() ? scaler->scaleFactor() : 1.f;
}

float Canvas::referencePixelsPerUnit() const {
    const Canvas* root = const_cast<Canvas*>(this)->rootCanvas();
    const auto* scaler = root->node().getComponent<CanvasScaler>();
    return scaler ? scaler->referencePixelsPerUnit() : 100.f;
}

Component& Canvas::cloneOnto(Node& target) const {
    auto& c = target.addComponent<Canvas>();
    c.sortingOrder_ = sortingOrder_;
    c.overrideSorting_ = overrideSorting_;
    return c;
}

float CanvasScaler::scaleFactor() const {
    if (mode_ == ScaleMode::ConstantPixelSize) return scaleFactor_;
    const float w = static_cast<float>(screen().width()), h = static_cast<float>(screen().height());
    // A zero size would send the logarithms below to infinity, so such input falls back to 1.
    if (w <= 0 || h <= 0 || referenceResolution_.x <= 0 || referenceResolution_.y <= 0) return 1;
    const float logW = std::log2(w / referenceResolution_.x);
    const float logH = std::log2(h / referenceResolution_.y);
    // Blending logarithms makes doubling and halving cancel out. With a 1080 x 1920 reference and
    // a 2160 x 1920 screen, logW is 1 and logH is 0: match 0 gives 2, match 1 gives 1 and match
    // 0.5 gives about 1.41.
    return std::exp2(logW + (logH - logW) * match_);
}

Component& CanvasScaler::cloneOnto(Node& target) const {
    auto& c = target.addComponent<CanvasScaler>();
    // The values come from a scaler whose setters have already bounded them, so they are copied as
    // they are.
    c.mode_ = mode_;
    c.scaleFactor_ = scaleFactor_;
    c.referenceResolution_ = referenceResolution_;
    c.match_ = match_;
    c.referencePixelsPerUnit_ = referencePixelsPerUnit_;
    return c;
}

Component& Mask::cloneOnto(Node& target) const {
    auto& c = target.addComponent<Mask>();
    c.showGraphic_ = showGraphic_;
    return c;
}

}  // namespace platform::ui
