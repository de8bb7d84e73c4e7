#include <gtest/gtest.h>

#include "widgets/WidgetTestSupport.h"
#include "host/VeskTrigger.h"
#include "platform/ui/Events.h"
#include "platform/ui/Selectable.h"
#include "host/MyScrollRect.h"

using namespace platform;
using platform::ui::EventData;
using platform::ui::EventKind;
using VarnuEnum::ActionEventType;
using widget_testing::Strings;

namespace {

// A list of 400 x 1000 at the screen's lower-left corner; its content is anchored to the
// view's top edge, as the list screens lay theirs out.
struct MyScrollRectTest : widget_testing::WidgetFixture {
    Node* view = nullptr;
    Node* content = nullptr;
    MyScrollRect* list = nullptr;

    MyScrollRect& makeList(Node* parent, Vec2 at, Vec2 size, float contentHeight, bool subScroll = false,
                           const std::string& name = "List") {
        view = &box(name, parent, at, size);
        content = &createNode("Content", view);
        auto& r = content->rectTransform();
        r.setAnchors({0, 1}, {0, 1});
        r.setPivot({0, 1});
        r.setSizeDelta({size.x, contentHeight});
        list = &view->addComponent<MyScrollRect>();
        list->setContent(content);
        list->IsSubScroll = subScroll;
        return *list;
    }
    Node& row(const std::string& name, float top, float height = 100) {
        Node& r = box(name, content, {0, 0}, {400, height});
        auto& t = r.rectTransform();
        t.setAnchors({0, 1}, {0, 1});
        t.setPivot({0, 1});
        t.setAnchoredPosition({0, -top});
        return r;
    }
    static std::size_t entriesOf(Node& n, EventKind kind) {
        auto* t = n.getComponent<ui::EventTrigger>();
        if (!t) return 0;
        std::size_t count = 0;
        for (const auto& e : t->entries()) count += e.kind == kind;
        return count;
    }
};

TEST_F(MyScrollRectTest, AnAxisScrollsOnlyWhileTheContentOverflowsTheViewOnIt) {
    struct Case {
        Vec2 contentSize;
        bool vertical, horizontal;
    };
    makeList(nullptr, {0, 0}, {400, 1000}, 1000);
    step.frames(1);
    for (const Case& c : std::vector<Case>{{{400, 1000}, false, false},
                                           {{400, 1000.5f}, true, false},
                                           {{401, 999}, false, true},
                                           {{800, 3000}, true, true}}) {
        SCOPED_TRACE(std::to_string(c.contentSize.x) + " x " + std::to_string(c.contentSize.y));
        content->rectTransform().setSizeDelta(c.contentSize);
        list->Refresh();
        EXPECT_EQ(list->vertical(), c.vertical);
        EXPECT_EQ(list->horizontal(), c.horizontal);
    }
    EXPECT_EQ(list->movement(), ui::ScrollView::Movement::Clamped);
    EXPECT_EQ(list->MainRectTf, &view->rectTransform());
}

TEST_F(MyScrollRectTest, RefreshBindsEachRowsDragsOnceAndStopsAtInteractiveElements) {
    makeList(nullptr, {0, 0}, {400, 1000}, 3000);
    step.frames(1);
    list->Refresh();  // an empty content: nothing to bind
    EXPECT_TRUE(content->children().empty());

    Node& plain = row("Plain", 0);
    Node& label = box("Label", &plain, {0, 0}, {100, 50});
    Node& withButton = row("WithButton", 100);
    Node& button = box("Button", &withButton, {0, 0}, {100, 50});
    button.addComponent<ui::Button>();
    Node& insideButton = box("InsideButton", &button, {0, 0}, {50, 50});
    Node& tapped = row("Tapped", 200);
    Node& tapTarget = box("TapTarget", &tapped, {0, 0}, {100, 50});
    VeskTrigger::BindEvent(&tapTarget, ActionEventType::OnClick, nullptr);
    Node& insideTap = box("InsideTap", &tapTarget, {0, 0}, {50, 50});

    for (int i = 0; i < 3; ++i) list->Refresh();  // again and again: no handlers pile up
    for (Node* n : {&plain, &withButton, &tapped}) {
        SCOPED_TRACE(n->name());
        EXPECT_EQ(entriesOf(*n, EventKind::DragBegin), 1u);
        EXPECT_EQ(entriesOf(*n, EventKind::Drag), 1u);
        EXPECT_EQ(entriesOf(*n, EventKind::DragEnd), 1u);
    }
    EXPECT_EQ(entriesOf(label, EventKind::DragBegin), 0u);  // the default binds rows only

    list->Refresh(false);
    EXPECT_EQ(entriesOf(label, EventKind::DragBegin), 1u);
    // The first interactive element on a path forwards its drags; nothing inside it does.
    EXPECT_EQ(entriesOf(button, EventKind::DragBegin), 1u);
    EXPECT_EQ(entriesOf(insideButton, EventKind::DragBegin), 0u);
    EXPECT_EQ(entriesOf(tapTarget, EventKind::DragBegin), 1u);
    EXPECT_EQ(entriesOf(insideTap, EventKind::DragBegin), 0u);
}

TEST_F(MyScrollRectTest, ADragStartedOnARowScrollsTheListAndDropsTapsUntilTheFrameItEnds) {
    Node& outerView = box("Outer", nullptr, {0, 0}, {1000, 2000});
    auto& outer = outerView.addComponent<MyScrollRect>();
    makeList(&outerView, {0, 0}, {400, 1000}, 3000, true);
    Node& first = row("Row0", 0);
    row("Row1", 100);
    int taps = 0;
    VeskTrigger::BindEvent(&first, ActionEventType::OnClick, [&](Node*, EventData&) { ++taps; });
    step.frames(2);
    ASSERT_EQ(list->parentScrollRect, &outer);

    // A sideways drag stays with the nested list; press, then move past the threshold.
    const Vec2 from = centre(first);
    input().touchDown(0, from);
    step.frames(1);
    input().touchMove(0, from + Vec2{40, 30});
    step.frames(1);  // the drag begins in this frame
    EXPECT_TRUE(list->dragging());
    EXPECT_TRUE(list->IsScrolling);  // set at the end of that frame, on both lists
    EXPECT_TRUE(outer.IsScrolling);
    EventData tap;
    ui::executeEvent(first, EventKind::Click, tap);
    EXPECT_EQ(taps, 0);
    input().touchMove(0, from + Vec2{80, 130});
    step.frames(1);
    EXPECT_GT(content->rectTransform().anchoredPosition().y, 0);  // the content followed up
    input().touchUp(0);
    step.frames(1);  // the drag ends in this frame; the flag goes at its end
    EXPECT_FALSE(list->IsScrolling);
    EXPECT_FALSE(outer.IsScrolling);
    ui::executeEvent(first, EventKind::Click, tap);
    EXPECT_EQ(taps, 1);
}

TEST_F(MyScrollRectTest, NearlyVerticalDragsOfANestedListMoveTheListAroundIt) {
    Node& outerView = box("Outer", nullptr, {0, 0}, {1000, 2000});
    Node& outerContent = element("OuterContent", &outerView, {0, 0}, {1000, 4000});
    auto& outer = outerView.addComponent<MyScrollRect>();
    outer.setContent(&outerContent);
    makeList(&outerContent, {0, 500}, {400, 1000}, 3000, true);
    step.frames(2);
    ASSERT_EQ(list->parentScrollRect, &outer);

    struct Case {
        Vec2 delta;
        bool handedOver;
    };
    // |dx| must be strictly below a fifth of |dy|.
    for (const Case& c : std::vector<Case>{{{1, 5}, false}, {{0.9f, 5}, true}, {{0, -8}, true}, {{5, 1}, false}}) {
        SCOPED_TRACE(std::to_string(c.delta.x) + "," + std::to_string(c.delta.y));
        EventData data;
        data.position = data.pressPosition = {200, 1000};
        data.delta = c.delta;
        list->onBeginDrag(data);
        EXPECT_EQ(list->enabled(), !c.handedOver);
        EXPECT_EQ(outer.enabled(), c.handedOver);
        EXPECT_EQ(outer.dragging(), c.handedOver);
        list->onDrag(data);
        EXPECT_TRUE(outer.enabled());  // any step switches the outer list back on
        list->onEndDrag(data);
        EXPECT_TRUE(list->enabled());
        EXPECT_TRUE(outer.enabled());
        EXPECT_FALSE(outer.dragging());
    }

    // Marked nested but with no list around it: a plain list.
    Node& alone = box("Alone", nullptr, {0, 0}, {100, 100});
    auto& lonely = alone.addComponent<MyScrollRect>();
    lonely.IsSubScroll = true;
    lonely.setContent(&createNode("C", &alone));
    step.frames(1);
    EXPECT_EQ(lonely.parentScrollRect, nullptr);
}

TEST_F(MyScrollRectTest, EdgeJumps) {
    makeList(nullptr, {0, 0}, {400, 1000}, 600);  // shorter than the view
    step.frames(1);
    content->rectTransform().setAnchoredPosition({-5, 300});
    list->ScrollBottom();
    EXPECT_EQ(content->rectTransform().anchoredPosition(), (Vec2{-5, 0}));
    list->ScrollBottomOrCenter();  // centred in the view
    EXPECT_EQ(content->rectTransform().anchorMin().y, 0.5f);
    EXPECT_EQ(content->rectTransform().pivot().y, 0.5f);
    EXPECT_EQ(content->rectTransform().screenRect().center().y, 500);

    content->rectTransform().setAnchors({0, 1}, {0, 1});
    content->rectTransform().setPivot({0, 1});
    content->rectTransform().setSizeDelta({400, 2500});
    list->ScrollBottom();  // the content's bottom edge on the view's
    EXPECT_EQ(content->rectTransform().anchoredPosition().y, -1500);
    list->ScrollBottomOrCenter();
    EXPECT_FLOAT_EQ(content->rectTransform().screenRect().y, 0);
    list->ScrollTop();
    EXPECT_EQ(content->rectTransform().anchoredPosition().y, 0);
}

TEST_F(MyScrollRectTest, RowsThatOutliveTheirListDoNotReachIt) {
    makeList(nullptr, {0, 0}, {400, 1000}, 3000);
    Node& r = row("Row", 0);
    Node& parking = createNode("Parking");
    step.frames(1);
    r.setParent(&parking);  // parked, as pooled rows are between visits
    view->destroyNow();
    EventData data;
    ui::executeEvent(r, EventKind::DragBegin, data);
    ui::executeEvent(r, EventKind::DragEnd, data);
    SUCCEED();

    // A row still in the content loses its bindings with the list.
    makeList(nullptr, {0, 0}, {400, 1000}, 3000, false, "Second");
    Node& kept = row("Kept", 0);
    step.frames(1);
    ASSERT_NE(kept.getComponent<ui::EventTrigger>(), nullptr);
    view->getComponent<MyScrollRect>()->destroyNow();
    EXPECT_EQ(kept.getComponent<ui::EventTrigger>(), nullptr);
}

}  // namespace
