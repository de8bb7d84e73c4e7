/*
 * Runs the two frame-rate overlays on a real engine with a stepped clock and reads back the draw
 * commands they leave in the overlay. Each test builds one node with both components, steps some
 * frames and compares texts, rectangles and the computed rates. Screen and reachability are shared
 * by the whole process, so the fixture sets them before and after each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Application.h"
#include "platform/Engine.h"
#include "platform/FrameStepper.h"
#include "platform/Node.h"
#include "platform/Reachability.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/UiSystem.h"
#include "unreferenced/FPSSetOrGet.h"
#include "unreferenced/FpsLabelText.h"

using platform::ui::OverlayCommand;

class FpsOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::screen().reset();
        platform::setReachability(platform::NetworkReachability::ReachableViaLocalAreaNetwork);
        // The label is added before the counter, and the checks rely on that order: command 0 is
        // the label's and command 1 the counter's.
        platform::Node& node = platform::createNode("Fps");
        label = &node.addComponent<FpsLabelText>();
        counter = &node.addComponent<FPSSetOrGet>();
    }
    void TearDown() override {
        platform::setReachability(platform::NetworkReachability::ReachableViaLocalAreaNetwork);
        platform::screen().reset();
    }
    std::vector<OverlayCommand> drawn() { return platform::ui::overlay().commands(); }

    platform::Engine engine;
    platform::FrameStepper step{engine};
    FpsLabelText* label = nullptr;
    FPSSetOrGet* counter = nullptr;
};

TEST_F(FpsOverlayTest, LabelsBeforeAndAfterTheFirstInterval) {
    step.frames(2);
    auto commands = drawn();
    ASSERT_EQ(commands.size(), 2u);
    // Two frames do not complete an interval, so both texts still show the starting figures, 15.00
    // and 1.00.
    EXPECT_EQ(commands[0].text, "<color=#00ff00><size=20>FPS:15.00  WIFI</size></color>");
    EXPECT_EQ(commands[1].text, "<color=#00ff00><size=30>FPS:1.00</size></color>");
    // 1080 x 1920: a quarter and a half of the width, less 50.
    EXPECT_EQ(commands[0].rect, (platform::ui::Rect{220, 1820, 200, 200}));
    // For the height of 1920 the tops lie 100 and 300 above the lower edge: 1820 and 1620.
    EXPECT_EQ(commands[1].rect, (platform::ui::Rect{490, 1620, 200, 200}));
    for (const OverlayCommand& c : commands) {
        EXPECT_EQ(c.style.border, (platform::ui::RectOffset{10, 10, 10, 10}));
        EXPECT_EQ(c.style.fontSize, 50);
        EXPECT_EQ(c.style.fontStyle, platform::ui::FontStyle::BoldAndItalic);
        EXPECT_TRUE(c.style.richText);
    }

    step.seconds(1.0);
    EXPECT_NEAR(label->fps, 60.0f, 0.01f);
    EXPECT_NEAR(counter->realtimeFPS, 60.0f, 0.5f);
    step.frames(1);
    EXPECT_EQ(drawn()[0].text, "<color=#00ff00><size=20>FPS:60.00  WIFI</size></color>");
}

TEST_F(FpsOverlayTest, TheNetworkStateFollowsTheDevice) {
    const std::vector<std::pair<platform::NetworkReachability, std::string>> cases = {
        {platform::NetworkReachability::NotReachable, "NotReachable"},
        {platform::NetworkReachability::ReachableViaCarrierDataNetwork, "3G/4G"},
        {platform::NetworkReachability::ReachableViaLocalAreaNetwork, "WIFI"},
    };
    for (const auto& [state, text] : cases) {
        platform::setReachability(state);
        step.frames(1);
        // shownText is compared without the colour and size tags. One frame per state completes no
        // interval, so the rate stays at 15.00.
        EXPECT_EQ(drawn()[0].shownText(), "FPS:15.00  " + text);
    }
}

TEST_F(FpsOverlayTest, AFrameWithoutElapsedTimeAddsNoSample) {
    step.frames(1);
    // Frames that take no real time: no rate of their own, and the average stays finite.
    engine.runFrame();
    // Calling the engine directly skips the stepper, so the clock stands still. One frame divided
    // by zero seconds would be infinite and would spoil every average it entered.
    engine.runFrame();
    step.seconds(1.0);
    step.frames(1);
    EXPECT_NEAR(label->fps, 60.0f, 0.01f);
}

TEST_F(FpsOverlayTest, SetFPSAsksForSixtyFrames) {
    // Starts from 30 so that the 60 can only come from SetFPS.
    engine.setTargetFrameRate(30);
    counter->SetFPS();
    EXPECT_EQ(engine.targetFrameRate(), 60);
}
