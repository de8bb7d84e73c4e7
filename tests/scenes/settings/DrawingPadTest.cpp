// The signature pad's drawing surface: its brush, its strokes on the texture and its clearing.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "platform/ui/Graphic.h"
#include "scenes/settings/DrawingPad.h"
#include "scenes/settings/SettingsComponents.h"
#include "widgets/WidgetTestSupport.h"

namespace {

using platform::Vec2;

struct DrawingPadTest : widget_testing::WidgetFixture {
    // A 400 x 200 surface with its lower-left corner at (100, 100), scale 1.
    platform::Node* surface = nullptr;
    DrawingPad* pad = nullptr;

    DrawingPadTest() {
        RegisterSettingsComponents();
        surface = &element("Surface", nullptr, {100, 100}, {400, 200});
        surface->addComponent<platform::ui::RawImage>();
        pad = &surface->addComponent<DrawingPad>();
        step.frames(1);
    }

    bool black(int x, int y) const { return pad->m_tex->pixel(x, y) == platform::ui::Color32{0, 0, 0, 255}; }
    int blackCount() const {
        int n = 0;
        for (int y = 0; y < pad->m_tex->height(); ++y)
            for (int x = 0; x < pad->m_tex->width(); ++x) n += black(x, y);
        return n;
    }
    std::set<std::pair<float, float>> brushAt(float scale, Vec2 at) {
        pad->m_scale = scale;
        pad->m_drawingPoints.clear();
        pad->prepareDrawAtLocation(at.x, at.y);
        std::set<std::pair<float, float>> points;
        for (const Vec2& p : pad->m_drawingPoints) points.emplace(p.x, p.y);
        EXPECT_EQ(points.size(), pad->m_drawingPoints.size()) << "a point listed twice";
        return points;
    }
    // Screen point of a texture point (the surface is at scale 1).
    static Vec2 screen(float x, float y) { return {100 + x, 100 + y}; }
};

TEST_F(DrawingPadTest, TheBrushIsADiamondThatGrowsWithTheScale) {
    EXPECT_EQ(DrawingPad::brushCount(1), 2);
    EXPECT_EQ(DrawingPad::brushCount(2.5f), 3);
    EXPECT_EQ(DrawingPad::brushCount(3), 4);

    const std::set<std::pair<float, float>> plus{{10, 10}, {11, 10}, {9, 10}, {10, 11}, {10, 9}};
    EXPECT_EQ(brushAt(1, {10, 10}), plus);

    // Count 3: every point whose steps from the centre add up to at most 2.
    const auto diamond = brushAt(2.5f, {10, 10});
    EXPECT_EQ(diamond.size(), 13u);
    for (const auto& [x, y] : diamond) EXPECT_LE(std::abs(x - 10) + std::abs(y - 10), 2.0f);
}

TEST_F(DrawingPadTest, TheTextureHasTheSurfaceSizeAndStartsWhite) {
    ASSERT_NE(pad->m_tex, nullptr);
    EXPECT_EQ(pad->m_tex->width(), 400);
    EXPECT_EQ(pad->m_tex->height(), 200);
    EXPECT_EQ(surface->getComponent<platform::ui::RawImage>()->texture(), pad->m_tex);
    EXPECT_EQ(blackCount(), 0);
}

TEST_F(DrawingPadTest, AStrokeLeavingTheMarginsAndComingBackJoinsTheTwoPointsWithALine) {
    input().touchDown(0, screen(50, 50));
    step.frames(1);
    input().touchMove(0, screen(60, 50));
    step.frames(1);
    EXPECT_TRUE(black(60, 50));
    // Out past the right margin (6 from the edge), then down, then back in far below.
    input().touchMove(0, screen(397, 50));
    step.frames(1);
    input().touchMove(0, screen(397, 150));
    step.frames(1);
    const int outside = blackCount();
    input().touchMove(0, screen(160, 150));
    step.frames(1);
    input().touchUp(0);
    step.frames(1);

    EXPECT_GT(blackCount(), outside);
    // The straight line from (60, 50) to (160, 150) passes (110, 100); the path the finger
    // took outside (along x 397) drew nothing.
    EXPECT_TRUE(black(110, 100));
    // The steps go one pixel at a time and stop short of a fraction: the last falls at (159.7, 149.7).
    EXPECT_TRUE(black(159, 149));
    EXPECT_FALSE(black(396, 100));
    EXPECT_FALSE(black(300, 50));
}

TEST_F(DrawingPadTest, ReleasingEndsTheStroke) {
    input().touchDown(0, screen(50, 50));
    step.frames(1);
    input().touchMove(0, screen(60, 50));
    step.frames(1);
    input().touchUp(0);
    step.frames(2);
    EXPECT_EQ(pad->m_prevDrawLocation.x, 0);
    input().touchDown(0, screen(50, 150));
    step.frames(1);
    input().touchMove(0, screen(60, 150));
    step.frames(1);
    input().touchUp(0);
    step.frames(1);
    // No line between the two strokes.
    EXPECT_FALSE(black(60, 100));
}

TEST_F(DrawingPadTest, ShowingTheSurfaceAgainOrClearingItMakesItWhite) {
    ui.dragAt(screen(50, 50), {100, 40});
    ASSERT_GT(blackCount(), 0);
    const auto texture = pad->m_tex;
    surface->setActive(false);
    step.frames(1);
    surface->setActive(true);
    step.frames(1);
    EXPECT_EQ(pad->m_tex, texture);
    EXPECT_EQ(blackCount(), 0);

    ui.dragAt(screen(50, 50), {100, 40});
    ASSERT_GT(blackCount(), 0);
    pad->clearDrawing();
    EXPECT_EQ(blackCount(), 0);
    EXPECT_EQ(pad->m_prevDrawLocation.x, 0);
}

TEST_F(DrawingPadTest, ATextureSmallerThanTheSurfaceIsNeverWrittenOutside) {
    // The texture keeps its first size; strokes on the grown surface beyond it are skipped.
    surface->rectTransform().setSizeDelta({800, 400});
    surface->setActive(false);
    step.frames(1);
    surface->setActive(true);
    step.frames(1);
    ASSERT_EQ(pad->m_tex->width(), 400);
    ui.dragAt(screen(300, 100), {300, 60});
    EXPECT_EQ(pad->m_tex->width(), 400);
    EXPECT_EQ(pad->m_tex->height(), 200);
    EXPECT_GT(blackCount(), 0);
}

}  // namespace
