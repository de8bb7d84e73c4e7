#pragma once
#include "platform/Component.h"
#include "platform/ui/Clone.h"
#include "platform/ui/Geometry.h"

namespace platform::ui {

// A surface the UI is drawn on. A root canvas (one with no canvas above it) covers the whole
// screen in screen-space overlay fashion: its rectangle is the screen divided by the scale
// factor of the canvas scaler on the same node. Canvases are drawn, and hit-tested, in sorting
// order (higher in front); a nested canvas that overrides sorting is drawn at its own order,
// which is how an open dropdown list comes in front of everything.
class Canvas : public Component, public Cloneable {
public:
    int sortingOrder() const { return sortingOrder_; }
    void setSortingOrder(int order) { sortingOrder_ = order; }
    bool overrideSorting() const { return overrideSorting_; }
    void setOverrideSorting(bool on) { overrideSorting_ = on; }

    bool isRootCanvas() const;
    // This canvas when it is a root, else the root canvas above it (null when detached).
    Canvas* rootCanvas();
    // Screen pixels per layout unit.
    float scaleFactor() const;
    // Pixels per unit a sprite is laid out at (images divide their sprites' by this).
    float referencePixelsPerUnit() const;

    Component& cloneOnto(Node& target) const override;

protected:
    void awake() override;
    void onDestroy() override;

private:
    int sortingOrder_ = 0;
    bool overrideSorting_ = false;
};

// How a root canvas maps the screen to layout units.
class CanvasScaler : public Component, public Cloneable {
public:
    enum class ScaleMode {
        ConstantPixelSize,    // scale factor as set
        ScaleWithScreenSize,  // the reference resolution fills the screen, blending width and height
    };
    ScaleMode scaleMode() const { return mode_; }
    void setScaleMode(ScaleMode mode) { mode_ = mode; layoutChanged(Node::LayoutChange::Whole); }
    float scaleFactorSetting() const { return scaleFactor_; }
    void setScaleFactor(float factor) {
        scaleFactor_ = factor > 0 ? factor : 1;
        layoutChanged(Node::LayoutChange::Whole);
    }
    Vec2 referenceResolution() const { return referenceResolution_; }
    void setReferenceResolution(Vec2 r) {
        referenceResolution_ = r;
        layoutChanged(Node::LayoutChange::Whole);
    }
    // 0 matches the width, 1 the height, between blends them (in log space).
    float matchWidthOrHeight() const { return match_; }
    void setMatchWidthOrHeight(float m) {
        match_ = std::clamp(m, 0.f, 1.f);
        layoutChanged(Node::LayoutChange::Whole);
    }
    float referencePixelsPerUnit() const { return referencePixelsPerUnit_; }
    void setReferencePixelsPerUnit(float ppu) {
        referencePixelsPerUnit_ = ppu > 0 ? ppu : 100;
        layoutChanged(Node::LayoutChange::Whole);
    }

    // The factor for the current screen.
    float scaleFactor() const;

    Component& cloneOnto(Node& target) const override;

protected:
    void onEnable() override { layoutChanged(Node::LayoutChange::Whole); }
    void onDisable() override { layoutChanged(Node::LayoutChange::Whole); }

private:
    ScaleMode mode_ = ScaleMode::ConstantPixelSize;
    float scaleFactor_ = 1;
    Vec2 referenceResolution_{1080, 1920};
    float match_ = 0;
    float referencePixelsPerUnit_ = 100;
};

// Clips what lies under it, for hit testing (and drawing): a child outside the mask's
// rectangle cannot be tapped, as a row scrolled out of its list.
class Mask : public Component, public Cloneable {
public:
    bool showMaskGraphic() const { return showGraphic_; }
    void setShowMaskGraphic(bool on) { showGraphic_ = on; }
    Component& cloneOnto(Node& target) const override;

private:
    bool showGraphic_ = true;
};

}  // namespace platform::ui
