/*
 * Puts the process-wide resource path, screen and application into a known state before a test
 * body runs, and resets or restores them when the test ends. A test gets an engine with a stepper
 * bound to it, advances the frames itself, and hands a texture read back from a renderer or a PNG
 * to the pixel checks. Those checks use no fixture state and do no clipping of their own, so the
 * coordinates given must lie inside the texture.
 */
#pragma once
// An engine on a small screen whose templates come from tests/render/fixtures, a scratch
// folder for pictures, and pixel checks with a tolerance for anti-aliased edges.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/Application.h"
#include "platform/Engine.h"
#include "platform/FrameStepper.h"
#include "platform/Paths.h"
#include "platform/ui/Texture.h"
#include "platform/ui/UiTemplates.h"

namespace render_testing {

struct RenderFixture : ::testing::Test {
    // Read by the member initialiser, before the constructor body changes the path, so the
    // destructor can put the old one back.
    std::string previousResources = platform::resourcePath();
    std::filesystem::path scratch;
    platform::Engine engine;
    // Built from the engine, so it must stay declared after it: members are built in this order
    // and destroyed in reverse.
    platform::FrameStepper step{engine};

    RenderFixture() {
        platform::setResourcePath(std::string(VI_TEST_SOURCE_DIR) + "/tests/render/fixtures");
        platform::screen().reset();
        platform::screen().setSize(400, 300);
        platform::application().reset();
        platform::ui::registerComponents();
        // gtest builds the fixture while its test is current, so the info is there; test name and
        // process id together keep parallel runs out of each other's folder.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        scratch = std::filesystem::temp_directory_path() /
                  ("vi-render-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(scratch);
        std::filesystem::create_directories(scratch);
    }
    ~RenderFixture() override {
        // The error_code overload does not throw; an exception leaving a destructor would end the
        // whole test run.
        std::error_code ec;
        std::filesystem::remove_all(scratch, ec);
        platform::screen().reset();
        platform::application().reset();
        platform::setResourcePath(previousResources);
    }
};

// Pixel (x, y), bottom-left origin, within `tolerance` of the colour on each channel.
inline ::testing::AssertionResult pixelIs(const platform::ui::Texture& t, int x, int y, platform::ui::Color32 want,
                                          int tolerance = 8) {
    // Alpha is not compared: a pixel that differs in alpha alone still passes.
    const platform::ui::Color32 got = t.pixel(x, y);
    auto near = [&](int a, int b) { return std::abs(a - b) <= tolerance; };
    if (near(got.r, want.r) && near(got.g, want.g) && near(got.b, want.b)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is rgb(" << int(got.r) << ", " << int(got.g)
                                         << ", " << int(got.b) << "), expected rgb(" << int(want.r) << ", " << int(want.g)
                                         << ", " << int(want.b) << ")";
}

// How many pixels of a rectangle (bottom-left origin) satisfy a test.
template <class Pred>
int countPixels(const platform::ui::Texture& t, int x0, int y0, int w, int h, Pred pred) {
    int n = 0;
    // Both ranges are half-open: x0 = 150 with w = 240 reads columns 150 to 389.
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (pred(t.pixel(x, y))) ++n;
    return n;
}

constexpr platform::ui::Color32 kWhite{255, 255, 255, 255};
constexpr platform::ui::Color32 kRed{255, 0, 0, 255};
constexpr platform::ui::Color32 kGreen{0, 255, 0, 255};
constexpr platform::ui::Color32 kBlue{0, 0, 255, 255};
constexpr platform::ui::Color32 kBlack{0, 0, 0, 255};

}  // namespace render_testing
