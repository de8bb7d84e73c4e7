#pragma once
#include <array>

#include "platform/Node.h"
#include "platform/ui/Geometry.h"

namespace platform {

namespace ui {
class Canvas;
}

// The rectangle of a node. Every node has one (Node::rectTransform()); the anchored position
// that Node::anchoredPosition() reads lives here.
//
// The anchors are fractions of the parent's rectangle (0,0 its lower-left corner, 1,1 its
// upper-right); the pivot is a fraction of this rectangle. The rectangle's size is the span of
// the anchors in the parent plus sizeDelta; its pivot sits at the anchor reference point (the
// anchors interpolated by the pivot) plus anchoredPosition. Rotation (degrees, about the
// screen axis) and the node's local scale apply about the pivot.
//
// Screen space is in pixels with the origin at the bottom-left corner, y up. A root canvas
// (ui::Canvas) covers the screen whatever its own values say; a node with no parent and no
// canvas lies in the screen itself.
class RectTransform {
public:
    explicit RectTransform(Node& node) : node_(&node) {}
    RectTransform(const RectTransform&) = delete;
    RectTransform& operator=(const RectTransform&) = delete;

    Node& node() const { return *node_; }

    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 anchoredPosition() const { return anchoredPosition_; }
    Vec2 sizeDelta() const { return sizeDelta_; }
    float rotation() const { return rotation_; }
    // Each setter tells layout when the value changes (Node::markLayoutChanged).
    void setAnchorMin(Vec2 v) { setSizing(anchorMin_, v); }
    void setAnchorMax(Vec2 v) { setSizing(anchorMax_, v); }
    void setAnchors(Vec2 min, Vec2 max) {
        setSizing(anchorMin_, min);
        setSizing(anchorMax_, max);
    }
    void setPivot(Vec2 v) { setPlacing(pivot_, v); }
    void setAnchoredPosition(Vec2 v) { setPlacing(anchoredPosition_, v); }
    void setSizeDelta(Vec2 v) { setSizing(sizeDelta_, v); }
    void setRotation(float degrees) { rotation_ = degrees; }

    // The lower-left and upper-right corners relative to the anchor corners, in the parent's
    // units. Setting one moves that edge only.
    Vec2 offsetMin() const;
    Vec2 offsetMax() const;
    void setOffsetMin(Vec2 v);
    void setOffsetMax(Vec2 v);

    // The rectangle in its own space: the origin is the pivot, x/y the lower-left corner.
    ui::Rect rect() const;
    float width() const { return rect().width; }
    float height() const { return rect().height; }
    Vec2 size() const { return rect().size(); }
    // Sets the size on one axis (0 = x, 1 = y) keeping the anchors: sizeDelta absorbs the
    // difference to the anchors' span.
    void setSizeWithCurrentAnchors(int axis, float size);
    void setSize(Vec2 size) {
        setSizeWithCurrentAnchors(0, size.x);
        setSizeWithCurrentAnchors(1, size.y);
    }
    enum class Edge { Left, Right, Top, Bottom };
    // Anchors the node to one edge of its parent, `inset` units in from it, `size` long.
    void setInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // Own space (origin at the pivot) to screen pixels, with every scale and rotation on the
    // way, the canvas scale factor included.
    Affine2 localToScreen() const;
    // A screen point in own space; false when the node is collapsed (a zero scale on the way).
    bool screenToLocal(Vec2 screen, Vec2& local) const;
    // The corners on the screen: lower-left, upper-left, upper-right, lower-right.
    std::array<Vec2, 4> screenCorners() const;
    // The smallest screen rectangle around the corners.
    ui::Rect screenRect() const;
    bool containsScreenPoint(Vec2 screen) const;
    // The accumulated scale on the way to the screen (the canvas scale factor included).
    Vec2 lossyScale() const;

    // The root canvas that drives this rectangle, set by the canvas itself.
    ui::Canvas* drivingCanvas() const;

private:
    friend class ui::Canvas;
    // A value that sizes the rectangle (and so what lies in it), or one that only places it.
    void setSizing(Vec2& field, Vec2 v) {
        if (field == v) return;
        field = v;
        node_->markLayoutChanged(Node::LayoutChange::Sized);
    }
    void setPlacing(Vec2& field, Vec2 v) {
        if (field == v) return;
        field = v;
        node_->markLayoutChanged();
    }
    ui::Rect parentRect() const;
    Affine2 parentToScreen() const;

    Node* node_;
    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchoredPosition_{};
    Vec2 sizeDelta_{100, 100};
    float rotation_ = 0;
    ui::Canvas* canvas_ = nullptr;
};

}  // namespace platform
