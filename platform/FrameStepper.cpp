// Frames on a test clock: each step moves time by exactly one frame, so tests never sleep and
// see the same times on every run.
#include "platform/FrameStepper.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"

namespace platform {

FrameStepper::FrameStepper(Engine& engine, double frameSeconds, int64_t startUnixMs)
    : engine_(engine), clock_(startUnixMs), previous_(&platform::clock()),
      stepNanos_(std::max<int64_t>(1, static_cast<int64_t>(std::ceil(frameSeconds * 1e9)))) {
    setClock(&clock_);
    engine_.restartClock();
}

FrameStepper::~FrameStepper() { setClock(previous_); }

void FrameStepper::frames(int count) {
    for (int i = 0; i < count; ++i) {
        clock_.advanceNanos(stepNanos_);
        engine_.runFrame();
    }
}

void FrameStepper::seconds(double seconds) {
    const int64_t ns = static_cast<int64_t>(std::llround(seconds * 1e9));
    if (ns <= 0) return;
    frames(static_cast<int>((ns + stepNanos_ - 1) / stepNanos_));
}

bool FrameStepper::untilIdle(int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (engine_.idle()) return true;
        frames(1);
    }
    return engine_.idle();
}

void FrameStepper::passRealTime(double seconds) {
    clock_.advanceNanos(static_cast<int64_t>(std::llround(seconds * 1e9)));
}

}  // namespace platform
