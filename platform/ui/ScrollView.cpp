// Scrolling lists: drags and wheel turns move the content; after each layout phase the content
// is pulled back inside its bounds and coasts to a stop.
#include "platform/ui/ScrollView.h"

#include <cmath>

#include "platform/Engine.h"
#include "platform/MainThread.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace platform::ui {
namespace {

// The node's rectangle in another node's space (through the screen), as a bounding box.
bool boundsIn(const Node& of, const Node* space, Rect& out) {
    // All four corners are taken because a rotated rectangle can have its extremes at different
    // ones. A null `space` leaves them in screen coordinates, and a failed conversion returns
    // before `out` is written.
    const auto corners = of.rectTransform().screenCorners();
    Vec2 lo{}, hi{};
    for (int i = 0; i < 4; ++i) {
        Vec2 p = corners[i];
        if (space && !space->rectTransform().screenToLocal(corners[i], p)) return false;
        // The first corner seeds both extremes; starting from zero would stretch a box that lies
        // away from the origin until it reached it.
        if (i == 0) lo = hi = p;
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    out = Rect::fromMinMax(lo, hi);
    return true;
}

}  // namespace

Node& ScrollView::viewNode() const {
    Node* v = viewport_.get();
    return v ? *v : node();
}

// Counts two ticks a frame, even until the end-of-frame phase and odd from there: frame 10 gives
// 20, then 21.
int64_t ScrollView::halfFrameNow() const {
    const Engine& e = node().engine();
    const bool ended = e.phase() == FramePhase::EndOfFrame || e.phase() == FramePhase::BetweenFrames;
    return e.time().frame() * 2 + (ended ? 1 : 0);
}

// A drag begun at tick 20 does not count at 20 but does at 21. If it ends at tick 24 it still
// counts at 24 and no longer at 25.
bool ScrollView::isScrolling() const {
    if (dragBeganAt_ < 0) return false;
    const int64_t now = halfFrameNow();
    if (now <= dragBeganAt_) return false;
    return dragging_ || now <= dragEndedAt_;
}

// Measured in the space of the content's parent, as contentBounds() is, so differences between the
// two can be added straight to the content's anchored position.
Rect ScrollView::viewBounds() const {
    Rect r;
    const Node* c = content_.get();
    if (!boundsIn(viewNode(), c ? c->parent() : nullptr, r)) return {};
    return r;
}

bool ScrollView::contentBounds(Rect& out) const {
    const Node* c = content_.get();
    return c && boundsIn(*c, c->parent(), out);
}

// Returns the correction needed once the content has moved by `delta` from where it is now.
// Callers therefore pass the planned position minus the current one, or zero to test the present
// position.
Vec2 ScrollView::calculateOffset(Vec2 delta) const {
    Vec2 offset{};
    if (movement_ == Movement::Unrestricted) return offset;
    Rect content;
    if (!contentBounds(content)) return offset;
    const Rect view = viewBounds();
    Vec2 lo = content.min() + delta, hi = content.max() + delta;
    if (horizontal_) {
        // With a view from 0 to 100 and content from 0 to 300, a delta of 20 gives a minOffset of
        // -20, which cancels the move. A delta of -250 leaves the right edge at 50, so maxOffset
        // is 50. The 0.001 tolerance ignores rounding noise.
        const float maxOffset = view.xMax() - hi.x;
        const float minOffset = view.x - lo.x;
        if (minOffset < -0.001f) offset.x = minOffset;
        else if (maxOffset > 0.001f) offset.x = maxOffset;
    }
    if (vertical_) {
        const float maxOffset = view.yMax() - hi.y;
        const float minOffset = view.y - lo.y;
        if (maxOffset > 0.001f) offset.y = maxOffset;
        else if (minOffset < -0.001f) offset.y = minOffset;
    }
    return offset;
}

// Drags, wheel turns, coasting and bringIntoView() all move the content through here, so the axis
// switches hold for each of them.
void ScrollView::setContentPosition(Vec2 position) {
    Node* c = content_.get();
    if (!c) return;
    const Vec2 now = c->anchoredPosition();
    if (!horizontal_) position.x = now.x;
    if (!vertical_) position.y = now.y;
    if (position != now) c->setAnchoredPosition(position);
}

// Stops a coasting content before any drag has begun.
void ScrollView::onInitializePotentialDrag(EventData&) { velocity_ = {}; }

void ScrollView::onBeginDrag(EventData& data) {
    if (!activeAndEnabled()) return;
    Node* c = content_.get();
    if (!c || !c->parent()) return;
    // The pointer is taken in the parent's space, which stays put while the content moves. In the
    // content's own space each step would shift the coordinates it is measured in.
    if (!c->parent()->rectTransform().screenToLocal(data.position, pointerStart_)) return;
    contentStart_ = c->anchoredPosition();
    dragging_ = true;
    dragBeganAt_ = halfFrameNow();
    dragEndedAt_ = -1;
}

void ScrollView::onDrag(EventData& data) {
    if (!dragging_ || !activeAndEnabled()) return;
    Node* c = content_.get();
    if (!c || !c->parent()) return;
    Vec2 local;
    if (!c->parent()->rectTransform().screenToLocal(data.position, local)) return;
    // Worked out from the start of the drag, not from the last step, so movement lost to clamping
    // does not add up: when the pointer comes back into range, the content lines up with it again.
    Vec2 position = contentStart_ + (local - pointerStart_);
    position += calculateOffset(position - c->anchoredPosition());
    setContentPosition(position);
}

// The velocity is left as settle() last measured it, and the released content coasts on that.
void ScrollView::onEndDrag(EventData&) {
    if (!dragging_) return;
    dragging_ = false;
    dragEndedAt_ = halfFrameNow();
}

void ScrollView::onScroll(EventData& data) {
    if (!activeAndEnabled()) return;
    Node* c = content_.get();
    if (!c) return;
    Vec2 delta = data.scrollDelta;
    // Turning the wheel away from the user shows what lies above: the content moves down.
    delta.y = -delta.y;
    // A view with one axis follows the larger wheel component, so a sideways turn also scrolls a
    // vertical list. At a sensitivity of 40, a scrollDelta of (0, 1) asks for a move of -40 in y.
    if (vertical_ && !horizontal_) {
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal_ && !vertical_) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    Vec2 position = c->anchoredPosition() + delta * sensitivity_;
    position += calculateOffset(position - c->anchoredPosition());
    setContentPosition(position);
}

void ScrollView::bringIntoView(Node& child) {
    VI_ASSERT_MAIN_THREAD();
    Node* c = content_.get();
    if (!c) return;
    Rect item;
    if (!boundsIn(child, c->parent(), item)) return;
    const Rect view = viewBounds();
    Vec2 d{};
    // The top is tested before the bottom, and below the left before the right, so an item
    // reaching past both edges is aligned at its top or left. An item top at 130 against a view
    // top at 100 gives -30.
    if (item.yMax() > view.yMax()) d.y = view.yMax() - item.yMax();
    else if (item.y < view.y) d.y = view.y - item.y;
    if (item.x < view.x) d.x = view.x - item.x;
    else if (item.xMax() > view.xMax()) d.x = view.xMax() - item.xMax();
    Vec2 position = c->anchoredPosition() + d;
    position += calculateOffset(position - c->anchoredPosition());
    setContentPosition(position);
}

void ScrollView::settle(double deltaSeconds) {
    Node* c = content_.get();
    if (!c) return;
    const float dt = static_cast<float>(deltaSeconds);
    // Only tells whether there is work to do; the correction is computed again below, after
    // inertia has changed the position.
    const Vec2 offset = calculateOffset({});
    if (!dragging_ && (offset != Vec2{} || velocity_ != Vec2{})) {
        Vec2 position = c->anchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            float& v = at(velocity_, axis);
            if (inertia_ && dt > 0) {
                // Raising the rate to the elapsed time makes the slowdown independent of the frame
                // rate: at 0.135, a speed of 1000 falls to about 367 in half a second. Decay alone
                // would only creep towards zero, so speeds below 1 are cut off.
                v *= std::pow(deceleration_, dt);
                if (std::fabs(v) < 1) v = 0;
                at(position, axis) += v * dt;
            } else {
                v = 0;
            }
        }
        position += calculateOffset(position - c->anchoredPosition());
        setContentPosition(position);
    }
    if (dragging_ && inertia_ && dt > 0) {
        const Vec2 now = c->anchoredPosition();
        const Vec2 speed = (now - previousPosition_) * (1 / dt);
        // Blending keeps one uneven frame from deciding the release speed. A dt of 0.02 takes a
        // fifth of the difference; from 0.1 up the measured speed is taken whole.
        const float t = std::min(1.f, dt * 10);
        velocity_ = velocity_ + (speed - velocity_) * t;
    }
    // Stored without a drag too, so the first dragged frame measures only its own movement.
    previousPosition_ = c->anchoredPosition();
}

bool ScrollView::handlesEvent(EventKind kind) const {
    switch (kind) {
        case EventKind::InitializePotentialDrag:
        case EventKind::DragBegin:
        case EventKind::Drag:
        case EventKind::DragEnd:
        case EventKind::Scroll: return true;
        default: return false;
    }
}

void ScrollView::handleEvent(EventKind kind, EventData& data) {
    switch (kind) {
        case EventKind::InitializePotentialDrag: onInitializePotentialDrag(data); break;
        case EventKind::DragBegin: onBeginDrag(data); break;
        case EventKind::Drag: onDrag(data); break;
        case EventKind::DragEnd: onEndDrag(data); break;
        case EventKind::Scroll: onScroll(data); break;
        default: break;
    }
}

void ScrollView::onEnable() { UiSystem::of(node().engine()).addScrollView(*this); }

void ScrollView::onDisable() {
    if (dragging_) {
        dragging_ = false;
        dragEndedAt_ = halfFrameNow();
    }
    // Without this the content would coast on when the view is enabled again.
    velocity_ = {};
    UiSystem::of(node().engine()).removeScrollView(*this);
}

// Copies settings only, so a copy starts at rest. Both node references still name the source's
// nodes until remapClone() replaces them.
void ScrollView::copyScrollView(const ScrollView& from) {
    content_ = from.content_;
    viewport_ = from.viewport_;
    horizontal_ = from.horizontal_;
    vertical_ = from.vertical_;
    movement_ = from.movement_;
    inertia_ = from.inertia_;
    deceleration_ = from.deceleration_;
    sensitivity_ = from.sensitivity_;
}

Component& ScrollView::cloneOnto(Node& target) const {
    auto& c = target.addComponent<ScrollView>();
    c.copyScrollView(*this);
    return c;
}

void ScrollView::remapClone(const CloneMap& map) {
    content_ = Weak<Node>(map.map(content_.get()));
    viewport_ = Weak<Node>(map.map(viewport_.get()));
}

}  // namespace platform::ui
