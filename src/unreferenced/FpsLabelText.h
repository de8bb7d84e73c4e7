#pragma once
#include <string>

#include "platform/Component.h"

// A diagnostic overlay: the frame rate averaged over an interval and the device's network
// state, drawn as a green label in the lower part of the screen.
class FpsLabelText : public platform::Component {
public:
    float updateInterval = 1;  // seconds
    float accumulated = 0;     // sum of the per-frame rates in the current interval
    float frames = 0;          // frames in the current interval
    float timeRemaining = 0;   // seconds
    float fps = 15;            // the last average
    float lastSample = 0;      // real time of the previous frame
    std::string status;        // the network state

    // The label's rich text for the present values.
    std::string labelText() const;

protected:
    void start() override;
    void update() override;
    void immediatePass() override;
};
