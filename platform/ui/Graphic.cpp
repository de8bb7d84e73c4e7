// Images and raw images: the hit test, the native size, and what an image asks of a layout.
#include "platform/ui/Graphic.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace platform::ui {

// Turns sprite and texture pixels into layout sizes. An image divides by its density relative to
// the canvas, both for its preferred size and its native size, while a raw image uses its texture
// pixels directly.
RectTransform& Graphic::rectTransform() const { return node().rectTransform(); }

bool Graphic::hitTest(Vec2 screenPoint) const { return rectTransform().containsScreenPoint(screenPoint); }

float Image::pixelsPerUnit() const {
    const auto& s = activeSprite();
    float reference = 100;
    if (Canvas* c = node().getComponentInParent<Canvas>()) reference = c->referencePixelsPerUnit();
    const float own = s ? s->pixelsPerUnit : 100;
    // A sprite of 200 pixels per unit on a canvas with reference 100 gives 2, so 64 pixels take 32
    // layout units.
    return own / reference;
}

float Image::preferredSize(int axis) const {
    const auto& s = activeSprite();
    if (!s) return 0;
    return at(s->rect.size(), axis) / pixelsPerUnit();
}

void Image::setNativeSize() {
    const auto& s = activeSprite();
    if (!s) return;
    const float ppu = pixelsPerUnit();
    RectTransform& r = rectTransform();
    // With both anchors at one point, the size delta is the whole size.
    r.setAnchorMax(r.anchorMin());
    r.setSizeDelta({s->rect.width / ppu, s->rect.height / ppu});
}

Component& Image::cloneOnto(Node& target) const {
    auto& c = target.addComponent<Image>();
    // Brings colour and raycast target; tint and fade start at their defaults.
    c.copyGraphic(*this);
    c.sprite_ = sprite_;
    c.override_ = override_;
    c.type_ = type_;
    c.preserveAspect_ = preserveAspect_;
    c.fillAmount_ = fillAmount_;
    c.fillMethod_ = fillMethod_;
    c.fillOrigin_ = fillOrigin_;
    c.fillClockwise_ = fillClockwise_;
    return c;
}

void RawImage::setNativeSize() {
    if (!texture_) return;
    RectTransform& r = rectTransform();
    r.setAnchorMax(r.anchorMin());
    // A 256-pixel-wide texture showing half its width becomes 128 wide.
    r.setSizeDelta({texture_->width() * uv_.width, texture_->height() * uv_.height});
}

Component& RawImage::cloneOnto(Node& target) const {
    auto& c = target.addComponent<RawImage>();
    c.copyGraphic(*this);
    c.texture_ = texture_;
    c.uv_ = uv_;
    return c;
}

}  // namespace platform::ui
