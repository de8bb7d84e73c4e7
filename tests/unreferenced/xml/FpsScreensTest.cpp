// The probe screen of the frame-rate overlays, played by tests/scenarios/unreferenced/fps.txt;
// it saves both labels with the device offline.
#include <gtest/gtest.h>

#include <string>

#include "ScriptPlay.h"
#include "platform/Application.h"
#include "platform/Engine.h"
#include "platform/FrameStepper.h"
#include "platform/Paths.h"
#include "platform/Reachability.h"
#include "platform/Templates.h"
#include "platform/scenario/Scenario.h"
#include "platform/ui/UiTemplates.h"
#include "unreferenced/FPSSetOrGet.h"
#include "unreferenced/FpsLabelText.h"

using namespace platform;

namespace {

// Plays scripts against fixture templates. Resource path, reachability and screen are shared by
// the process, so TearDown puts them back for later tests.
struct FpsScreens : ::testing::Test {
    // Read while the fixture is constructed, before SetUp points the path at the fixtures; reading
    // it later would save the wrong folder.
    std::string previousResources = resourcePath();
    Engine engine;
    FrameStepper step{engine};

    void SetUp() override {
        ui::registerComponents();
        // Templates refer to components by name, so both overlays are registered before the script
        // is played.
        registerComponent<FpsLabelText>("FpsLabelText");
        registerComponent<FPSSetOrGet>("FPSSetOrGet");
        setResourcePath(std::string(VI_TEST_SOURCE_DIR) + "/tests/unreferenced/xml/fixtures");
        screen().reset();
        // The size is set after the reset, which would otherwise undo it.
        screen().setSize(540, 960);
    }
    void TearDown() override {
        setResourcePath(previousResources);
        setReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
        screen().reset();
    }
    scenario::Result play(const std::string& script) {
        // "fps.txt" becomes "unreferenced/fps.txt".
        return script_play::play(step, "unreferenced/" + script);
    }
};

TEST_F(FpsScreens, BothLabelsWithTheDeviceOffline) {
    const scenario::Result r = play("fps.txt");
    EXPECT_TRUE(r.ok) << r.report();
}

}  // namespace
