#pragma once
#include "platform/Component.h"
#include "platform/Node.h"

// Pinch and wheel zoom of the element it sits on: a uniform scale between 0.3 and 2. With a
// touch screen each frame in which a finger of a two-finger touch moved steps the zoom by 0.01
// (in when the fingers spread, out otherwise); without one the mouse wheel zooms by 0.05 a
// notch. The photo viewer resets it when it shows another picture. Main thread only.
class ScaleTouch : public platform::Component {
public:
    static constexpr float MinZoom = 0.3f;
    static constexpr float MaxZoom = 2.0f;
    static constexpr float PinchStep = 0.01f;
    static constexpr float WheelStep = 0.05f;

    platform::Vec2 oldPosition1;
    platform::Vec2 oldPosition2;
    float _zoom = 1;
    float _lastzoom = 1;

    // Back to scale 1 at once.
    void Reset_Scale();
    // One pinch step in or out, as a frame of spreading or closing fingers gives.
    void ZoomIn();
    void ZoomOut();

protected:
    void update() override;

private:
    // Puts the zoom on the element when it changed since it was last put there.
    void applyScale();
};
