/*
 * Drives a scroll view with simulated touches and wheel turns and checks where its content rests
 * once frames have run. The fixture builds view and content for each test, and its driver shares
 * the frame stepper, so a drag runs frames of the same engine. Positions are read as the content's
 * offset from the view's top-left corner: 0 shows the top, and 1000 - 400 = 600 shows the bottom.
 */
#include <gtest/gtest.h>

#include <functional>

#include "UiTestSupport.h"
#include "platform/ui/Input.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/UiDriver.h"

using namespace platform;
using namespace platform::ui;

namespace {

// A 400 x 400 view (its own element is the viewport, masked) at the screen's corner over a
// content anchored at its top-left, 400 wide and 1000 high.
struct UiScrollViewTest : testing_support::UiFixture {
    Node* view = nullptr;
    Node* content = nullptr;
    ScrollView* scroll = nullptr;
    UiDriver driver{step};

    UiScrollViewTest() {
        view = &box("View", nullptr, {0, 0}, {400, 400});
        view->addComponent<Mask>();
        content = &box("Content", view, {0, 0}, {400, 1000});
        // box() anchors at the lower-left corner, so the content is re-anchored to the view's
        // top-left. The position comes last because it is measured from the anchor to the pivot.
        auto& r = content->rectTransform();
        r.setAnchors({0, 1}, {0, 1});
        r.setPivot({0, 1});
        r.setAnchoredPosition({0, 0});
        scroll = &view->addComponent<ScrollView>();
        scroll->setContent(content);
        scroll->setHorizontal(false);
    }
    float y() const { return content->anchoredPosition().y; }
};

// Records the view's state in every frame's updates.
struct Probe : Component {
    ScrollView* view = nullptr;
    std::vector<std::string> seen;
    // Runs during updates, so it shows what other components see mid-frame, not the state once the
    // frame has ended.
    void update() override { seen.push_back(std::string(view->isScrolling() ? "S" : "-") + (view->dragging() ? "D" : "-")); }
};

}  // namespace

// Drags go in five steps; the drag begins at the first (past the 10-pixel threshold), so the
// content follows four fifths of the way.
TEST_F(UiScrollViewTest, DragsMoveTheContentAlongEnabledAxesWithinItsEdges) {
    struct Case {
        const char* what;
        std::function<void(ScrollView&)> set;
        Vec2 start;
        Vec2 drag;
        Vec2 position;
    };
    // Clamping decides two cases: four fifths of -100 would be -80 but stops at 0, and four fifths
    // of 1000 would be 800 but stops at 600.
    const Case cases[] = {
        {"up", [](ScrollView&) {}, {0, 0}, {0, 100}, {0, 80}},
        {"down past the top edge", [](ScrollView&) {}, {0, 0}, {0, -100}, {0, 0}},
        {"up past the bottom edge", [](ScrollView&) {}, {0, 0}, {0, 1000}, {0, 600}},
        {"sideways with the horizontal axis off", [](ScrollView&) {}, {0, 0}, {100, 0}, {0, 0}},
        {"down, unrestricted", [](ScrollView& s) { s.setMovement(ScrollView::Movement::Unrestricted); }, {0, 0},
         {0, -100}, {0, -80}},
        {"a disabled view", [](ScrollView& s) { s.setEnabled(false); }, {0, 200}, {0, 100}, {0, 200}},
    };
    for (const auto& c : cases) {
        // The cases share one view, so whatever an earlier case switched is put back before the
        // next one sets its own.
        scroll->setEnabled(true);
        scroll->setMovement(ScrollView::Movement::Clamped);
        content->setAnchoredPosition(c.start);
        c.set(*scroll);
        driver.dragAt({200, 200}, c.drag);
        EXPECT_EQ(content->anchoredPosition(), c.position) << c.what;
    }
}

TEST_F(UiScrollViewTest, ASmallContentRestsAtTheTopAndTheWheelScrollsByItsSensitivity) {
    content->rectTransform().setSizeDelta({400, 300});
    content->setAnchoredPosition({0, -50});
    // Content shorter than the view has no range to scroll, so a frame without input is enough to
    // bring it from -50 to 0.
    step.frames(1);
    EXPECT_EQ(y(), 0);

    content->rectTransform().setSizeDelta({400, 1000});
    content->setAnchoredPosition({0, 100});
    input().moveMouse({200, 200});
    input().scrollWheel(1);
    step.frames(1);
    EXPECT_EQ(y(), 60) << "a notch away from the user shows what lies above";
    // One notch moved 40, from 100 to 60; twenty the other way would reach 860 and stop at the
    // bottom edge.
    input().scrollWheel(-20);
    step.frames(1);
    EXPECT_EQ(y(), 600);
}

TEST_F(UiScrollViewTest, ScrollingCountsFromTheEndOfTheFrameADragBeginsToTheEndOfTheFrameItEnds) {
    auto& probe = view->addComponent<Probe>();
    probe.view = scroll;
    step.frames(1);
    // Drops the record of the warm-up frame, leaving one entry for each of the five frames below.
    probe.seen.clear();
    input().touchDown(0, {200, 200});
    step.frames(1);
    input().touchMove(0, {200, 230});  // the drag begins in this frame
    step.frames(1);
    EXPECT_TRUE(scroll->isScrolling()) << "once that frame has ended";
    input().touchMove(0, {200, 260});
    step.frames(1);
    input().touchUp(0);  // and ends in this one
    step.frames(1);
    EXPECT_FALSE(scroll->isScrolling());
    step.frames(1);
    EXPECT_EQ(probe.seen, (std::vector<std::string>{"--", "-D", "SD", "S-", "--"}));
}

TEST_F(UiScrollViewTest, ARowWithEventsTakesTheDragUnlessItHandsItToTheView) {
    // The content's top lies at screen y 400, so this row covers 300 to 400 and the press at 350
    // lands on it.
    Node& row = box("Row", content, {0, 900}, {400, 100});  // the content's top row
    auto& trigger = row.addComponent<EventTrigger>();
    trigger.add(EventKind::Click, {});
    driver.dragAt({200, 350}, {0, 100});
    EXPECT_EQ(y(), 0) << "an element with an event list takes every kind of event";

    // All three kinds are passed on, so the view sees the drag begin, move and end as if it had
    // been hit itself.
    trigger.add(EventKind::DragBegin, [this](EventData& d) { scroll->onBeginDrag(d); });
    trigger.add(EventKind::Drag, [this](EventData& d) { scroll->onDrag(d); });
    trigger.add(EventKind::DragEnd, [this](EventData& d) { scroll->onEndDrag(d); });
    driver.dragAt({200, 350}, {0, 100});
    EXPECT_EQ(y(), 80);

    Node& last = box("Last", content, {0, 0}, {400, 100});  // the content's bottom row
    scroll->bringIntoView(last);
    EXPECT_EQ(y(), 600);
    scroll->bringIntoView(last);
    EXPECT_EQ(y(), 600) << "already in view";
    scroll->bringIntoView(row);
    EXPECT_EQ(y(), 0);
}

TEST_F(UiScrollViewTest, WithInertiaAReleasedDragRunsOnAndStops) {
    scroll->setInertia(true);
    driver.dragAt({200, 100}, {0, 250}, 5);
    const float released = y();
    step.frames(5);
    EXPECT_GT(y(), released);
    step.frames(600);
    // Exact equality over five more frames requires a velocity of exactly zero, not one that
    // merely gets small.
    const float rest = y();
    step.frames(5);
    EXPECT_EQ(y(), rest);
    EXPECT_EQ(scroll->velocity(), (Vec2{0, 0}));
}
