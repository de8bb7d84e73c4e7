/*
 * Turns wheel movement or a two-finger pinch into a uniform scale of the node, frame by frame.
 * update() picks the input source and moves _zoom within its limits; applyScale() then compares it
 * with _lastzoom, so a zoom resting at a limit causes no further writes to the node.
 */
#include "widgets/ScaleTouch.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Geometry.h"
#include "platform/ui/Input.h"
#include "platform/ui/UiSystem.h"

namespace {
float distance(platform::Vec2 a, platform::Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }
}  // namespace

void ScaleTouch::Reset_Scale() {
    // Both values go back together, so that the next applyScale() compares against the scale the
    // node really has.
    _zoom = 1;
    _lastzoom = 1;
    node().setLocalScale({1, 1, 1});
}

void ScaleTouch::ZoomIn() {
    _zoom = std::min(_zoom + PinchStep, MaxZoom);
    applyScale();
}

void ScaleTouch::ZoomOut() {
    _zoom = std::max(_zoom - PinchStep, MinZoom);
    applyScale();
}

void ScaleTouch::applyScale() {
    if (_lastzoom == _zoom) return;
    _lastzoom = _zoom;
    node().setLocalScale({_zoom, _zoom, 1});
}

void ScaleTouch::update() {
    using platform::ui::TouchPhase;
    const auto& in = platform::ui::input();
    if (!in.touchSupported()) {
        // An axis value of 0.1 becomes 1 here and so moves the zoom by one WheelStep, 0.05.
        const float a = in.wheelAxis() * 10;
        if (a == 0) return;
        _zoom += a * WheelStep;
        if (_zoom <= MinZoom) _zoom = MinZoom;
        else if (_zoom >= MaxZoom) _zoom = MaxZoom;
        applyScale();
        return;
    }
    if (in.touchCount() < 2) return;
    const auto& t0 = in.touch(0);
    const auto& t1 = in.touch(1);
    // While neither finger moves, their positions are only recorded, as the baseline the next
    // movement is measured against.
    if (t0.phase != TouchPhase::Moved && t1.phase != TouchPhase::Moved) {
        oldPosition1 = t0.position;
        oldPosition2 = t1.position;
        return;
    }
    // An equal distance also takes the else branch: two fingers that stay 100 apart while moving
    // step the zoom down by 0.01.
    if (distance(t0.position, t1.position) > distance(oldPosition1, oldPosition2)) ZoomIn();
    else ZoomOut();
    oldPosition1 = t0.position;
    oldPosition2 = t1.position;
}
