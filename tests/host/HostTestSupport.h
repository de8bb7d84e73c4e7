#pragma once
// Shared pieces of the host tests: an engine driven by a frame stepper over the host test
// fixtures (two plain scenes and a few templates), and a component that runs a piece of test
// code in a chosen phase of the next frame.
#include <functional>
#include <string>

#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/EngineTestSupport.h"
#include "platform/FrameStepper.h"
#include "platform/Paths.h"
#include "platform/Templates.h"

namespace host_testing {

using testing_support::Journal;

// Points the resource folder at tests/host/fixtures for the life of the object.
struct HostFixtureResources {
    std::string previous = platform::resourcePath();
    HostFixtureResources() { platform::setResourcePath(std::string(VI_TEST_SOURCE_DIR) + "/tests/host/fixtures"); }
    ~HostFixtureResources() { platform::setResourcePath(previous); }
};

// Runs the code given to it once, in the phase asked for, in the next frame that has one.
class PhaseProbe : public platform::Component {
public:
    std::function<void()> inUpdate, inFixedTick, inLateUpdate;

protected:
    void update() override { runOnce(inUpdate); }
    void fixedTick() override { runOnce(inFixedTick); }
    void lateUpdate() override { runOnce(inLateUpdate); }

private:
    static void runOnce(std::function<void()>& f) {
        if (!f) return;
        auto run = std::move(f);
        f = nullptr;
        run();
    }
};

// Notes every fixed tick in the journal as "tick".
class TickNoter : public platform::Component {
public:
    Journal* journal = nullptr;

protected:
    void fixedTick() override { journal->add("tick"); }
};

// "F12 routines" -> 12
inline long frameOf(const std::string& where) { return std::stol(where.substr(1)); }
inline std::string phaseOf(const std::string& where) { return where.substr(where.find(' ') + 1); }

}  // namespace host_testing
