// The zoom of the photo viewer: the mouse wheel where there is no touch screen, the two-finger
// pinch where there is one, and the reset the viewer calls when it shows another picture.
#include <gtest/gtest.h>

#include <vector>

#include "WidgetTestSupport.h"
#include "widgets/ScaleTouch.h"

using namespace platform;

namespace {

struct ScaleTouchTest : widget_testing::WidgetFixture {
    Node* photo = nullptr;
    ScaleTouch* zoom = nullptr;

    void SetUp() override {
        photo = &element("Photo", nullptr, {0, 0}, {1000, 1000});
        zoom = &photo->addComponent<ScaleTouch>();
        step.frames(1);
    }
    // The zoom as it is put on the element (x and y alike, z untouched).
    float shownScale() const {
        const Vec3 s = photo->localScale();
        EXPECT_FLOAT_EQ(s.x, s.y);
        EXPECT_FLOAT_EQ(s.z, 1);
        return s.x;
    }
};

struct WheelCase {
    const char* what;
    float from;
    float notches;  // a tenth of the axis each
    float expected;
};

TEST_F(ScaleTouchTest, WheelStepsByAHalfTenthANotchWithinBounds) {
    const std::vector<WheelCase> cases = {
        {"one notch: an axis of 0.1 gives 0.05", 1.0f, 1, 1.05f},
        {"one notch back", 1.0f, -1, 0.95f},
        {"several notches in one frame", 1.0f, 10, 1.5f},
        {"past the top stops at 2", 1.98f, 1, 2.0f},
        {"past the bottom stops at 0.3", 0.32f, -1, 0.3f},
        {"landing on the top stays there", 1.95f, 1, 2.0f},
        {"landing on the bottom stays there", 0.35f, -1, 0.3f},
        {"at the top a further notch changes nothing", 2.0f, 1, 2.0f},
    };
    input().setTouchSupported(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zoom->Reset_Scale();
        zoom->_zoom = c.from;
        input().scrollWheel(c.notches);
        step.frames(1);
        EXPECT_FLOAT_EQ(zoom->_zoom, c.expected);
        EXPECT_FLOAT_EQ(shownScale(), c.expected);
    }
}

TEST_F(ScaleTouchTest, TouchesAreIgnoredWithoutATouchScreen) {
    input().setTouchSupported(false);
    input().touchDown(1, {100, 100});
    input().touchDown(2, {300, 100});
    step.frames(1);
    input().touchMove(2, {600, 100});
    step.frames(3);
    EXPECT_FLOAT_EQ(zoom->_zoom, 1);
    EXPECT_FLOAT_EQ(shownScale(), 1);
}

TEST_F(ScaleTouchTest, PinchStepsOncePerFrameInWhichAFingerMoved) {
    input().setTouchSupported(true);
    input().touchDown(1, {100, 100});
    input().touchDown(2, {300, 100});
    step.frames(1);
    // Placing the fingers only records where they are.
    EXPECT_FLOAT_EQ(zoom->_zoom, 1);
    EXPECT_EQ(zoom->oldPosition1, (Vec2{100, 100}));
    EXPECT_EQ(zoom->oldPosition2, (Vec2{300, 100}));

    // Spreading, however far, is one step in.
    input().touchMove(2, {900, 100});
    step.frames(1);
    EXPECT_FLOAT_EQ(zoom->_zoom, 1.01f);
    EXPECT_FLOAT_EQ(shownScale(), 1.01f);
    EXPECT_EQ(zoom->oldPosition2, (Vec2{900, 100}));

    // Held still: nothing but the positions.
    step.frames(2);
    EXPECT_FLOAT_EQ(zoom->_zoom, 1.01f);

    // A finger that moves while the distance stays exactly the same counts as closing.
    input().touchMove(2, {100, 900});
    step.frames(1);
    EXPECT_FLOAT_EQ(zoom->_zoom, 1.0f);

    // Closing.
    input().touchMove(1, {100, 500});
    step.frames(1);
    EXPECT_FLOAT_EQ(zoom->_zoom, 0.99f);

    // One finger lifted: no pinch.
    input().touchUp(2);
    step.frames(1);
    input().touchMove(1, {100, 200});
    step.frames(1);
    EXPECT_FLOAT_EQ(zoom->_zoom, 0.99f);
}

TEST_F(ScaleTouchTest, PinchNeverLeavesItsBounds) {
    input().setTouchSupported(true);
    input().touchDown(1, {100, 100});
    input().touchDown(2, {110, 100});
    step.frames(1);
    zoom->_zoom = 1.995f;
    for (int i = 1; i <= 3; ++i) {
        input().touchMove(2, {110.0f + 10 * i, 100});
        step.frames(1);
    }
    EXPECT_FLOAT_EQ(zoom->_zoom, 2.0f);
    EXPECT_FLOAT_EQ(shownScale(), 2.0f);

    zoom->_zoom = 0.305f;
    for (int i = 1; i <= 3; ++i) {
        input().touchMove(2, {140.0f - 10 * i, 100});
        step.frames(1);
    }
    EXPECT_FLOAT_EQ(zoom->_zoom, 0.3f);
    EXPECT_FLOAT_EQ(shownScale(), 0.3f);
}

TEST_F(ScaleTouchTest, ResetRestoresScaleOneAtOnceAndZoomingGoesOnFromThere) {
    input().setTouchSupported(false);
    input().scrollWheel(10);
    step.frames(1);
    ASSERT_FLOAT_EQ(shownScale(), 1.5f);

    zoom->Reset_Scale();
    EXPECT_FLOAT_EQ(zoom->_zoom, 1);
    EXPECT_FLOAT_EQ(zoom->_lastzoom, 1);
    EXPECT_FLOAT_EQ(shownScale(), 1);

    input().scrollWheel(1);
    step.frames(1);
    EXPECT_FLOAT_EQ(shownScale(), 1.05f);
}

TEST_F(ScaleTouchTest, SteppingByHandKeepsTheBounds) {
    zoom->_zoom = 1.995f;
    zoom->ZoomIn();
    EXPECT_FLOAT_EQ(shownScale(), 2.0f);
    zoom->ZoomIn();
    EXPECT_FLOAT_EQ(shownScale(), 2.0f);
    zoom->_zoom = 0.305f;
    zoom->ZoomOut();
    EXPECT_FLOAT_EQ(shownScale(), 0.3f);
}

}  // namespace
