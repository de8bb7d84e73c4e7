// Off-screen frames: the canvas tree drawn with the software renderer, written to PNG, and
// read back at known points.
#include <unistd.h>

#include <cmath>
#include <functional>
#include <cstdlib>

#include "RenderTestSupport.h"
#include "platform/Component.h"
#include "platform/Templates.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/UiSystem.h"

using namespace render_testing;
using platform::ui::Color32;

namespace {

// Draws one overlay button per frame, top-left rectangle (300, 10, 80, 30).
class OverlayProbe : public platform::Component {
protected:
    void immediatePass() override { platform::ui::overlay().button({300, 10, 80, 30}, "Go"); }
};

struct CardTest : RenderFixture {
    platform::Node* card = nullptr;
    std::unique_ptr<platform::render::Renderer> renderer = platform::render::Renderer::offscreen();

    CardTest() {
        card = platform::instantiate("Ui/Card", nullptr);
        // Left half yellow, right half magenta.
        auto texture = std::make_shared<platform::ui::Texture>(8, 4, Color32{255, 255, 0, 255});
        for (int y = 0; y < 4; ++y)
            for (int x = 4; x < 8; ++x) texture->setPixel(x, y, {255, 0, 255, 255});
        texture->apply();
        card->find("Picture")->getComponent<platform::ui::RawImage>()->setTexture(texture);
    }
};

TEST_F(CardTest, FrameWrittenToPngShowsTheTreeInSortingOrderWithClipping) {
    ASSERT_NE(card, nullptr);
    ASSERT_NE(renderer, nullptr);
    renderer->attach(engine, false);
    step.frames(1);
    const std::string file = (scratch / "card.png").string();
    std::string error;
    ASSERT_TRUE(renderer->savePng(file, &error)) << error;
    const auto png = platform::render::loadTextureFile(file);
    ASSERT_NE(png, nullptr);
    ASSERT_EQ(png->width(), 400);
    ASSERT_EQ(png->height(), 300);

    struct Probe {
        const char* what;
        int x, y;
        Color32 colour;
    } probes[] = {
        {"background", 5, 5, kWhite},
        {"inside the filled rectangle", 30, 30, kRed},
        {"the rectangle's far corner", 118, 78, kRed},
        {"just past the rectangle", 122, 30, kWhite},
        {"a later canvas in front of an earlier sibling", 70, 50, kGreen},
        {"the filled half of a bar", 40, 110, kBlack},
        {"the empty half of a bar", 100, 110, kWhite},
        {"content inside its mask", 250, 40, kBlue},
        {"content clipped by its mask", 350, 40, kWhite},
        {"a hidden mask graphic leaves what is under it", 250, 100, kWhite},
        {"a texture's left pixel", 25, 210, {255, 255, 0, 255}},
        {"a texture's right pixel", 55, 210, {255, 0, 255, 255}},
    };
    for (const Probe& p : probes) EXPECT_TRUE(pixelIs(*png, p.x, p.y, p.colour)) << p.what;

    // The label "<color=#ff0000>Red</color> black" in its box: red and dark glyph pixels, and
    // nothing drawn past its right half (the text is far shorter than the box).
    auto red = [](Color32 c) { return c.r > 180 && c.g < 90 && c.b < 90; };
    auto dark = [](Color32 c) { return c.r < 90 && c.g < 90 && c.b < 90; };
    EXPECT_GT(countPixels(*png, 150, 200, 240, 60, red), 40);
    EXPECT_GT(countPixels(*png, 150, 200, 240, 60, dark), 40);
    EXPECT_EQ(countPixels(*png, 150, 150, 240, 45, [](Color32 c) { return c.r < 200; }), 0) << "text below its box";
}

TEST_F(CardTest, PixelsReadBackByRectangleNowAndAfterTheNextFrame) {
    renderer->drawFrame();
    const auto box = renderer->readPixels({20, 20, 100, 60});
    ASSERT_EQ(box->width(), 100);
    ASSERT_EQ(box->height(), 60);
    EXPECT_EQ(countPixels(*box, 0, 0, 100, 60, [](Color32 c) { return c == kRed; }), 100 * 60 - 20 * 20)
        << "all red but the green square in front";
    EXPECT_TRUE(pixelIs(*box, 45, 25, kGreen));

    // Answered once, after the next drawn frame: the change made before it shows.
    renderer->attach(engine, false);
    card->find("RedBox")->getComponent<platform::ui::Image>()->setColor({0, 0, 1, 1});
    int answers = 0;
    std::shared_ptr<platform::ui::Texture> got;
    renderer->requestPixels({20, 20, 10, 10}, [&](std::shared_ptr<platform::ui::Texture> t) {
        ++answers;
        got = std::move(t);
    });
    EXPECT_EQ(answers, 0);
    step.frames(2);
    ASSERT_EQ(answers, 1);
    EXPECT_TRUE(pixelIs(*got, 5, 5, kBlue));
    // A rectangle over the edge is cut to the screen.
    EXPECT_EQ(renderer->readPixels({390, 290, 50, 50})->width(), 10);
}

// The attached loop draws a frame only when what it would draw differs from what the target
// shows; a picture asked for is drawn on demand, and each change is drawn in its own frame.
TEST_F(CardTest, AFrameThatChangesNothingOnScreenIsNotDrawnAgain) {
    renderer->attach(engine, false);
    const auto drawnAfter = [&](int frames) {
        const long before = renderer->drawStats().drawn;
        step.frames(frames);
        return renderer->drawStats().drawn - before;
    };
    EXPECT_EQ(drawnAfter(1), 1) << "the first frame";
    EXPECT_EQ(drawnAfter(30), 0) << "standing still";
    EXPECT_EQ(renderer->drawStats().frames, 31);

    platform::Node& red = *card->find("RedBox");
    auto* picture = card->find("Picture")->getComponent<platform::ui::RawImage>();
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"a colour", [&] { red.getComponent<platform::ui::Image>()->setColor({0, 0, 1, 1}); }},
        {"a position", [&] { red.setAnchoredPosition(red.anchoredPosition() + platform::Vec2{3, 0}); }},
        {"a node hidden", [&] { red.setActive(false); }},
        {"a node shown", [&] { red.setActive(true); }},
        {"the pixels of a shown texture",
         [&] {
             picture->texture()->setPixel(0, 0, {0, 0, 0, 255});
             picture->texture()->apply();
         }},
        {"the overlay", [&] { card->addComponent<OverlayProbe>(); }},
        {"the screen's size", [&] { platform::screen().setSize(380, 300); }},
    };
    for (const auto& c : changes) {
        c.change();
        EXPECT_EQ(drawnAfter(1), 1) << c.what;
        EXPECT_EQ(drawnAfter(5), 0) << "after " << c.what;
    }

    // A request draws the frame again and reads what it shows now.
    std::shared_ptr<platform::ui::Texture> got;
    renderer->requestPixels({0, 0, 400, 300}, [&](std::shared_ptr<platform::ui::Texture> t) { got = std::move(t); });
    EXPECT_EQ(drawnAfter(1), 1) << "asked for a picture";
    ASSERT_NE(got, nullptr);
    renderer->drawFrame();
    const auto now = renderer->readPixels({0, 0, 400, 300});
    ASSERT_EQ(got->width(), now->width());
    EXPECT_EQ(got->rgba(), now->rgba()) << "the picture given is the current one";
    const std::string file = (scratch / "asked.png").string();
    bool saved = false;
    renderer->requestScreenshot(file, [&](bool ok, const std::string&) { saved = ok; });
    EXPECT_EQ(drawnAfter(1), 1) << "asked for a screenshot";
    EXPECT_TRUE(saved);
}

TEST_F(CardTest, APhotoSizedPictureIsDrawnWhole) {
    // A camera photo: left half yellow, right half magenta, as the small picture above.
    auto photo = std::make_shared<platform::ui::Texture>(1440, 1080, Color32{255, 255, 0, 255});
    for (int y = 0; y < 1080; ++y)
        for (int x = 720; x < 1440; ++x) photo->setPixel(x, y, {255, 0, 255, 255});
    photo->apply();
    auto* picture = card->find("Picture")->getComponent<platform::ui::RawImage>();
    picture->setTexture(photo);
    // Shown as a photo viewer shows it: most of a phone's screen.
    platform::screen().setSize(1080, 1920);
    auto& rt = picture->node().rectTransform();
    rt.setAnchors({0, 0}, {0, 0});
    rt.setPivot({0, 0});
    rt.setAnchoredPosition({20, 400});
    rt.setSizeDelta({1040, 780});
    for (int frame = 0; frame < 3; ++frame) renderer->drawFrame();

    const platform::ui::Rect r = picture->node().rectTransform().screenRect();
    const int x0 = static_cast<int>(std::ceil(r.x)) + 1, y0 = static_cast<int>(std::ceil(r.y)) + 1;
    const int w = static_cast<int>(std::floor(r.width)) - 2, h = static_cast<int>(std::floor(r.height)) - 2;
    const auto shown = renderer->readPixels({static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(w),
                                             static_cast<float>(h)});
    const auto near = [](Color32 a, Color32 b) {
        return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8;
    };
    // Every pixel is one of the two halves' colours, each on its own side (the middle column may blend).
    const int wrong = countPixels(*shown, 0, 0, w, h, [&](Color32 c) {
        return !near(c, {255, 255, 0, 255}) && !near(c, {255, 0, 255, 255});
    });
    EXPECT_LE(wrong, h) << "of " << w * h;
    EXPECT_EQ(countPixels(*shown, 0, 0, w / 2 - 1, h, [&](Color32 c) { return near(c, {255, 255, 0, 255}); }),
              (w / 2 - 1) * h);
    EXPECT_EQ(countPixels(*shown, w / 2 + 2, 0, w - w / 2 - 2, h, [&](Color32 c) { return near(c, {255, 0, 255, 255}); }),
              (w - w / 2 - 2) * h);
}

TEST_F(CardTest, OverlayCommandsAreDrawnOverTheTree) {
    card->addComponent<OverlayProbe>();
    renderer->attach(engine, false);
    step.frames(1);
    const auto shot = renderer->readPixels({0, 0, 400, 300});
    // Top-left (300, 10, 80, 30) is bottom-left (300, 260); the button's fill is the background
    // tint shaded, its label dark.
    EXPECT_TRUE(pixelIs(*shot, 305, 285, {204, 204, 204, 255}));
    EXPECT_GT(countPixels(*shot, 301, 261, 78, 28, [](Color32 c) { return c.r < 100; }), 10);
}

TEST_F(CardTest, LayoutMeasuresWithTheRealFontWhileARendererLives) {
    platform::ui::Text& label = *card->find("Label")->getComponent<platform::ui::Text>();
    label.setText("iiii");
    const float narrow = label.preferredWidth();
    label.setText("WWWW");
    const float wide = label.preferredWidth();
    EXPECT_GT(wide, narrow * 2) << "proportional glyphs";
    EXPECT_GT(label.preferredHeight(), 0);
    renderer.reset();
    EXPECT_FLOAT_EQ(label.preferredWidth(), 4 * 16) << "the fixed metric is back";
}

// The house face has the widths the screens' fixed boxes were laid out for: the host's
// Troubleshoot button is 200 x 50, its text 30 pixels and bold (a wider face ran past both of
// its edges).
TEST_F(CardTest, TheHouseFaceHoldsTheTroubleshootTextInItsButton) {
    platform::ui::Text& label = *card->find("Label")->getComponent<platform::ui::Text>();
    label.setFontSize(30);
    label.setFontStyle(platform::ui::FontStyle::Bold);
    label.setText("Troubleshoot");
    EXPECT_GT(label.preferredWidth(), 120) << "measured with the real face";
    EXPECT_LE(label.preferredWidth(), 200);
}

TEST_F(CardTest, TheFontsStayUntilTheLastRendererGoes) {
    platform::ui::Text& label = *card->find("Label")->getComponent<platform::ui::Text>();
    label.setText("WWWW");
    const float withFonts = label.preferredWidth();
    auto second = platform::render::Renderer::offscreen();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(platform::render::Renderer::current(), second.get());
    renderer.reset();
    EXPECT_EQ(platform::render::Renderer::current(), second.get());
    EXPECT_FLOAT_EQ(label.preferredWidth(), withFonts) << "the one left still draws with the fonts";
    second.reset();
    EXPECT_EQ(platform::render::Renderer::current(), nullptr);
    EXPECT_FLOAT_EQ(label.preferredWidth(), 4 * 16);
}

// A renderer made between frames (a screenshot of a headless run) draws before the next layout
// phase: the rectangles sized by texts are laid out again with its fonts as it is made.
TEST_F(CardTest, ARendererMadeAfterLayoutLaysTheTreeOutWithItsFonts) {
    renderer.reset();
    platform::Node& label = *card->find("Label");
    label.getComponent<platform::ui::Text>()->setText("WWWW");
    label.addComponent<platform::ui::ContentSizeFitter>().setHorizontalFit(platform::ui::ContentSizeFitter::Fit::PreferredSize);
    step.frames(1);
    EXPECT_FLOAT_EQ(label.rectTransform().width(), 4 * 16) << "laid out with the fixed metric";
    renderer = platform::render::Renderer::offscreen();
    const float measured = label.getComponent<platform::ui::Text>()->preferredWidth();
    EXPECT_NE(measured, 4 * 16);
    EXPECT_FLOAT_EQ(label.rectTransform().width(), measured);
}

// Glyphs are measured at the size they are drawn at: at a canvas scale of 0.5 a 32-unit label is
// measured as 16-pixel glyphs, whose hinted advances are not half of the 32-pixel ones.
TEST_F(CardTest, TextIsMeasuredAtItsCanvasScale) {
    platform::ui::Text& label = *card->find("Label")->getComponent<platform::ui::Text>();
    label.setText("mmmmmmmmmm wwwwwwwwww");
    const float atOne = label.preferredWidth();
    auto& scaler = card->addComponent<platform::ui::CanvasScaler>();
    scaler.setScaleFactor(0.5f);
    EXPECT_FLOAT_EQ(label.pixelScale(), 0.5f);
    const float atHalf = label.preferredWidth();
    platform::ui::TextStyle style;
    style.size = 16;
    EXPECT_FLOAT_EQ(atHalf, platform::ui::measureText(label.runs(), style, 0).width * 2);
    EXPECT_NE(atHalf, atOne) << "this face's advances do not scale linearly, or the test text says nothing";
}

TEST_F(CardTest, UnwritablePngReportsTheError) {
    renderer->drawFrame();
    std::filesystem::create_directories(scratch / "taken.png");  // a folder where the file should go
    std::string error;
    EXPECT_FALSE(renderer->savePng((scratch / "taken.png").string(), &error));
    EXPECT_NE(error.find("taken.png"), std::string::npos) << error;
}

TEST_F(RenderFixture, OffscreenTargetFollowsTheScreenSize) {
    auto renderer = platform::render::Renderer::offscreen();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->width(), 400);
    platform::screen().setSize(200, 100);
    renderer->drawFrame();
    EXPECT_EQ(renderer->width(), 200);
    EXPECT_EQ(renderer->height(), 100);
    EXPECT_EQ(platform::render::Renderer::current(), renderer.get());
    renderer.reset();
    EXPECT_EQ(platform::render::Renderer::current(), nullptr);
}

}  // namespace
