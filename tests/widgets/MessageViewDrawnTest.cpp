// The toast as drawn: its box is sized with the metric its text is drawn with, so the last word
// of a long notice is on the screen and inside the box, in a scenario's screenshot and at the
// window's canvas scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "WidgetTestSupport.h"
#include "host/VeskViewApi.h"
#include "platform/render/Renderer.h"
#include "platform/scenario/Scenario.h"
#include "widgets/MessageView.h"

using namespace platform;
using platform::ui::Color32;

namespace {

// The last word in red, so its glyphs can be told from the rest of the text.
struct Notice {
    std::string text;
    std::string lastWord;
    std::string message() const { return text + " <color=#ff0000>" + lastWord + "</color>"; }
};

// Long and short notices whose last word was lost when the box was sized with another metric
// than the one drawn, or at another pixel size.
const std::vector<Notice> kNotices = {
    {"Wrong account or password. After five failed attempts the account is locked for thirty minutes, so", "wait"},
    {"No network: the report is kept on this phone and sent to the fleet server when the phone is back", "online"},
    {"Wrong account or", "password"},
    {"Maximum mileage between two", "services"},
};

struct Ink {
    int lastWord = 0;       // red pixels anywhere
    int outsideTheBox = 0;  // any text pixel outside the toast's box
};

// The screen is cleared to black and the box is black too; the text is white, its last word red.
Ink inkOf(const ui::Texture& shot, const ui::Rect& box) {
    Ink ink;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const Color32 c = shot.pixel(x, y);
            if (std::max({c.r, c.g, c.b}) < 100) continue;
            if (c.r > 150 && c.g < 80 && c.b < 80) ++ink.lastWord;
            if (!box.contains({x + 0.5f, y + 0.5f})) ++ink.outsideTheBox;
        }
    return ink;
}

struct MessageViewDrawnTest : widget_testing::WidgetFixture {
    widget_testing::ScratchFolder scratch;
    Node* root = nullptr;

    void SetUp() override { root = &element("Root", nullptr, {0, 0}, {1000, 2000}); }
    Node* toastNode() const { return root->findChild("MessageView"); }
    MessageView& toast() const { return *toastNode()->getComponent<MessageView>(); }
    ui::Rect boxOnScreen() const { return toastNode()->findChild("Box")->rectTransform().screenRect(); }
    void show(const Notice& n) {
        VeskViewApi::MessageView(n.message(), root, true, 80);
        for (int i = 0; i < 60 && toast()._isRelayout; ++i) step.frames(1);
        ASSERT_FALSE(toast()._isRelayout);
    }
};

// A headless run draws only at its screenshot step. The runner is there before the toast is
// sized, as it is before the app's first frame, so the box was measured with the fonts the
// screenshot draws with.
TEST_F(MessageViewDrawnTest, AScenarioScreenshotShowsTheLastWordInsideTheBox) {
    scenario::Hooks none;
    scenario::Runner runner(step, none);
    runner.setBaseDirectory(scratch.path.string());
    for (std::size_t i = 0; i < kNotices.size(); ++i) {
        const Notice& n = kNotices[i];
        SCOPED_TRACE(n.message());
        show(n);
        const std::string file = "toast" + std::to_string(i) + ".png";
        const scenario::Result r = runner.runText("screenshot " + file + "\n");
        ASSERT_TRUE(r.ok) << r.report();
        const auto shot = render::loadTextureFile((scratch.path / file).string());
        ASSERT_NE(shot, nullptr);
        const Ink ink = inkOf(*shot, boxOnScreen());
        EXPECT_GT(ink.lastWord, 100) << "the last word is drawn";
        EXPECT_EQ(ink.outsideTheBox, 0) << "the box holds all of the text";
    }
}

// The window is 540 x 960 and the app's canvases scale 1080 x 1920 to it: text 36 units high is
// drawn 18 pixels high, where the face's advances are not half of those at 36.
TEST_F(MessageViewDrawnTest, AtTheWindowsCanvasScaleTheLinesDrawnAreTheLinesMeasured) {
    screen().setSize(540, 960);
    auto& scaler = canvas->addComponent<ui::CanvasScaler>();
    scaler.setScaleMode(ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler.setReferenceResolution({1080, 1920});
    root->rectTransform().setAnchors({0, 0}, {1, 1});
    root->rectTransform().setOffsetMin({0, 0});
    root->rectTransform().setOffsetMax({0, 0});
    const auto renderer = render::Renderer::offscreen();
    ASSERT_NE(renderer, nullptr);
    for (const Notice& n : kNotices) {
        SCOPED_TRACE(n.message());
        show(n);
        renderer->drawFrame();
        const Ink ink = inkOf(*renderer->readPixels({0, 0, 540, 960}), boxOnScreen());
        EXPECT_GT(ink.lastWord, 25) << "the last word is drawn";
        EXPECT_EQ(ink.outsideTheBox, 0) << "the box holds all of the text";
    }
}

}  // namespace
