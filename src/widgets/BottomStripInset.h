#pragma once
#include "platform/Component.h"
#include "platform/Node.h"

// Keeps an element's lower edge above the host's strip along the bottom of the screen (the
// version label and the network line, drawn in screen pixels whatever the canvas scale), so
// nothing that takes taps lies under it. Each frame the lower edge is the template's own plus
// the strip's height in the canvas's units: an element of fixed height (both anchors at one
// height) moves up whole, a stretched one gives up that much at its bottom. Main thread only.
class BottomStripInset : public platform::Component {
public:
    // The strip's height in screen pixels: the host draws its line 55 pixels above the bottom.
    static constexpr float kStripPixels = 60;
    float ScreenPixels = kStripPixels;

    // The inset now, in the units of the element's canvas.
    float inset() const;

protected:
    void awake() override;
    void update() override;

private:
    platform::Vec2 ownMin_{};
    platform::Vec2 ownMax_{};
    float applied_ = -1;
};
