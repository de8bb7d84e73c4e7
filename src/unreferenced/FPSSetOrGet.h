#pragma once
#include <string>

#include "platform/Component.h"
#include "platform/ui/Overlay.h"

// A diagnostic overlay: the frame rate counted over a time window, drawn as a green label; and
// a setter of the app's target frame rate.
class FPSSetOrGet : public platform::Component {
public:
    float fpsByDeltatime = 1;  // the window in seconds
    float passedTime = 0;      // seconds
    int frameCount = 0;
    float realtimeFPS = 1;  // the last rate

    // The per-frame counting step.
    void GetFPS();
    // Sets the app's target frame rate to 60.
    void SetFPS();
    std::string labelText() const;
    // The look both frame-rate labels share: border 10, size 50, bold italic, rich text.
    static platform::ui::OverlayStyle labelStyle();

protected:
    void update() override { GetFPS(); }
    void immediatePass() override;
};
