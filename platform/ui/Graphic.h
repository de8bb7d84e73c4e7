#pragma once
#include <memory>

#include "platform/Component.h"
#include "platform/ui/Clone.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/LayoutSource.h"
#include "platform/ui/Texture.h"

namespace platform {
class RectTransform;
}

namespace platform::ui {

// Something drawn in its node's rectangle: a colour (with alpha) and whether it takes hits. A
// graphic that takes hits blocks what lies under it even when it is fully transparent.
class Graphic : public Component, public Cloneable {
public:
    Color color() const { return color_; }
    void setColor(Color c) { color_ = c; }
    // Keeps red, green and blue.
    void setAlpha(float a) { color_.a = a; }
    bool raycastTarget() const { return raycastTarget_; }
    void setRaycastTarget(bool on) { raycastTarget_ = on; }
    // The state colour a selectable lays over it (normal, highlighted, pressed ...); the
    // renderer multiplies it with the colour. It does not change color().
    Color tint() const { return tint_; }
    void setTint(Color c) { tint_ = c; }
    // A widget's own fade of a part of it (a toggle hides its check mark this way), from 0 to
    // 1; the renderer multiplies it into the alpha. It does not change color().
    float fade() const { return fade_; }
    void setFade(float f) { fade_ = f; }

    RectTransform& rectTransform() const;
    // Whether a screen point lies on this graphic.
    virtual bool hitTest(Vec2 screenPoint) const;

protected:
    void copyGraphic(const Graphic& from) {
        color_ = from.color_;
        raycastTarget_ = from.raycastTarget_;
    }

private:
    Color color_{};
    bool raycastTarget_ = true;
    Color tint_{};
    float fade_ = 1;
};

// A sprite (or a plain colour without one).
class Image : public Graphic, public LayoutSource {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void setSprite(std::shared_ptr<Sprite> s) {
        sprite_ = std::move(s);
        layoutChanged();
    }
    // Shown instead of the sprite while set.
    const std::shared_ptr<Sprite>& overrideSprite() const { return override_; }
    void setOverrideSprite(std::shared_ptr<Sprite> s) {
        override_ = std::move(s);
        layoutChanged();
    }
    const std::shared_ptr<Sprite>& activeSprite() const { return override_ ? override_ : sprite_; }

    Type type() const { return type_; }
    void setType(Type t) { type_ = t; }
    bool preserveAspect() const { return preserveAspect_; }
    void setPreserveAspect(bool on) { preserveAspect_ = on; }
    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float f) { fillAmount_ = std::clamp(f, 0.f, 1.f); }
    FillMethod fillMethod() const { return fillMethod_; }
    void setFillMethod(FillMethod m) { fillMethod_ = m; }
    int fillOrigin() const { return fillOrigin_; }
    void setFillOrigin(int o) { fillOrigin_ = o; }
    bool fillClockwise() const { return fillClockwise_; }
    void setFillClockwise(bool on) { fillClockwise_ = on; }

    // Sprite pixels per layout unit: the sprite's own over the canvas's reference.
    float pixelsPerUnit() const;
    // Sizes the rectangle to the sprite at that density.
    void setNativeSize();

    float minSize(int) const override { return 0; }
    float preferredSize(int axis) const override;
    float flexibleSize(int) const override { return -1; }

    Component& cloneOnto(Node& target) const override;
    const LayoutSource* asLayoutSource() const override { return this; }

private:
    std::shared_ptr<Sprite> sprite_;
    std::shared_ptr<Sprite> override_;
    Type type_ = Type::Simple;
    bool preserveAspect_ = false;
    float fillAmount_ = 1;
    FillMethod fillMethod_ = FillMethod::Horizontal;
    int fillOrigin_ = 0;
    bool fillClockwise_ = true;
};

// A texture shown as it is (a live camera picture, a drawing pad).
class RawImage : public Graphic {
public:
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    void setTexture(std::shared_ptr<Texture> t) { texture_ = std::move(t); }
    // The part of the texture shown, in fractions of it.
    Rect uvRect() const { return uv_; }
    void setUvRect(Rect r) { uv_ = r; }
    void setNativeSize();

    Component& cloneOnto(Node& target) const override;

private:
    std::shared_ptr<Texture> texture_;
    Rect uv_{0, 0, 1, 1};
};

}  // namespace platform::ui
