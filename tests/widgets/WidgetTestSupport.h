#pragma once
// A canvas on a 1000 x 2000 screen at scale 1 with the app's widget types registered, a UI
// driver, and helpers that place elements by their lower-left corner, so screen coordinates in
// the tests are plain sums.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/Engine.h"
#include "platform/EngineTestSupport.h"
#include "platform/FrameStepper.h"
#include "platform/Paths.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Input.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiDriver.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTemplates.h"
#include "widgets/WidgetComponents.h"

namespace widget_testing {

struct WidgetFixture : ::testing::Test {
    platform::Engine engine;
    platform::FrameStepper step{engine};
    platform::ui::UiDriver ui{step};
    platform::Node* canvas = nullptr;

    WidgetFixture() {
        platform::screen().reset();
        platform::screen().setSize(1000, 2000);
        platform::ui::registerComponents();
        RegisterWidgetComponents();
        canvas = &platform::createNode("Canvas");
        canvas->addComponent<platform::ui::Canvas>();
    }
    ~WidgetFixture() override { platform::screen().reset(); }

    static platform::Node& place(platform::Node& n, platform::Vec2 at, platform::Vec2 size) {
        auto& r = n.rectTransform();
        r.setAnchors({0, 0}, {0, 0});
        r.setPivot({0, 0});
        r.setAnchoredPosition(at);
        r.setSizeDelta(size);
        return n;
    }
    platform::Node& element(const std::string& name, platform::Node* parent, platform::Vec2 at, platform::Vec2 size) {
        return place(platform::createNode(name, parent ? parent : canvas), at, size);
    }
    // An element with an image that takes hits.
    platform::Node& box(const std::string& name, platform::Node* parent, platform::Vec2 at, platform::Vec2 size) {
        platform::Node& n = element(name, parent, at, size);
        n.addComponent<platform::ui::Image>();
        return n;
    }
    platform::ui::Input& input() { return platform::ui::input(); }
    // The centre of the element on the screen.
    static platform::Vec2 centre(const platform::Node& n) { return n.rectTransform().screenRect().center(); }
};

// Points the resource folder somewhere else for the life of the object.
struct ResourcesAt {
    std::string previous = platform::resourcePath();
    explicit ResourcesAt(const std::string& relative) {
        platform::setResourcePath(std::string(VI_TEST_SOURCE_DIR) + "/" + relative);
    }
    ~ResourcesAt() { platform::setResourcePath(previous); }
};

// An empty folder of the test's own under the system's temporary folder, removed afterwards.
struct ScratchFolder {
    std::filesystem::path path;
    ScratchFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path = std::filesystem::temp_directory_path() /
               ("vi-widgets-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
};

using Strings = std::vector<std::string>;

}  // namespace widget_testing
