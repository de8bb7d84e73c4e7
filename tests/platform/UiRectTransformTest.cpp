/*
 * Checks how a screen rectangle follows from anchors, pivot, position and size, and what canvas
 * scale, rotation and a zero scale do to it. The tests set values on a node and read the result
 * straight away, without running a frame. The expected numbers rest on a screen of 1000 x 2000
 * with y running up.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/Graphic.h"

using namespace platform;
using namespace platform::ui;
namespace {

using UiRectTest = testing_support::UiFixture;

// Anchors are fractions of the parent's size. The width and height are the anchors' span plus
// sizeDelta, and anchoredPosition leads from the anchors to the element's pivot.
struct RectCase {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect screen;
};

void expectRect(const Rect& got, const Rect& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
    EXPECT_NEAR(got.width, want.width, 1e-3) << what;
    EXPECT_NEAR(got.height, want.height, 1e-3) << what;
}

}  // namespace

// The parent is 400 x 200 with its lower-left corner at (100, 100).
TEST_F(UiRectTest, RectanglesFollowAnchorsPivotPositionAndSize) {
    Node& parent = element("Parent", nullptr, {100, 100}, {400, 200});
    // With the margin the width is 400 - 20 = 380, and the centred pivot at 300 puts the left edge
    // at 300 - 190 = 110. In the top-left case the pivot lands on (110, 290), so the lower edge is
    // 290 - 20 = 270.
    const RectCase cases[] = {
        {"centred point anchors", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {250, 175, 100, 50}},
        {"stretched with a margin", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -20}, {110, 110, 380, 180}},
        {"top-left corner", {0, 1}, {0, 1}, {0, 1}, {10, -10}, {50, 20}, {110, 270, 50, 20}},
        {"bottom strip", {0, 0}, {1, 0}, {.5f, 0}, {0, 5}, {0, 30}, {100, 105, 400, 30}},
        {"top-right by its own top-right", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {40, 40}, {460, 260, 40, 40}},
        {"stretched wider than the parent", {0, 0}, {1, 1}, {0, 0}, {-10, 0}, {20, 0}, {90, 100, 420, 200}},
    };
    for (const auto& c : cases) {
        Node& n = createNode(c.what, &parent);
        auto& r = n.rectTransform();
        r.setAnchors(c.anchorMin, c.anchorMax);
        r.setPivot(c.pivot);
        r.setAnchoredPosition(c.anchoredPosition);
        r.setSizeDelta(c.sizeDelta);
        expectRect(r.screenRect(), c.screen, c.what);
        EXPECT_NEAR(r.width(), c.screen.width, 1e-3) << c.what;
        EXPECT_EQ(n.anchoredPosition(), c.anchoredPosition) << "the node's accessor reads the rectangle";
    }
}

TEST_F(UiRectTest, EdgeOffsetsAndParentEdgeInsetsMoveOneEdgeAtATime) {
    Node& parent = element("Parent", nullptr, {100, 100}, {400, 200});
    Node& n = createNode("Child", &parent);
    auto& r = n.rectTransform();
    r.setAnchors({0, 0}, {1, 1});
    r.setSizeDelta({0, 0});
    // Offsets are measured from the anchors, here the parent's corners: (100, 100) becomes (110,
    // 120) and (500, 300) becomes (470, 260), which leaves 360 x 140.
    r.setOffsetMin({10, 20});
    r.setOffsetMax({-30, -40});
    expectRect(r.screenRect(), {110, 120, 360, 140}, "offsets");
    EXPECT_EQ(r.offsetMin(), (Vec2{10, 20}));
    EXPECT_EQ(r.offsetMax(), (Vec2{-30, -40}));

    // The offset bar of a scene: its top edge moved down, its height kept.
    r.setOffsetMax({r.offsetMax().x, -100});
    // The bottom edge stays at 120 and the top comes down to 300 - 100 = 200, so the height is now
    // 80.
    expectRect(r.screenRect(), {110, 120, 360, 80}, "top edge only");

    // Each call places and sizes one axis and leaves the other alone, so it takes two to set the
    // whole rectangle. From the top: 300 - 15 - 60 = 225.
    r.setInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 15, 60);
    r.setInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 5, 70);
    expectRect(r.screenRect(), {105, 225, 70, 60}, "inset from the top and the left");
    r.setInsetAndSizeFromParentEdge(RectTransform::Edge::Right, 0, 50);
    r.setInsetAndSizeFromParentEdge(RectTransform::Edge::Bottom, 10, 20);
    expectRect(r.screenRect(), {450, 110, 50, 20}, "inset from the right and the bottom");

    r.setAnchors({0, 0}, {1, 0});
    r.setSizeWithCurrentAnchors(0, 100);
    EXPECT_NEAR(r.width(), 100, 1e-3);
    EXPECT_NEAR(r.sizeDelta().x, -300, 1e-3) << "the size delta absorbs the anchors' span";
}

TEST_F(UiRectTest, TheRootCanvasCoversTheScreenInUnitsOfItsScaleFactor) {
    struct Case {
        const char* what;
        CanvasScaler::ScaleMode mode;
        float factor;
        Vec2 reference;
        float match;
        float expected;
    };
    // Matching the width gives 1000 / 500 = 2, matching the height 2000 / 1000 = 2. Half way
    // between the factors 1 and 2 the logarithms are averaged, which gives the square root of 2
    // and not 1.5.
    const Case cases[] = {
        {"constant 1", CanvasScaler::ScaleMode::ConstantPixelSize, 1, {}, 0, 1},
        {"constant 2", CanvasScaler::ScaleMode::ConstantPixelSize, 2, {}, 0, 2},
        {"reference width matched", CanvasScaler::ScaleMode::ScaleWithScreenSize, 1, {500, 1000}, 0, 2},
        {"reference height matched", CanvasScaler::ScaleMode::ScaleWithScreenSize, 1, {1000, 1000}, 1, 2},
        {"width matched on the same", CanvasScaler::ScaleMode::ScaleWithScreenSize, 1, {1000, 1000}, 0, 1},
        {"half way in log space", CanvasScaler::ScaleMode::ScaleWithScreenSize, 1, {1000, 1000}, 0.5f, 1.41421356f},
    };
    auto& scaler = canvas->addComponent<CanvasScaler>();
    Node& child = element("Child", nullptr, {0, 0}, {100, 100});
    for (const auto& c : cases) {
        // One scaler serves all cases, so each sets all four values and nothing carries over.
        scaler.setScaleMode(c.mode);
        scaler.setScaleFactor(c.factor);
        scaler.setReferenceResolution(c.reference);
        scaler.setMatchWidthOrHeight(c.match);
        EXPECT_NEAR(canvas->getComponent<Canvas>()->scaleFactor(), c.expected, 1e-4) << c.what;
        EXPECT_NEAR(canvas->rectTransform().width(), 1000 / c.expected, 1e-2) << c.what;
        expectRect(canvas->rectTransform().screenRect(), {0, 0, 1000, 2000}, c.what);
        expectRect(child.rectTransform().screenRect(), {0, 0, 100 * c.expected, 100 * c.expected}, c.what);
        EXPECT_NEAR(child.rectTransform().lossyScale().x, c.expected, 1e-4) << c.what;
    }
}

TEST_F(UiRectTest, ReferencePixelsPerUnitSetTheNativeSizeOfSprites) {
    auto& scaler = canvas->addComponent<CanvasScaler>();
    Node& n = element("Picture", nullptr, {0, 0}, {10, 10});
    auto& image = n.addComponent<Image>();
    image.setSprite(Sprite::fromTexture(std::make_shared<Texture>(200, 100)));
    // The texture's 200 pixels are scaled by the reference over 100: 200 * 50 / 100 = 100. The
    // size is taken over by setNativeSize(), so it follows each change of the reference.
    for (const auto& [reference, size] : {std::pair{100.f, Vec2{200, 100}}, {50.f, Vec2{100, 50}}}) {
        scaler.setReferencePixelsPerUnit(reference);
        image.setNativeSize();
        EXPECT_EQ(n.rectTransform().size(), size) << reference;
    }
}

TEST_F(UiRectTest, ScreenPointsAreInsideAfterRotationAndNeverInsideACollapsedElement) {
    Node& n = element("Turned", nullptr, {0, 0}, {100, 50});
    n.rectTransform().setPivot({.5f, .5f});
    n.rectTransform().setAnchoredPosition({500, 1000});
    n.rectTransform().setRotation(90);
    expectRect(n.rectTransform().screenRect(), {475, 950, 50, 100}, "a quarter turn");
    // Turned, the element covers 475 to 525 across and 950 to 1050 up. Unturned, the first point
    // would miss and the second would hit, so both checks depend on the rotation.
    EXPECT_TRUE(n.rectTransform().containsScreenPoint({500, 1045}));
    EXPECT_FALSE(n.rectTransform().containsScreenPoint({540, 1000}));

    Node& child = element("Child", &n, {0, 0}, {10, 10});
    Vec2 local;
    EXPECT_TRUE(child.rectTransform().screenToLocal({500, 1000}, local));
    // A zero scale flattens the element, and no screen point can be mapped back into it. The
    // child's own scale is unchanged, but its mapping goes through the parent's.
    n.setLocalScale({0, 1, 1});
    EXPECT_FALSE(n.rectTransform().containsScreenPoint({500, 1000}));
    EXPECT_FALSE(child.rectTransform().screenToLocal({500, 1000}, local)) << "collapsed by a parent";
}
