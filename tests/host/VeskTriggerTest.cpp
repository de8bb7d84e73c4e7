/*
 * Checks how VeskTrigger binds handlers to nodes through the EventTrigger component and when a
 * bound click is held back. Handlers made by the fixture append "what@node" to a shared list, so
 * one comparison shows which handlers ran, on which node and in what order. Events come either
 * from simulated taps, which go through hit testing, or from executeEvent, which addresses a node
 * directly. Clicks are dropped when the node's button is unusable or a list around it is
 * scrolling, while presses and drags still arrive.
 */
#include <gtest/gtest.h>

#include "host/VeskTrigger.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Selectable.h"
#include "host/MyScrollRect.h"
#include "widgets/WidgetTestSupport.h"

using namespace platform;
using platform::ui::EventData;
using platform::ui::EventKind;
using VarnuEnum::ActionEventType;
using widget_testing::Strings;

namespace {

struct VeskTriggerTest : widget_testing::WidgetFixture {
    Strings ran;
    // The label is captured by value because the handler outlives this call. The name comes from
    // the node passed to the handler, so the log also proves that the right node was handed over.
    VeskTrigger::EventDelegate note(const std::string& what) {
        return [this, what](Node* go, EventData&) { ran.push_back(what + "@" + go->name()); };
    }
    Node& button(const std::string& name, Node* parent, Vec2 at) {
        Node& b = box(name, parent, at, {200, 100});
        b.addComponent<ui::Button>();
        return b;
    }
};

TEST_F(VeskTriggerTest, ABindingReplacesWhateverWasBoundToThatKind) {
    Node& ok = button("OkBtn", nullptr, {100, 100});
    // An entry someone else put on the list for the same kind goes too.
    auto& trigger = ok.addComponent<ui::EventTrigger>();
    // Four additions for two kinds follow: foreign, first and second for Click, then down. Only
    // the last of each kind may remain, hence two entries at the end.
    trigger.add(EventKind::Click, [this](EventData&) { ran.push_back("foreign"); });
    VeskTrigger::BindEvent(&ok, ActionEventType::OnClick, note("first"));
    VeskTrigger::BindEvent(&ok, ActionEventType::OnClick, note("second"));
    VeskTrigger::BindEvent(&ok, ActionEventType::OnDown, note("down"));
    ui.tap(ok);
    // The press comes before the click whatever the order of binding, so down is logged first
    // although it was bound last.
    EXPECT_EQ(ran, (Strings{"down@OkBtn", "second@OkBtn"}));
    // Still one list, one entry per kind.
    EXPECT_EQ(ok.components().size(), 3u);  // image, button, trigger
    EXPECT_EQ(trigger.entries().size(), 2u);
}

TEST_F(VeskTriggerTest, ANullHandlerSwallowsTapsAndDropsTheEarlierHandler) {
    Node& behind = box("Behind", nullptr, {0, 0}, {1000, 2000});
    VeskTrigger::BindEvent(&behind, ActionEventType::OnClick, note("behind"));
    // A child of Behind covering its lower half, up to y = 1000. Without something on it that
    // takes the click, a tap there would be offered to the parent's handler.
    Node& background = box("Background", &behind, {0, 0}, {1000, 1000});
    VeskTrigger::BindEvent(&background, ActionEventType::OnClick, note("background"));
    // Binding null must still leave an entry: it removes the background handler and also keeps the
    // tap from reaching Behind.
    VeskTrigger::BindEvent(&background, ActionEventType::OnClick, nullptr);
    ui.tapAt({500, 500});
    step.frames(2);
    EXPECT_TRUE(ran.empty());
    // At y = 1500 only Behind is hit, which shows that its binding was live all along and the
    // first tap really was swallowed.
    ui.tapAt({500, 1500});  // outside it
    step.frames(2);
    EXPECT_EQ(ran, (Strings{"behind@Behind"}));
}

TEST_F(VeskTriggerTest, TapsOnASwitchedOffButtonRunNothing) {
    struct Case {
        const char* what;
        bool interactable;
        bool enabled;
        bool runs;
    };
    // Either switch alone is enough to stop the click, so both are tried separately and together.
    const std::vector<Case> cases = {
        {"usable", true, true, true},
        {"not interactable", false, true, false},
        {"button component disabled", true, false, false},
        {"both", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ran.clear();
        Node& b = button(std::string("Btn ") + c.what, nullptr, {100, 100});
        VeskTrigger::BindEvent(&b, ActionEventType::OnClick, note("click"));
        VeskTrigger::BindEvent(&b, ActionEventType::OnDown, note("down"));
        auto* component = b.getComponent<ui::Button>();
        component->setInteractable(c.interactable);
        component->setEnabled(c.enabled);
        ui.tapAt(centre(b));
        step.frames(2);
        // Only the click is filtered: the press still arrives.
        EXPECT_EQ(ran, c.runs ? (Strings{"down@" + b.name(), "click@" + b.name()}) : (Strings{"down@" + b.name()}));
        // Every round puts its button at the same place, so the old one has to be gone at once or
        // it could take the next tap.
        b.destroyNow();
    }
}

// The scrolling flag must be looked for on every list above the row, not just the nearest: with
// the inner list at rest and the outer one moving, the tap is still dropped.
TEST_F(VeskTriggerTest, TapsWhileAnEnclosingListScrollsRunNothing) {
    // An outer list holding an inner list whose row has a tap binding.
    Node& outer = element("Outer", nullptr, {0, 0}, {1000, 2000});
    auto& outerView = outer.addComponent<MyScrollRect>();
    Node& inner = element("Inner", &outer, {0, 0}, {1000, 1000});
    auto& innerView = inner.addComponent<MyScrollRect>();
    Node& row = box("Row", &inner, {0, 0}, {1000, 200});
    VeskTrigger::BindEvent(&row, ActionEventType::OnClick, note("tap"));
    VeskTrigger::BindEvent(&row, ActionEventType::OnDragBegin, note("drag"));
    step.frames(1);

    struct Case {
        const char* what;
        bool innerScrolling, outerScrolling, runs;
    };
    for (const Case& c : std::vector<Case>{{"resting", false, false, true},
                                           {"inner list dragged", true, false, false},
                                           {"outer list dragged", false, true, false},
                                           {"both", true, true, false}}) {
        SCOPED_TRACE(c.what);
        ran.clear();
        // The flags are set by hand and the events sent straight to the row, so the filter is
        // tested without a real drag gesture.
        innerView.IsScrolling = c.innerScrolling;
        outerView.IsScrolling = c.outerScrolling;
        EventData data;
        ui::executeEvent(row, EventKind::Click, data);
        // Drags are never filtered.
        ui::executeEvent(row, EventKind::DragBegin, data);
        // The drag entry acts as a control: it shows that the row still receives events when the
        // tap is missing.
        EXPECT_EQ(ran, c.runs ? (Strings{"tap@Row", "drag@Row"}) : (Strings{"drag@Row"}));
    }
}

TEST_F(VeskTriggerTest, EdgeCasesOfTheBinder) {
    testing_support::LogCapture log;
    VeskTrigger::BindEvent(nullptr, ActionEventType::OnClick, note("x"));
    EXPECT_TRUE(log.contains("Bind Event to Null Obj"));

    // A kind outside the list: an empty trigger list and nothing else.
    Node& n = box("N", nullptr, {0, 0}, {100, 100});
    // The cast makes a value with no matching event kind; the trigger component is still added
    // before the kind turns out to be unusable.
    VeskTrigger::BindEvent(&n, static_cast<ActionEventType>(15), note("x"));
    auto* trigger = n.getComponent<ui::EventTrigger>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->entries().empty());

    // The list form binds each element in turn; the nulls in it are warned about.
    Node& m = box("M", nullptr, {0, 0}, {100, 100});
    // The null sits between two nodes to show that it does not end the loop: M, after it, is bound
    // as well.
    VeskTrigger::BindEvent(std::vector<Node*>{&n, nullptr, &m}, ActionEventType::OnClick, note("list"));
    EventData data;
    ui::executeEvent(n, EventKind::Click, data);
    ui::executeEvent(m, EventKind::Click, data);
    EXPECT_EQ(ran, (Strings{"list@N", "list@M"}));

    // Removing takes the list away at once.
    VeskTrigger::DestoryEvents(&n);
    EXPECT_EQ(n.getComponent<ui::EventTrigger>(), nullptr);
    VeskTrigger::DestoryEvents(&n);  // nothing left: nothing happens
    VeskTrigger::DestoryEvents(nullptr);
}

// Rebinding replaces the handler that is executing. It must stay alive until it returns, since it
// still uses its captures after the call.
TEST_F(VeskTriggerTest, AHandlerMayBindItsElementAgain) {
    Node& b = button("Again", nullptr, {100, 100});
    int second = 0;
    VeskTrigger::BindEvent(&b, ActionEventType::OnClick, [&](Node* go, EventData&) {
        ran.push_back("first");
        VeskTrigger::BindEvent(go, ActionEventType::OnClick, [&](Node*, EventData&) { ++second; });
        ran.push_back("first still running");
    });
    ui.tap(b);
    ui.tap(b);
    EXPECT_EQ(ran, (Strings{"first", "first still running"}));
    // The replacement takes effect from the next tap. Had it also run within the first click, the
    // count would be 2.
    EXPECT_EQ(second, 1);
}

}  // namespace
