// The progress bar and the spinner as drawn, at the app's canvas scale (1080 x 1920 on a
// 540 x 960 screen): what a driver sees while the synchronisation waits, counts in percent and
// counts tables, and the ring turning the way the user expects.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "WidgetTestSupport.h"
#include "platform/Templates.h"
#include "platform/render/Renderer.h"
#include "widgets/Loading.h"
#include "widgets/ProcessBar.h"

using namespace platform;
using platform::ui::Color32;

namespace {

// Green has to lead both other channels by more than 60, which rules out white and grey, where the
// channels are about equal.
bool isGreen(Color32 c) { return c.g > 120 && c.g > c.r + 60 && c.g > c.b + 60; }
bool isWhite(Color32 c) { return c.r > 200 && c.g > 200 && c.b > 200; }
// Compares blue with red only, so a colour with a strong green part, such as cyan, passes as well.
bool isBlue(Color32 c) { return c.b > 120 && c.b > c.r + 50; }
// The ring's blue, down to its faded tail.
bool isRing(Color32 c) { return c.b > 80 && c.b > c.r + 25; }

struct ProcessBarDrawnTest : widget_testing::WidgetFixture {
    widget_testing::ResourcesAt resources{"resources"};
    std::unique_ptr<render::Renderer> renderer;
    std::shared_ptr<ui::Texture> shot;

    void SetUp() override {
        // The canvas is 1080 units wide and the screen 540 pixels, so one pixel is two units.
        // Sizes checked in these tests are in pixels: a card 480 wide is 960 units.
        screen().setSize(540, 960);
        auto& scaler = canvas->addComponent<ui::CanvasScaler>();
        scaler.setScaleMode(ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
        scaler.setReferenceResolution({1080, 1920});
        // A white scene under the overlays, so the backdrop's dimming shows.
        Node& scene = box("Scene", nullptr, {0, 0}, {1080, 1920});
        scene.getComponent<ui::Image>()->setColor({1, 1, 1, 1});
        renderer = render::Renderer::offscreen();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the
        // renderer without checking it.
        ASSERT_NE(renderer, nullptr);
    }
    // ASSERT_NE cannot be used in a function that returns a value, so a missing template is only
    // noted here and the caller has to assert on the result before using it.
    Node* overlay(const std::string& path) {
        Node* n = instantiate(path, canvas);
        EXPECT_NE(n, nullptr);
        return n;
    }
    // Runs a frame first, so that changes made by the test reach the layout, then renders and
    // reads the pixels back. It has to be called after a change and before at() or count(), which
    // read the last shot.
    void draw() {
        step.frames(1);
        renderer->drawFrame();
        shot = renderer->readPixels({0, 0, 540, 960});
        // Leaves only draw() on failure, not the test that called it.
        ASSERT_NE(shot, nullptr);
    }
    Color32 at(float x, float y) const { return shot->pixel(static_cast<int>(x), static_cast<int>(y)); }
    // Counts the pixels in a rectangle that satisfy the predicate. The loops are clamped to the
    // image, so a rectangle reaching past the edge counts only its visible part and one wholly
    // outside gives 0.
    int count(const ui::Rect& r, const std::function<bool(Color32)>& is) const {
        int n = 0;
        for (int y = std::max(0, static_cast<int>(r.y)); y < std::min(shot->height(), static_cast<int>(r.y + r.height)); ++y)
            for (int x = std::max(0, static_cast<int>(r.x)); x < std::min(shot->width(), static_cast<int>(r.x + r.width)); ++x)
                n += is(shot->pixel(x, y));
        return n;
    }
    // Screen rectangles have y growing upwards, as the checks below rely on: the upper quarters
    // start at y + h, and "above" means a larger y.
    static ui::Rect rectOf(const Node& n) { return n.rectTransform().screenRect(); }
    // The fill's colour a fraction of the way along the slider, on its middle line.
    Color32 sliderAt(const ProcessBar& bar, float fraction) const {
        const ui::Rect r = rectOf(bar.ProcessSlider->node());
        return at(r.x + r.width * fraction, r.y + r.height / 2);
    }
};

TEST_F(ProcessBarDrawnTest, TheBarWaitingCountingInPercentAndCountingTables) {
    Node* root = overlay("Game2D/Common/ProcessBar/ProcessBar");
    ASSERT_NE(root, nullptr);
    ProcessBar& bar = *root->getComponent<ProcessBar>();
    const Node& text = bar.Processtext->node();
    const Node& cancel = bar.CancelBtn->node();

    // Waiting: the description alone, an empty bar.
    bar.SetProcess(std::nullopt, "Please wait");
    draw();
    // A point near the screen's corner, where the scene is pure white at 255. A value between 90
    // and 170 shows that the backdrop darkens it without hiding it.
    const Color32 dimmed = at(10, 10);
    EXPECT_TRUE(dimmed.r > 90 && dimmed.r < 170) << "the scene lies dimmed under the backdrop: " << int(dimmed.r);
    const ui::Rect card = rectOf(*root->findChild("Card"));
    EXPECT_NEAR(card.width, 480, 1);
    EXPECT_NEAR(card.height, 190, 1);
    EXPECT_GT(count(rectOf(text), isWhite), 40) << "the description is drawn";
    EXPECT_EQ(count(rectOf(text), isGreen), 0);
    EXPECT_EQ(count(rectOf(bar.ProcessSlider->node()), isGreen), 0) << "nothing filled yet";
    // More than half of the button's area must be blue, which leaves room for the title and the
    // edges.
    EXPECT_GT(count(rectOf(cancel), isBlue), rectOf(cancel).width * rectOf(cancel).height / 2) << "the button";
    EXPECT_GT(count(rectOf(cancel), isWhite), 20) << "its title";

    // Percent: 20 of 80 fills a quarter.
    bar.ProcessSlider->setMaxValue(80);
    // The maximum is set before the value because the percentage is worked out from both.
    bar.usePercent = true;
    bar.SetProcess(20.0f, "Uploading data ");
    draw();
    EXPECT_TRUE(isGreen(sliderAt(bar, 0.05f)));
    // 20 of 80 ends the fill at 0.25 of the width. Sampling at 0.22 and 0.28 brackets that end and
    // leaves a little room for its edge.
    EXPECT_TRUE(isGreen(sliderAt(bar, 0.22f)));
    EXPECT_FALSE(isGreen(sliderAt(bar, 0.28f)));
    EXPECT_FALSE(isGreen(sliderAt(bar, 0.9f)));
    EXPECT_EQ(count(rectOf(text), isGreen), 0) << "the percentage is white";

    // Total: 3 of 10 tables, the numbers in green.
    bar.usePercent = false;
    // Takes effect only with usePercent cleared, because the percent form wins when both are set.
    bar.showTotal = true;
    bar.ProcessSlider->setMaxValue(10);
    bar.SetProcess(3.0f, "Downloading data...");
    bar.SetHelpText("canceling synchronization");
    draw();
    // 3 of 10 ends the fill at 0.30, bracketed here by 0.27 and 0.33.
    EXPECT_TRUE(isGreen(sliderAt(bar, 0.27f)));
    EXPECT_FALSE(isGreen(sliderAt(bar, 0.33f)));
    EXPECT_GT(count(rectOf(text), isGreen), 15) << "value and maximum in green";
    EXPECT_GT(count(rectOf(text), isWhite), 40) << "the description in white";
    // Bright pixels with equal red and green count, so the line may be white or a light neutral
    // shade, but green or blue drawing is not mistaken for it.
    EXPECT_GT(count(rectOf(bar.HelpText->node()), [](Color32 c) { return c.r > 150 && c.r == c.g; }), 20)
        << "the help line";
    const ui::Rect help = rectOf(bar.HelpText->node());
    EXPECT_GE(help.y, rectOf(cancel).y + rectOf(cancel).height) << "the help line sits above the button";
    EXPECT_LE(help.y + help.height, rectOf(bar.ProcessSlider->node()).y) << "and below the bar";
}

// The ring's gap is in the upper right quarter of the image; a quarter turn clockwise takes it
// to the lower right.
TEST_F(ProcessBarDrawnTest, TheSpinnersRingAndItsClockwiseTurn) {
    Node* root = overlay("Game2D/Common/Loading/Loading");
    ASSERT_NE(root, nullptr);
    Loading& spinner = *root->getComponent<Loading>();
    // draw() runs a frame before rendering, and a turning ring would move the gap between the
    // quarters. Speed 0 keeps it where the template puts it.
    spinner.Speed = 0;
    draw();
    const ui::Rect square = rectOf(*spinner.RootRectTransform);
    // 0.3 of 1080 is 324 canvas units, which is 162 pixels at two units to a pixel.
    EXPECT_NEAR(square.width, 324 / 2.0f, 1) << "30 % of the canvas's 1080 units";
    const ui::Rect image = rectOf(spinner.LoadingImage->node());
    ASSERT_GT(image.width, 20);
    // Counts ring pixels in the four quarters of the current shot, so draw() must run before a
    // call. The rectangle is the one measured before the turn, and both counts use it, which keeps
    // the quarters comparable.
    const auto quarters = [&] {
        const float w = image.width / 2, h = image.height / 2;
        struct {
            int upperLeft, upperRight, lowerLeft, lowerRight;
        } q{count({image.x, image.y + h, w, h}, isRing), count({image.x + w, image.y + h, w, h}, isRing),
            count({image.x, image.y, w, h}, isRing), count({image.x + w, image.y, w, h}, isRing)};
        return q;
    };
    auto q = quarters();
    EXPECT_GT(q.upperLeft, 100);
    EXPECT_GT(q.lowerLeft, 100);
    EXPECT_GT(q.lowerRight, 100);
    // The gap need not be empty, only clearly thinner: with 500 ring pixels in the upper left,
    // fewer than 100 may lie here.
    EXPECT_LT(q.upperRight, q.upperLeft / 5) << "the gap";
    EXPECT_GT(count(rectOf(spinner.LoadingText->node()), isWhite), 20) << "the label";

    // Positive angles turn counterclockwise, so -90 is the clockwise quarter turn.
    spinner.LoadingImage->node().rectTransform().setRotation(-90);
    draw();
    q = quarters();
    // The quarter that held the gap must now be filled, or a ring that had merely faded would pass
    // too.
    EXPECT_GT(q.upperRight, 100);
    EXPECT_LT(q.lowerRight, q.lowerLeft / 5) << "the gap has turned clockwise";
}

}  // namespace
