#pragma once
// The drawing-editor tools' tests: a data folder of the test's own (their failures are logged),
// an engine on a 1000 x 2000 canvas at scale 1 with the canvas UI and the tools' components
// registered, and the tools' process-wide state (cursor, cursor pictures, end caps, picture
// cache) back at rest before and after each test. Pictures load from the app's resources.
#include <gtest/gtest.h>

#include <string>

#include "data/TempDataFolder.h"
#include "platform/Application.h"
#include "platform/Engine.h"
#include "platform/FrameStepper.h"
#include "platform/LineCaps.h"
#include "platform/Paths.h"
#include "platform/SceneObjects.h"
#include "platform/SystemCursor.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Input.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiDriver.h"
#include "platform/ui/UiSystem.h"
#include "unreferenced/AppTool+Editor.h"
#include "unreferenced/EditorComponents.h"
#include "unreferenced/MouseStyle.h"

namespace draw_testing {

inline void resetEditorState() {
    AppTool::_curSorTextures.reset();
    AppTool::DeleteEndCaps();
    AppTool::_isLoadEndCap = false;
    AppTool::EndCapNames.clear();
    for (const auto& name : platform::lines::endCapNames()) platform::lines::removeEndCap(name);
    platform::lines::setCamera3D(nullptr);
    MouseStyle::IsDrawLine = false;
    MouseStyle::SizeType = VarnuEnum::CursorSizeType::Size8X8;
    platform::resetCursor();
    platform::unloadUnusedResources();
}

struct DrawFixture : TempDataFolderTest {
    std::string previousResources = platform::resourcePath();
    platform::Engine engine;
    platform::FrameStepper step{engine};
    platform::ui::UiDriver ui{step};
    platform::Node* canvas = nullptr;

    void SetUp() override {
        TempDataFolderTest::SetUp();
        platform::setResourcePath(std::string(VI_TEST_SOURCE_DIR) + "/resources");
        platform::ui::setSpriteLoader(platform::render::loadSpriteFile);
        resetEditorState();
        platform::screen().reset();
        platform::screen().setSize(1000, 2000);
        RegisterEditorComponents();
        canvas = &platform::createNode("Canvas");
        canvas->addComponent<platform::ui::Canvas>();
    }
    void TearDown() override {
        resetEditorState();
        platform::screen().reset();
        platform::setResourcePath(previousResources);
        TempDataFolderTest::TearDown();
    }

    // An element placed by its lower-left corner, so screen points are plain sums.
    platform::Node& element(const std::string& name, platform::Node* parent, platform::Vec2 at, platform::Vec2 size) {
        platform::Node& n = platform::createNode(name, parent ? parent : canvas);
        auto& r = n.rectTransform();
        r.setAnchors({0, 0}, {0, 0});
        r.setPivot({0, 0});
        r.setAnchoredPosition(at);
        r.setSizeDelta(size);
        return n;
    }
    // An element with an image that takes the pointer.
    platform::Node& box(const std::string& name, platform::Node* parent, platform::Vec2 at, platform::Vec2 size) {
        platform::Node& n = element(name, parent, at, size);
        n.addComponent<platform::ui::Image>();
        return n;
    }
    platform::ui::Input& input() { return platform::ui::input(); }
    static platform::Vec2 centre(const platform::Node& n) { return n.rectTransform().screenRect().center(); }
};

}  // namespace draw_testing
