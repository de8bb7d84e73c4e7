// Rectangle geometry: from anchors, pivot and size to the parent's space and to screen pixels, and
// back again for hit tests.
#include "platform/ui/RectTransform.h"

#include "platform/Application.h"
#include "platform/ui/Canvas.h"

namespace platform {

// The pivot splits sizeDelta between the two corners: on one axis, position 10, delta 100 and
// pivot 0.25 give offsets -15 and 85.
Vec2 RectTransform::offsetMin() const { return anchoredPosition_ - scaled(sizeDelta_, pivot_); }

Vec2 RectTransform::offsetMax() const { return anchoredPosition_ + scaled(sizeDelta_, Vec2{1 - pivot_.x, 1 - pivot_.y}); }

// Keeps offsetMax fixed by taking the shift out of the size and moving the pivot by its share.
// From position 10, delta 100, pivot 0.25, setting -15 to 5 shifts by 20: delta 80, position 25,
// and the far offset is still 85.
void RectTransform::setOffsetMin(Vec2 v) {
    const Vec2 offset = v - offsetMin();
    setSizing(sizeDelta_, sizeDelta_ - offset);
    setPlacing(anchoredPosition_, anchoredPosition_ + scaled(offset, Vec2{1 - pivot_.x, 1 - pivot_.y}));
}

void RectTransform::setOffsetMax(Vec2 v) {
    const Vec2 offset = v - offsetMax();
    setSizing(sizeDelta_, sizeDelta_ + offset);
    setPlacing(anchoredPosition_, anchoredPosition_ + scaled(offset, pivot_));
}

// Only the topmost living canvas drives its rectangle; one nested under another gets null here and
// is placed by its anchors like an ordinary node.
ui::Canvas* RectTransform::drivingCanvas() const {
    if (!canvas_ || !canvas_->alive()) return nullptr;
    for (const Node* n = node_->parent(); n; n = n->parent()) {
        const ui::Canvas* above = n->rectTransform().canvas_;
        if (above && above->alive()) return nullptr;
    }
    return canvas_;
}

ui::Rect RectTransform::parentRect() const {
    if (const Node* p = node_->parent()) return p->rectTransform().rect();
    return {0, 0, static_cast<float>(screen().width()), static_cast<float>(screen().height())};
}

Affine2 RectTransform::parentToScreen() const {
    if (const Node* p = node_->parent()) return p->rectTransform().localToScreen();
    return {};
}

// Computed anew through the parents on each call. A driven rectangle ignores its own anchors,
// pivot and sizeDelta and is centred on zero: 1920 pixels at scale factor 2 give width 960
// starting at x -480.
ui::Rect RectTransform::rect() const {
    if (const ui::Canvas* c = drivingCanvas()) {
        const float s = c->scaleFactor();
        const Vec2 size{screen().width() / s, screen().height() / s};
        return {-size.x / 2, -size.y / 2, size.x, size.y};
    }
    const ui::Rect parent = parentRect();
    const Vec2 size = scaled(parent.size(), anchorMax_ - anchorMin_) + sizeDelta_;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

void RectTransform::setSizeWithCurrentAnchors(int axis, float size) {
    const ui::Rect parent = parentRect();
    Vec2 delta = sizeDelta_;
    // Inverts the size formula of rect(): in a parent 400 wide with anchors 0.25 and 0.75 the span
    // is 200, so a size of 250 needs a delta of 50.
    at(delta, axis) = size - at(parent.size(), axis) * (at(anchorMax_, axis) - at(anchorMin_, axis));
    setSizing(sizeDelta_, delta);
}

void RectTransform::setInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    const bool farEdge = edge == Edge::Top || edge == Edge::Right;
    const float anchor = farEdge ? 1.f : 0.f;
    // Works on copies and changes one component of each, so the other axis keeps its values.
    Vec2 min = anchorMin_, max = anchorMax_, delta = sizeDelta_, position = anchoredPosition_;
    at(min, axis) = anchor;
    at(max, axis) = anchor;
    at(delta, axis) = size;
    const float p = at(pivot_, axis);
    // The position is that of the pivot, measured from the edge. With inset 10, size 40 and pivot
    // 0.25 it is 20 from a near edge and -40 from a far one, where the remaining 30 units reach up
    // to -10.
    at(position, axis) = farEdge ? -inset - size * (1 - p) : inset + size * p;
    setAnchors(min, max);
    setSizing(sizeDelta_, delta);
    setPlacing(anchoredPosition_, position);
}

Affine2 RectTransform::localToScreen() const {
    if (const ui::Canvas* c = drivingCanvas()) {
        const float s = c->scaleFactor();
        return Affine2::translation({screen().width() / 2.f, screen().height() / 2.f}) * Affine2::scaling({s, s});
    }
    const ui::Rect parent = parentRect();
    // The parent's rectangle is relative to its own pivot, so its minimum corner has to be added
    // before the anchor fractions mean anything.
    const Vec2 anchorRef = parent.min() + scaled(parent.size(), lerp(anchorMin_, anchorMax_, pivot_));
    const Vec3 s = node_->localScale();
    Affine2 local = Affine2::translation(anchorRef + anchoredPosition_);
    if (rotation_ != 0) local = local * Affine2::rotation(rotation_);
    // The rightmost factor applies first: scale, then rotation, both about the pivot at the
    // origin, then the move into the parent. Scaling any later would stretch the offset as well.
    return parentToScreen() * local * Affine2::scaling({s.x, s.y});
}

bool RectTransform::screenToLocal(Vec2 screenPoint, Vec2& local) const {
    const Affine2 m = localToScreen();
    // On failure `local` is left as the caller passed it.
    if (!m.invertible()) return false;
    local = m.inverse().apply(screenPoint);
    return true;
}

std::array<Vec2, 4> RectTransform::screenCorners() const {
    const ui::Rect r = rect();
    const Affine2 m = localToScreen();
    return {m.apply({r.x, r.y}), m.apply({r.x, r.yMax()}), m.apply({r.xMax(), r.yMax()}), m.apply({r.xMax(), r.y})};
}

ui::Rect RectTransform::screenRect() const {
    const auto c = screenCorners();
    Vec2 lo = c[0], hi = c[0];
    for (const Vec2& p : c) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return ui::Rect::fromMinMax(lo, hi);
}

// Tests in the node's own space, so a rotated rectangle is hit by its true shape and not by the
// larger box of screenRect().
bool RectTransform::containsScreenPoint(Vec2 screenPoint) const {
    Vec2 local;
    if (!screenToLocal(screenPoint, local)) return false;
    return rect().contains(local);
}

// The roots drop the sign, so a mirrored scale of -2 is reported as 2.
Vec2 RectTransform::lossyScale() const {
    const Affine2 m = localToScreen();
    return {std::sqrt(m.a * m.a + m.b * m.b), std::sqrt(m.c * m.c + m.d * m.d)};
}

}  // namespace platform
