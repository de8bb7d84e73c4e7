/*
 * Follows tweens of a node's anchored x through frames stepped by hand: the start and complete
 * callbacks, the eased movement, and the ways a tween ends. The returned handle is asked for the
 * tween's state, and the engine counts as busy while a tween runs.
 */
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "platform/Engine.h"
#include "platform/FrameStepper.h"
#include "platform/Tween.h"

using namespace platform;
using testing_support::Journal;

TEST(TweenTest, SlidesTheAnchoredXOverHalfASecondWithStartAndCompleteCallbacks) {
    Journal journal;
    Engine engine;
    FrameStepper step(engine);
    Node& panel = createNode("Panel");
    panel.setAnchoredPosition({-720, 5});
    Tween t = tweenAnchoredX(panel, 0, 0.5)
                  .onStart([&] { journal.add("start"); })
                  .onComplete([&] { journal.add("complete"); });
    EXPECT_TRUE(t.active());
    step.frames(1);
    EXPECT_EQ(journal.at("start"), "F1 updates");
    const float afterOne = panel.anchoredPosition().x;
    EXPECT_GT(afterOne, -720);
    // Makes 1 + 14 = 15 frames, half of the 30 that 0.5 s takes; linear movement would be at -360
    // here.
    step.frames(14);
    const float half = panel.anchoredPosition().x;
    EXPECT_GT(half, -720 + 360);  // eases out: more than half the way at half the time
    EXPECT_LT(half, 0);
    step.frames(14);
    EXPECT_FALSE(t.complete());
    step.frames(1);  // frame 30: 0.5 s
    EXPECT_TRUE(t.complete());
    EXPECT_FALSE(t.active());
    EXPECT_EQ(journal.at("complete"), "F30 updates");
    EXPECT_EQ(panel.anchoredPosition(), (Vec2{0, 5}));  // exactly the end, y untouched
    step.frames(5);
    // Five frames past the end must not fire the callback again.
    EXPECT_EQ(journal.count("complete"), 1);
}

TEST(TweenTest, KillAndDestroyingTheNodeEndItWithoutCompleting) {
    Engine engine;
    FrameStepper step(engine);
    int completes = 0;
    Node& a = createNode("A");
    Node& b = createNode("B");
    Tween ta = tweenAnchoredX(a, 100, 0.5).onComplete([&] { ++completes; });
    Tween tb = tweenAnchoredX(b, 100, 0.5).onComplete([&] { ++completes; });
    step.frames(10);
    const float stoppedAt = a.anchoredPosition().x;
    ta.kill();
    b.destroy();
    // kill() takes effect at once, without a frame in between.
    EXPECT_FALSE(ta.active());
    step.frames(30);
    // The handle can still be asked after its node is gone; the reference b must not be used any
    // more.
    EXPECT_FALSE(tb.active());
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(a.anchoredPosition().x, stoppedAt);
}

TEST(TweenTest, RunningTweensKeepTheEngineBusy) {
    Engine engine;
    FrameStepper step(engine);
    Node& a = createNode("A");
    tweenAnchoredX(a, 50, 0.5);
    EXPECT_TRUE(step.untilIdle());
    // Exactly 30 frames: waiting for idle stops neither before the tween ends nor later.
    EXPECT_EQ(engine.time().frame(), 30);
    EXPECT_EQ(a.anchoredPosition().x, 50);
}
