/*
 * Drives two host components with real nodes and synthetic input: a title bar with a back button,
 * and a router that passes drags from an inner list to the list around it. The router tests feed
 * drag events straight into handleEvent, then move the mouse and run frames. The outcome shows in
 * shouldSendEvent and in the inner list's enabled state, and it governs what later drags do. A
 * gesture therefore has to begin, move and be given frames before its outcome is checked.
 */
#include <gtest/gtest.h>

#include "host/NavigationBar.h"
#include "host/ScrollViewLayers.h"
#include "platform/ui/Text.h"
#include "host/MyScrollRect.h"
#include "widgets/WidgetTestSupport.h"

using namespace platform;
using platform::ui::EventData;
using platform::ui::EventKind;

namespace {

struct NavigationBarTest : widget_testing::WidgetFixture {};

TEST_F(NavigationBarTest, BackRunsTheOwnersActionWhenThereIsOne) {
    Node& bar = element("NavigationBar", nullptr, {0, 1800}, {1000, 200});
    Node& back = box("BackBtn", &bar, {0, 0}, {200, 200});
    Node& title = element("Title", &bar, {200, 0}, {600, 200});
    auto& label = title.addComponent<ui::Text>();
    // On an active node the component would wake inside addComponent, before the button, label and
    // title below are assigned.
    bar.setActive(false);
    auto& nav = bar.addComponent<NavigationBar>();
    nav.BackButton = &back;
    nav.TitleLabel = &label;
    nav.Title = "Inspection Reports";
    bar.setActive(true);  // wakes now, with its fields set
    EXPECT_EQ(label.text(), "Inspection Reports");

    ui.tap(back);  // no action yet: nothing happens
    int backs = 0;
    // Backed is assigned after the bar has woken and still takes effect, so the tap handler has to
    // look it up at tap time.
    nav.Backed = [&] { ++backs; };
    ui.tap(back);
    EXPECT_EQ(backs, 1);
    nav.SetTitle("Notes");
    EXPECT_EQ(nav.Title, "Notes");
    EXPECT_EQ(label.text(), "Notes");
}

// An outer list, and inside it an inner list whose element routes its drags.
struct ScrollViewLayersTest : widget_testing::WidgetFixture {
    MyScrollRect* outer = nullptr;
    MyScrollRect* inner = nullptr;
    ScrollViewLayers* layers = nullptr;
    Node* outerContent = nullptr;

    void SetUp() override {
        Node& outerView = box("Outer", nullptr, {0, 0}, {1000, 2000});
        outerContent = &element("OuterContent", &outerView, {0, 0}, {1000, 4000});
        outer = &outerView.addComponent<MyScrollRect>();
        outer->setContent(outerContent);
        Node& innerView = box("Inner", outerContent, {0, 1000}, {1000, 500});
        inner = &innerView.addComponent<MyScrollRect>();
        // The inner content is 2000 wide in a 1000 wide view and overflows sideways only. The
        // outer one is 4000 high in 2000 and overflows vertically only, so each list scrolls on
        // its own axis.
        inner->setContent(&element("InnerContent", &innerView, {0, 0}, {2000, 500}));
        layers = &innerView.addComponent<ScrollViewLayers>();
        layers->parentScrollRect = outer;
        layers->innerScrollRect = inner;
        step.frames(1);
    }
    // Begins a gesture at `at`, moves once, then lets a frame pass with the pointer at `now`.
    void gesture(Vec2 at, Vec2 now) {
        // Both events stay within the inner list: from y 1200 the drag goes to 1210. Since only
        // `now` differs between the tests, the decision has to come from the pointer's place in
        // the frames that follow, not from the event data.
        EventData data;
        data.position = data.pressPosition = at;
        layers->handleEvent(EventKind::DragBegin, data);
        data.position = at + Vec2{0, 10};
        layers->handleEvent(EventKind::Drag, data);
        input().moveMouse(now);
        step.frames(2);
    }
};

TEST_F(ScrollViewLayersTest, APointerInsideTheInnerListHandsTheGestureToTheOuterOne) {
    // The inner view spans y 1000 to 1500, so a pointer at 1250 is inside it.
    gesture({500, 1200}, {500, 1250});
    EXPECT_TRUE(layers->shouldSendEvent);
    EXPECT_FALSE(inner->enabled());
    // From now on the gesture's drags move the outer list.
    const float before = outerContent->rectTransform().anchoredPosition().y;
    EventData data;
    data.position = data.pressPosition = {500, 1250};
    layers->handleEvent(EventKind::DragBegin, data);
    data.position = {500, 1150};
    layers->handleEvent(EventKind::Drag, data);
    EXPECT_NE(outerContent->rectTransform().anchoredPosition().y, before);
    // The end must be forwarded as well, or the outer list would go on believing it is being
    // dragged.
    layers->handleEvent(EventKind::DragEnd, data);
    EXPECT_FALSE(outer->dragging());
}

TEST_F(ScrollViewLayersTest, APointerOutsideLeavesTheInnerListOnAndPassesNothing) {
    // y 300 is below the inner view but still within the outer one, which spans 0 to 2000.
    gesture({500, 1200}, {500, 300});
    EXPECT_FALSE(layers->shouldSendEvent);
    EXPECT_TRUE(inner->enabled());
    EventData data;
    data.position = data.pressPosition = {500, 1200};
    layers->handleEvent(EventKind::DragBegin, data);
    EXPECT_FALSE(outer->dragging());
}

TEST_F(ScrollViewLayersTest, TheDecisionIsTakenOncePerGesture) {
    gesture({500, 1200}, {500, 1250});
    ASSERT_TRUE(layers->shouldSendEvent);
    // Further moves of the same gesture decide nothing again, wherever the pointer goes.
    EventData data;
    data.position = {500, 300};
    // No DragBegin comes first, so this still counts as the gesture already decided.
    layers->handleEvent(EventKind::Drag, data);
    input().moveMouse({500, 300});
    step.frames(2);
    EXPECT_TRUE(layers->shouldSendEvent);
    // The next gesture decides afresh.
    gesture({500, 1200}, {500, 300});
    EXPECT_FALSE(layers->shouldSendEvent);
    // The first gesture had switched the inner list off, so this also shows that a later decision
    // switches it back on.
    EXPECT_TRUE(inner->enabled());
}

}  // namespace
