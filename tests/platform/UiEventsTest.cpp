/*
 * Plays touches, mouse and keys into the input queue and checks which elements receive which
 * events once frames are stepped. The first tests settle hit testing through raycasts: canvas
 * order, drawing order, masks and elements that take no hits. Later ones play whole gestures and
 * compare the logged event sequence, including events that pass from a child up to an ancestor
 * with a handler. The rest covers selection and keys, the wheel, touch phases, and input that is
 * still waiting for its frame. Input calls made before a step are seen by the events of that step.
 */
#include <gtest/gtest.h>

#include <functional>

#include "UiTestSupport.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Input.h"
#include "platform/ui/Selectable.h"

using namespace platform;
using namespace platform::ui;
using testing_support::EventLog;
using testing_support::Strings;

namespace {

using UiEventsTest = testing_support::UiFixture;

// Turns a raycast that hit nothing into a word, so that comparisons work on null and a failure
// prints readable names.
std::string nameOf(Node* n) { return n ? n->name() : "nothing"; }

}  // namespace

// The position in the array is the number of the kind, from Click at 0 to Cancel at 14. The
// static_assert stops the build when the number of kinds changes; without it the loop could read
// past the array or leave a kind unchecked.
TEST(UiEventKindTest, TheKindsKeepTheirNumbers) {
    const char* names[] = {"Click",    "Down",   "Enter",   "Exit",     "Up",
                           "Selected", "UpdateSelected", "DragBegin", "Drag", "DragEnd",
                           "Scroll",   "Deselect", "InitializePotentialDrag", "Submit", "Cancel"};
    static_assert(eventKindCount == 15);
    for (int k = 0; k < eventKindCount; ++k) EXPECT_STREQ(eventKindName(static_cast<EventKind>(k)), names[k]);
}

// The scene's canvas holds a full-screen background and a button; a second root canvas, the
// host's, holds a panel over the left half.
TEST_F(UiEventsTest, HitsGoToTheTopmostTargetByCanvasOrderThenDrawingOrder) {
    // One variation of the scene, applied after the nodes are built, with the point to probe and
    // the name expected on top.
    struct Case {
        const char* what;
        std::function<void(Node& host, Node& panel, Node& button)> set;
        Vec2 point;
        const char* hit;
    };
    const Case cases[] = {
        {"host canvas in front", [](Node& h, Node&, Node&) { h.getComponent<Canvas>()->setSortingOrder(9999); }, {150, 150}, "Panel"},
        {"host canvas behind", [](Node& h, Node&, Node&) { h.getComponent<Canvas>()->setSortingOrder(-9999); }, {150, 150}, "Button"},
        {"panel collapsed by scale", [](Node&, Node& p, Node&) { p.setLocalScale({0, 1, 1}); }, {150, 150}, "Button"},
        {"panel takes no hits", [](Node&, Node& p, Node&) { p.getComponent<Image>()->setRaycastTarget(false); }, {150, 150}, "Button"},
        {"panel inactive", [](Node&, Node& p, Node&) { p.setActive(false); }, {150, 150}, "Button"},
        {"panel image disabled", [](Node&, Node& p, Node&) { p.getComponent<Image>()->setEnabled(false); }, {150, 150}, "Button"},
        {"beside the panel", [](Node&, Node&, Node&) {}, {700, 150}, "Background"},
        {"a nested canvas that sorts itself in front",
         [](Node&, Node&, Node& b) {
             // The button gets a canvas of its own whose order of 20000 beats the host's 10,
             // although the canvas it lies in is behind the host.
             auto& c = b.addComponent<Canvas>();
             c.setOverrideSorting(true);
             c.setSortingOrder(20000);
         },
         {150, 150}, "Button"},
        {"transparent but a target", [](Node&, Node& p, Node&) { p.getComponent<Image>()->setColor(Color::clear()); }, {150, 150}, "Panel"},
    };
    for (const auto& c : cases) {
        // The nodes are built anew in each pass because a case alters them. At (150, 150) the
        // panel, the button and the background all overlap, so the order alone decides; (700, 150)
        // lies beyond the 500 wide panel and the button, leaving the background.
        Node& host = createNode("Host");
        host.addComponent<Canvas>().setSortingOrder(10);
        Node& panel = box("Panel", &host, {0, 0}, {500, 2000});
        box("Background", nullptr, {0, 0}, {1000, 2000});
        Node& button = box("Button", nullptr, {100, 100}, {200, 100});
        c.set(host, panel, button);
        EXPECT_EQ(nameOf(uiSystem().raycast(c.point)), c.hit) << c.what;
        // Destroyed at once, not at the end of a frame: no frame is stepped here, and leftovers
        // would be hit in the next pass. The panel goes with its host.
        host.destroyNow();
        canvas->findChild("Background")->destroyNow();
        button.destroyNow();
    }
}

TEST_F(UiEventsTest, AMaskKeepsWhatLiesOutsideItFromBeingHit) {
    box("Background", nullptr, {0, 0}, {1000, 2000});
    Node& viewport = box("Viewport", nullptr, {0, 0}, {300, 300});
    viewport.addComponent<Mask>();
    box("Inside", &viewport, {0, 100}, {300, 100});
    // Starts at y 400, below the 300 high viewport, so the probe at y 450 lies within this box but
    // outside the mask and falls through to the background.
    box("Outside", &viewport, {0, 400}, {300, 100});
    EXPECT_EQ(nameOf(uiSystem().raycast({50, 150})), "Inside");
    EXPECT_EQ(nameOf(uiSystem().raycast({50, 450})), "Background");
    // The list runs from front to back: Inside, then Viewport, then Background. A mask does not
    // stop its own image from being hit.
    const auto all = uiSystem().raycastAll({50, 150});
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1]->name(), "Viewport");
}

// A list row (an image with an event-trigger list) holds a plain picture and a button; the
// row logs what it gets, the button counts its clicks.
TEST_F(UiEventsTest, GesturesBecomeEventsAtTheNearestElementThatTakesThem) {
    // The expected row events are the complete sequence in order, so an extra event fails a case
    // just as a missing one does.
    struct Case {
        const char* what;
        std::function<void(Button&)> set;
        std::function<void(UiEventsTest&)> gesture;
        Strings rowGets;
        int clicks;
    };
    // Steps a frame between press and release. The point is captured by value because the returned
    // gesture runs after this lambda's parameters are gone.
    auto tapAt = [](Vec2 p) {
        return [p](UiEventsTest& t) {
            input().touchDown(0, p);
            t.step.frames(1);
            input().touchUp(0);
            t.step.frames(1);
        };
    };
    // Moves in five equal steps with a frame each: for a drag of 50 the offsets are 10, 20, 30, 40
    // and 50. The divisor has to be a float, as integer division would give 0 for the first four
    // steps.
    auto dragFrom = [](Vec2 p, Vec2 by) {
        return [p, by](UiEventsTest& t) {
            input().touchDown(0, p);
            t.step.frames(1);
            for (int i = 1; i <= 5; ++i) {
                input().touchMove(0, p + by * (i / 5.f));
                t.step.frames(1);
            }
            input().touchUp(0);
            t.step.frames(1);
        };
    };
    // One entry per step of dragFrom(); changing the number of steps there means changing this
    // list. The first step produces both the begin of the drag and a drag event.
    const Strings drags = {"Row.Drag", "Row.Drag", "Row.Drag", "Row.Drag", "Row.Drag"};
    // Takes the head by value so that it can be extended in place and returned.
    auto with = [](Strings head, const Strings& middle, const Strings& tail) {
        head.insert(head.end(), middle.begin(), middle.end());
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // The row covers x 0 to 400 and y 100 to 200, the button x 100 to 200, the picture x 300 to
    // 350. A press on the button is the button's, yet the row still gets the drag events, which
    // the button does not take. In the drag of 500 the first step goes from y 150 to 250, already
    // off the row, so Row.Exit comes ahead of Row.DragBegin.
    const Case cases[] = {
        {"a tap on the row", [](Button&) {}, tapAt({50, 150}),
         {"Row.Enter", "Row.Down", "Row.InitializePotentialDrag", "Row.Up", "Row.Click", "Row.Exit"}, 0},
        {"a tap on the picture goes up to the row", [](Button&) {}, tapAt({320, 150}),
         {"Row.Enter", "Row.Down", "Row.InitializePotentialDrag", "Row.Up", "Row.Click", "Row.Exit"}, 0},
        {"a drag of the row still clicks it: the press and the drag went to the same element", [](Button&) {},
         dragFrom({50, 150}, {0, 50}),
         with({"Row.Enter", "Row.Down", "Row.InitializePotentialDrag", "Row.DragBegin"}, drags,
              {"Row.Up", "Row.Click", "Row.DragEnd", "Row.Exit"}),
         0},
        {"a drag that starts on the button is the row's, and clicks nothing", [](Button&) {},
         dragFrom({150, 150}, {0, 50}),
         with({"Row.Enter", "Row.InitializePotentialDrag", "Row.DragBegin"}, drags, {"Row.DragEnd", "Row.Exit"}), 0},
        {"a drag that ends off the row clicks nothing", [](Button&) {}, dragFrom({50, 150}, {0, 500}),
         with({"Row.Enter", "Row.Down", "Row.InitializePotentialDrag", "Row.Exit", "Row.DragBegin"}, drags,
              {"Row.Up", "Row.DragEnd"}),
         0},
        {"a tap on the button", [](Button&) {}, tapAt({150, 150}),
         {"Row.Enter", "Row.InitializePotentialDrag", "Row.Exit"}, 1},
        {"a button that is not interactable swallows the tap", [](Button& b) { b.setInteractable(false); },
         tapAt({150, 150}), {"Row.Enter", "Row.InitializePotentialDrag", "Row.Exit"}, 0},
        {"a disabled button component lets the tap through to the row", [](Button& b) { b.setEnabled(false); },
         tapAt({150, 150}),
         {"Row.Enter", "Row.Down", "Row.InitializePotentialDrag", "Row.Up", "Row.Click", "Row.Exit"}, 0},
    };
    for (const auto& c : cases) {
        box("Background", nullptr, {0, 0}, {1000, 2000});
        Node& row = box("Row", nullptr, {0, 100}, {400, 100});
        EventLog log;
        // Watching puts an event trigger on the row, which makes it a receiver for taps and drags
        // that its children do not take.
        log.watch(row);
        Node& btn = box("Btn", &row, {100, 25}, {100, 50});
        auto& button = btn.addComponent<Button>();
        int clicks = 0;
        button.onClick().connect([&] { ++clicks; });
        box("Picture", &row, {300, 25}, {50, 50});
        c.set(button);
        c.gesture(*this);
        EXPECT_EQ(log.take(), c.rowGets) << c.what;
        EXPECT_EQ(clicks, c.clicks) << c.what;
        row.destroyNow();
        canvas->findChild("Background")->destroyNow();
        step.frames(1);
    }
}

TEST_F(UiEventsTest, SelectionFollowsPressesAndKeysGoToTheSelectedElement) {
    Node& a = box("A", nullptr, {0, 0}, {100, 100});
    auto& button = a.addComponent<Button>();
    int clicks = 0;
    button.onClick().connect([&] { ++clicks; });
    EventLog log;
    log.watch(a);
    int updates = 0;
    // Counted by a handler of its own, since the log does not list this kind: the sequences
    // expected below leave it out although it fires in each of those frames.
    a.getComponent<EventTrigger>()->add(EventKind::UpdateSelected, [&](EventData&) { ++updates; });
    Node& row = box("Row", nullptr, {0, 200}, {100, 100});
    EventLog rowLog;
    rowLog.watch(row);

    input().touchDown(0, {50, 50});
    step.frames(1);
    EXPECT_EQ(eventSystem().selected(), &a) << "a pressed button selects itself";
    input().touchUp(0);
    step.frames(3);
    // One update in the frame of the press and three in the frames after it.
    EXPECT_EQ(updates, 4) << "every frame while selected, from the frame of the press";
    EXPECT_EQ(clicks, 1);
    // take() also empties the log, so the next comparison starts with the keys.
    log.take();

    input().tapKey(Key::Return);
    step.frames(1);
    EXPECT_EQ(clicks, 2) << "Return submits the selected button";
    input().tapKey(Key::Escape);
    step.frames(1);
    EXPECT_EQ(log.take(), (Strings{"A.Submit", "A.Cancel"}));
    EXPECT_TRUE(input().keyWentDown(Key::Escape));
    step.frames(1);
    EXPECT_FALSE(input().keyWentDown(Key::Escape)) << "only in the frame it went down";

    // The row receives the press through its trigger but has no selectable component, so the
    // selection is dropped rather than moved to it.
    input().touchDown(0, {50, 250});
    step.frames(1);
    input().touchUp(0);
    step.frames(1);
    EXPECT_EQ(eventSystem().selected(), nullptr) << "a press on an element that selects nothing deselects";
    EXPECT_EQ(log.take(), (Strings{"A.Deselect"}));
    // Noted after the deselection, so two further frames without a change show that the updates
    // have stopped.
    const int before = updates;
    step.frames(2);
    EXPECT_EQ(updates, before);
}

TEST_F(UiEventsTest, TheWheelScrollsWhatThePointerIsOver) {
    Node& list = box("List", nullptr, {0, 0}, {500, 500});
    EventLog log;
    log.watch(list);
    float seen = 0;
    list.getComponent<EventTrigger>()->add(EventKind::Scroll, [&](EventData& d) { seen = d.scrollDelta.y; });
    // Lies under the pointer and has no handler, so the enter and scroll events have to pass up to
    // the list.
    box("Row", &list, {0, 0}, {500, 100});
    input().moveMouse({50, 50});
    input().scrollWheel(2);
    step.frames(1);
    EXPECT_EQ(log.take(), (Strings{"List.Enter", "List.Scroll"}));
    EXPECT_EQ(seen, 2);
    // The axis is a tenth of the scroll: 2 gives 0.2.
    EXPECT_FLOAT_EQ(input().wheelAxis(), 0.2f);
    step.frames(1);
    // The scroll counts for the one frame it was played in and then returns to zero, while the
    // pointer stays over the list.
    EXPECT_EQ(input().scrollDelta(), (Vec2{0, 0}));
    EXPECT_TRUE(eventSystem().isPointerOverUi());
}

TEST_F(UiEventsTest, TouchesReportCountPositionsAndPhasesFrameByFrame) {
    input().touchDown(0, {10, 10});
    input().touchDown(1, {100, 100});
    step.frames(1);
    // An ASSERT, because touch(0) and touch(1) are read next.
    ASSERT_EQ(input().touchCount(), 2);
    EXPECT_EQ(input().touch(0).phase, TouchPhase::Began);
    EXPECT_EQ(input().touch(1).position, (Vec2{100, 100}));
    EXPECT_EQ(input().mousePosition(), (Vec2{10, 10})) << "the mouse follows the first touch";
    EXPECT_TRUE(input().mouseHeld());
    EXPECT_TRUE(input().mouseWentDown());

    input().touchMove(1, {120, 90});
    step.frames(1);
    EXPECT_EQ(input().touch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(input().touch(1).phase, TouchPhase::Moved);
    // The delta is measured from the previous position: (120, 90) minus (100, 100).
    EXPECT_EQ(input().touch(1).deltaPosition, (Vec2{20, -10}));

    input().touchUp(0);
    step.frames(1);
    EXPECT_EQ(input().touchCount(), 2) << "a touch that ended is counted in the frame it ends";
    EXPECT_EQ(input().touch(0).phase, TouchPhase::Ended);
    EXPECT_FALSE(input().mouseHeld());
    step.frames(1);
    ASSERT_EQ(input().touchCount(), 1);
    // The argument of touch() is an index, not an id. With the first touch gone, the remaining one
    // moves to index 0 and keeps its id 1.
    EXPECT_EQ(input().touch(0).id, 1);
    EXPECT_EQ(input().pointerPosition(), (Vec2{120, 90}));
    input().touchUp(1);
    // Two frames are needed: the touch still counts in the first, as ended, and is gone in the
    // second.
    step.frames(2);
    EXPECT_EQ(input().touchCount(), 0);
}

TEST_F(UiEventsTest, InputWaitingForItsFrameKeepsTheEngineBusy) {
    Node& n = box("Ok", nullptr, {0, 0}, {100, 100});
    int clicks = 0;
    n.addComponent<Button>().onClick().connect([&] { ++clicks; });
    // Lets the new button settle, so that the engine is idle before the input arrives and the
    // input alone can make it busy.
    step.frames(1);
    ASSERT_TRUE(engine.idle());
    input().touchDown(0, {50, 50});
    // Press and release are queued together before a frame runs. The single click at the end shows
    // that neither is lost or merged away.
    input().touchUp(0);
    EXPECT_FALSE(engine.idle());
    EXPECT_TRUE(step.untilIdle());
    EXPECT_EQ(clicks, 1) << "the tap was played before the engine counted as idle";
}
