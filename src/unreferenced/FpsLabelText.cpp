/*
 * Averages the per-frame rates over updateInterval of real time and draws the result with the
 * network state. start() seeds the clock, update() samples it and closes an interval when
 * timeRemaining runs out, and immediatePass() draws the last average in FPSSetOrGet's label style.
 */
#include "unreferenced/FpsLabelText.h"

#include <cstdio>

#include "platform/Application.h"
#include "platform/Engine.h"
#include "platform/Reachability.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/UiSystem.h"
#include "unreferenced/FPSSetOrGet.h"

void FpsLabelText::start() {
    timeRemaining = updateInterval;
    // Without this seed the first frame's dt would be measured from zero.
    lastSample = static_cast<float>(platform::time().realtime());
}

void FpsLabelText::update() {
    frames += 1;
    const float now = static_cast<float>(platform::time().realtime());
    const float dt = now - lastSample;
    lastSample = now;
    timeRemaining -= dt;
    // A frame without elapsed real time has no rate: it adds no sample, so the average never
    // becomes infinite.
    if (dt > 0) accumulated += 1 / dt;
    else frames -= 1;
    if (timeRemaining <= 0) {
        // This is the mean of the rates, not frames over time: frames of 0.25 s and 0.75 s give (4
        // + 1.33) / 2 = 2.67, though two frames in one second would be 2. With no counted frame
        // the previous average stays, which avoids dividing by zero.
        fps = frames > 0 ? accumulated / frames : fps;
        timeRemaining = updateInterval;
        accumulated = 0;
        frames = 0;
    }
    switch (platform::reachability()) {
        case platform::NetworkReachability::NotReachable: status = "NotReachable"; break;
        case platform::NetworkReachability::ReachableViaCarrierDataNetwork: status = "3G/4G"; break;
        case platform::NetworkReachability::ReachableViaLocalAreaNetwork: status = "WIFI"; break;
    }
}

std::string FpsLabelText::labelText() const {
    char rate[64];
    std::snprintf(rate, sizeof rate, "%.2f", static_cast<double>(fps));
    return "<color=#00ff00><size=20>FPS:" + std::string(rate) + "  " + status + "</size></color>";
}

void FpsLabelText::immediatePass() {
    const platform::ui::Rect rect{static_cast<float>(platform::screen().width() / 4 - 50),
                                  static_cast<float>(platform::screen().height() - 100), 200, 200};
    platform::ui::overlay().label(rect, labelText(), FPSSetOrGet::labelStyle());
}
