#pragma once
#include <cstdint>

#include "platform/Clock.h"

namespace platform {

class Engine;

// Drives an engine from a test or a headless scenario: installs a TestClock for as long as it
// lives and runs frames with a fixed frame step, so nothing sleeps and every run of a test sees
// the same times. The step defaults to 1/60 s, rounded up to the nanosecond, so N frames are
// never less than N/60 s and "after 0.5 s" means after 30 frames.
class FrameStepper {
public:
    explicit FrameStepper(Engine& engine, double frameSeconds = 1.0 / 60.0, int64_t startUnixMs = 0);
    ~FrameStepper();
    FrameStepper(const FrameStepper&) = delete;
    FrameStepper& operator=(const FrameStepper&) = delete;

    TestClock& clock() { return clock_; }
    int64_t frameNanos() const { return stepNanos_; }

    // Runs `count` frames.
    void frames(int count = 1);
    // Runs as many frames as it takes for `seconds` of time to pass.
    void seconds(double seconds);
    // Runs frames until the engine is idle (see Engine::idle); false when it is not idle after
    // maxFrames. Runs no frame when it is idle already.
    bool untilIdle(int maxFrames = 100'000);
    // Real (and wall) time passes with no frame run: the app was in the background, or the
    // device was asleep. The next frame's game time moves by at most Time::maxDelta.
    void passRealTime(double seconds);

private:
    Engine& engine_;
    TestClock clock_;
    const Clock* previous_;
    int64_t stepNanos_;
};

}  // namespace platform
