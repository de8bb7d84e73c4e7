#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "EngineTestSupport.h"
#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/FrameStepper.h"
#include "platform/MainThread.h"
#include "platform/Routine.h"

using namespace platform;
using testing_support::Journal;
using testing_support::Recorder;

namespace {

// At 60 frames a second, frame N starts at N * 16.67 ms of game time; fixed ticks fall at
// 20 ms, 40 ms, ...: frame 1 has none, frames 2 to 6 one each, frame 7 none again.
class WaitProbe : public Component {
public:
    Journal* journal = nullptr;
    bool flag = false;
    RoutineHandle other;

    Routine simple(std::string label, int kind) {
        switch (kind) {
            case 0: co_await nextFrame(); break;
            case 1: co_await endOfFrame(); break;
            case 2: co_await nextFixedTick(); break;
            case 3: co_await seconds(0.05); break;
            case 4: co_await seconds(0); break;
            case 5: {
                const auto flagSet = [this] { return flag; };  // named first: see "Routines and their owners"
                co_await until(flagSet);
                break;
            }
            case 6: co_await until([] { return true; }); break;
        }
        journal->add(label);
    }
    Routine deferredWork() {  // the deferred-work shape: end of frame, next fixed tick, action, end of frame
        co_await endOfFrame();
        co_await nextFixedTick();
        journal->add("deferred action");
        co_await endOfFrame();
        journal->add("deferred done");
    }
    Routine child() {
        journal->add("child begins");
        co_await nextFrame();
        co_await nextFrame();
        journal->add("child ends");
    }
    Routine parent() {
        const bool ok = co_await child();
        journal->add(ok ? "parent after child" : "parent after failed child");
    }
    Routine endsAtSecondEndOfFrame() {
        co_await endOfFrame();
        co_await endOfFrame();
        journal->add("other ends");
    }
    Routine waitsForOther() {
        co_await other;
        journal->add("waiter resumes");
    }
    Routine nextFrameFromEndOfFrame() {
        co_await endOfFrame();
        co_await nextFrame();
        journal->add("next frame after end of frame");
    }
    Routine twoFixedTicks() {
        co_await nextFixedTick();
        co_await nextFixedTick();
        journal->add("second fixed tick");
    }
    Routine endOfFrameTwice() {
        co_await endOfFrame();
        co_await endOfFrame();
        journal->add("end of frame twice");
    }

protected:
    void update() override {
        const int64_t f = node().engine().time().frame();
        if (f == 1) {
            startRoutine([](Journal* j) -> Routine {
                j->add("runs at once");
                co_return;
            }(journal));
            startRoutine(simple("next frame", 0));
            startRoutine(simple("end of frame", 1));
            startRoutine(simple("next fixed tick", 2));
            startRoutine(simple("0.05 s of game time", 3));
            startRoutine(simple("0 s of game time", 4));
            startRoutine(simple("condition set in frame 3", 5));
            startRoutine(simple("condition already true", 6));
            startRoutine(deferredWork());
            startRoutine(parent());
            other = startRoutine(endsAtSecondEndOfFrame());
            startRoutine(waitsForOther());
            startRoutine(nextFrameFromEndOfFrame());
            startRoutine(twoFixedTicks());
            startRoutine(endOfFrameTwice());
        }
        if (f == 3) flag = true;
    }
};

}  // namespace

TEST(FrameLoopTest, WaitsResumeInTheirDefinedFrameAndPhase) {
    Journal journal;  // outlives the engine, whose teardown still reports
    Engine engine;
    FrameStepper step(engine);
    auto& probe = createNode("Probe").addComponent<WaitProbe>();
    probe.journal = &journal;
    step.frames(8);

    const std::vector<std::pair<std::string, std::string>> expected = {
        {"runs at once", "F1 updates"},
        {"condition already true", "F1 updates"},
        {"child begins", "F1 updates"},
        {"end of frame", "F1 end of frame"},
        {"next frame", "F2 routines"},
        {"0 s of game time", "F2 routines"},
        {"next fixed tick", "F2 fixed ticks"},
        {"deferred action", "F2 fixed ticks"},
        {"deferred done", "F2 end of frame"},
        {"end of frame twice", "F2 end of frame"},
        {"other ends", "F2 end of frame"},
        {"waiter resumes", "F2 end of frame"},
        {"next frame after end of frame", "F2 routines"},
        {"second fixed tick", "F3 fixed ticks"},
        {"condition set in frame 3", "F3 routines"},
        {"child ends", "F3 routines"},
        {"parent after child", "F3 routines"},
        {"0.05 s of game time", "F4 routines"},
    };
    for (const auto& [label, at] : expected) EXPECT_EQ(journal.at(label), at) << label;
    EXPECT_EQ(journal.entries.size(), expected.size());
}

TEST(FrameLoopTest, LifecycleStepsRunInPhaseOrderWithinAFrame) {
    Journal journal;  // outlives the engine, whose teardown still reports
    Engine engine;
    FrameStepper step(engine);
    createNode("A").addComponent<Recorder>(&journal, "a");
    // awake and onEnable run when the component is added, before any frame.
    ASSERT_EQ(journal.entries, (std::vector<std::string>{"a.awake @ F0 between frames", "a.onEnable @ F0 between frames"}));
    step.frames(2);
    const std::vector<std::string> expected = {
        "a.awake @ F0 between frames", "a.onEnable @ F0 between frames",
        "a.start @ F1 fixed ticks",    "a.update @ F1 updates",
        "a.lateUpdate @ F1 late updates", "a.immediatePass @ F1 immediate pass",
        "a.fixedTick @ F2 fixed ticks",   "a.update @ F2 updates",
        "a.lateUpdate @ F2 late updates", "a.immediatePass @ F2 immediate pass",
    };
    EXPECT_EQ(journal.entries, expected);
}

TEST(FrameLoopTest, ComponentAddedDuringUpdatesStartsAndUpdatesNextFrame) {
    struct Spawner : Component {
        Journal* journal = nullptr;
        void update() override {
            if (node().engine().time().frame() != 1) return;
            node().addComponent<Recorder>(journal, "late");
        }
    };
    Journal journal;  // outlives the engine, whose teardown still reports
    Engine engine;
    FrameStepper step(engine);
    createNode("S").addComponent<Spawner>().journal = &journal;
    step.frames(2);
    EXPECT_EQ(journal.at("late.awake"), "F1 updates");
    EXPECT_EQ(journal.at("late.start"), "F2 fixed ticks");
    EXPECT_EQ(journal.at("late.update"), "F2 updates");
    EXPECT_EQ(journal.count("late.update"), 1);
}

namespace {
// The names that ran `step` in `frame`, in the order they ran.
std::vector<std::string> ran(const Journal& journal, const std::string& step, int frame) {
    std::vector<std::string> out;
    const std::string mark = "." + step + " @ F" + std::to_string(frame) + " ";
    for (const auto& e : journal.entries)
        if (const auto at = e.find(mark); at != std::string::npos) out.push_back(e.substr(0, at));
    return out;
}

// Makes the change given for a frame in that frame's update.
struct Changer : Component {
    std::map<int64_t, std::function<void()>> changes;  // by frame
    void update() override {
        if (auto it = changes.find(node().engine().time().frame()); it != changes.end()) it->second();
    }
};
}  // namespace

// The frame keeps its step lists between frames; each kind of change to the tree, made alone
// during an update, shows in the same frame's late updates: the running step still goes by the
// tree it began with, but skips what was disabled, deactivated or destroyed since.
TEST(FrameLoopTest, StepsFollowTreeChangesMadeDuringAFrameInTreeOrder) {
    Journal journal;  // outlives the engine, whose teardown still reports
    Engine engine;
    FrameStepper step(engine);
    Node& root = createNode("R");
    auto& changer = root.addComponent<Changer>();
    Node& a = createNode("A", &root);
    Node& b = createNode("B", &root);
    Node& c = createNode("C", &root);
    Node& x = createNode("X", &root);
    Node& d = createNode("D");
    a.addComponent<Recorder>(&journal, "a");
    auto& a2 = a.addComponent<Recorder>(&journal, "a2");
    b.addComponent<Recorder>(&journal, "b");
    c.addComponent<Recorder>(&journal, "c");
    auto& f = c.addComponent<Recorder>(&journal, "f");
    f.setEnabled(false);
    auto& gone = x.addComponent<Recorder>(&journal, "x");
    d.addComponent<Recorder>(&journal, "d");
    changer.changes = {
        {2, [&] { c.setSiblingIndex(0); }},  // C, A, B, X
        {3, [&] { b.setActive(false); }},
        {4, [&] { a2.setEnabled(false); }},
        {5, [&] { f.setEnabled(true); }},
        {6, [&] { gone.destroyNow(); }},
        {7, [&] { d.setParent(&c); }},  // under C, after its components
        {8, [&] { c.addComponent<Recorder>(&journal, "e"); }},
    };
    step.frames(9);
    using Names = std::vector<std::string>;
    EXPECT_EQ(ran(journal, "update", 1), (Names{"a", "a2", "b", "c", "x", "d"}));
    EXPECT_EQ(ran(journal, "lateUpdate", 2), (Names{"c", "a", "a2", "b", "x", "d"}));
    EXPECT_EQ(ran(journal, "update", 3), (Names{"c", "a", "a2", "x", "d"}));
    EXPECT_EQ(ran(journal, "lateUpdate", 3), (Names{"c", "a", "a2", "x", "d"}));
    EXPECT_EQ(ran(journal, "lateUpdate", 4), (Names{"c", "a", "x", "d"}));
    EXPECT_EQ(ran(journal, "lateUpdate", 5), (Names{"c", "a", "x", "d"}));  // f starts next frame
    EXPECT_EQ(ran(journal, "update", 6), (Names{"c", "f", "a", "d"}));
    EXPECT_EQ(ran(journal, "lateUpdate", 6), (Names{"c", "f", "a", "d"}));
    EXPECT_EQ(ran(journal, "lateUpdate", 7), (Names{"c", "f", "d", "a"}));
    EXPECT_EQ(ran(journal, "immediatePass", 8), (Names{"c", "f", "d", "a"}));
    EXPECT_EQ(ran(journal, "update", 9), (Names{"c", "f", "e", "d", "a"}));
    EXPECT_EQ(journal.at("e.start"), "F9 fixed ticks");

    // Between frames: B back, A's second one enabled again, D a root again, C deactivated.
    b.setActive(true);
    a2.setEnabled(true);
    d.setParent(nullptr);
    c.setActive(false);
    step.frames(1);
    EXPECT_EQ(ran(journal, "update", 10), (Names{"a", "a2", "b", "d"}));
}

// Subtrees whose components have no frame step are skipped by the lists until something in
// them changes: a stepping component that comes to life deep inside one, in any way, runs from
// the frame it would have run in anyway, in tree order.
TEST(FrameLoopTest, AStepperThatComesToLifeInsideAStillSubtreeRunsInTreeOrder) {
    struct Still : Component {};
    Journal journal;
    Engine engine;
    FrameStepper step(engine);
    Node& root = createNode("R");
    auto& changer = root.addComponent<Changer>();
    // R > P > Q > (S1, S2 > H, S3), still but for H; T beside P holds a stepper, U a root of its
    // own. H goes out in frame 2, so the walks after it find Q's subtree without steps.
    Node& p = createNode("P", &root);
    Node& q = createNode("Q", &p);
    Node& s1 = createNode("S1", &q);
    Node& s2 = createNode("S2", &q);
    Node& s3 = createNode("S3", &q);
    Node& t = createNode("T", &root);
    Node& u = createNode("U");
    for (Node* n : {&p, &q, &s1, &s2, &s3}) n->addComponent<Still>();
    t.addComponent<Recorder>(&journal, "t");
    Node& hidden = createNode("H", &s2);
    hidden.addComponent<Recorder>(&journal, "h");
    auto& off = s3.addComponent<Recorder>(&journal, "off");
    off.setEnabled(false);
    u.addComponent<Recorder>(&journal, "u");
    changer.changes = {
        {2, [&] { hidden.setActive(false); }},
        {3, [&] { s1.addComponent<Recorder>(&journal, "a"); }},  // starts in frame 4
        {5, [&] { hidden.setActive(true); }},
        {6, [&] { off.setEnabled(true); }},                     // starts in frame 7
        {8, [&] { u.setParent(&s1); }},
        {9, [&] { s2.setSiblingIndex(0); }},  // Q: S2, S1, S3
    };
    step.frames(10);
    using Names = std::vector<std::string>;
    EXPECT_EQ(ran(journal, "update", 1), (Names{"h", "t", "u"}));
    EXPECT_EQ(ran(journal, "update", 2), (Names{"t", "u"}));
    EXPECT_EQ(ran(journal, "update", 4), (Names{"a", "t", "u"}));
    EXPECT_EQ(ran(journal, "lateUpdate", 5), (Names{"a", "h", "t", "u"}));
    EXPECT_EQ(ran(journal, "update", 7), (Names{"a", "h", "off", "t", "u"}));
    EXPECT_EQ(ran(journal, "lateUpdate", 8), (Names{"a", "u", "h", "off", "t"}));
    EXPECT_EQ(ran(journal, "lateUpdate", 9), (Names{"h", "a", "u", "off", "t"}));

    // Between frames, each of them gone again in another way.
    s2.destroyNow();
    u.setActive(false);
    off.setEnabled(false);
    step.frames(1);
    EXPECT_EQ(ran(journal, "update", 11), (Names{"a", "t"}));
}

// A step a component's class lacks is learned per class and per step: a class derived from one
// without update() that adds its own still updates, and the other steps of both go on.
TEST(FrameLoopTest, AStepAClassLacksIsLeftOutForThatClassAndStepOnly) {
    struct LateOnly : Component {
        Journal* journal = nullptr;
        std::string name;
        void lateUpdate() override { journal->add(name + ".lateUpdate"); }
    };
    struct LateAndUpdate : LateOnly {
        void update() override { journal->add(name + ".update"); }
    };
    Journal journal;  // outlives the engine, whose teardown still reports
    Engine engine;
    FrameStepper step(engine);
    Node& n = createNode("N");
    auto& first = n.addComponent<LateOnly>();
    first.journal = &journal;
    first.name = "late";
    auto& second = n.addComponent<LateAndUpdate>();
    second.journal = &journal;
    second.name = "both";
    step.frames(3);
    EXPECT_EQ(journal.count("late.lateUpdate"), 3);
    EXPECT_EQ(journal.count("late.update"), 0);
    EXPECT_EQ(journal.count("both.update"), 3);
    EXPECT_EQ(journal.count("both.lateUpdate"), 3);
    // A new component of a known class runs its steps from its first frame.
    auto& third = createNode("M").addComponent<LateAndUpdate>();
    third.journal = &journal;
    third.name = "third";
    step.frames(1);
    EXPECT_EQ(ran(journal, "update", 4), (std::vector<std::string>{"both", "third"}));
    EXPECT_EQ(ran(journal, "lateUpdate", 4), (std::vector<std::string>{"late", "both", "third"}));
}

TEST(FrameLoopTest, FiftyFixedTicksASecondAtSixtyFramesAndGameTimeIsCutAfterAStall) {
    Journal journal;  // outlives the engine, whose teardown still reports
    Engine engine;
    FrameStepper step(engine);
    createNode("A").addComponent<Recorder>(&journal);
    step.frames(60);
    EXPECT_EQ(journal.count("rec.fixedTick"), 50);
    EXPECT_EQ(journal.count("rec.update"), 60);
    EXPECT_EQ(engine.time().fixedTicks(), 50);
    EXPECT_NEAR(engine.time().game(), 1.0, 1e-6);
    EXPECT_NEAR(engine.time().delta(), 1.0 / 60, 1e-6);

    // Twenty minutes in the background: real time counts them, game time moves by one cut frame.
    step.passRealTime(1200);
    EXPECT_GE(engine.time().realtime(), 1201.0);
    step.frames(1);
    EXPECT_NEAR(engine.time().delta(), Time::maxDelta, 1e-6);
    EXPECT_NEAR(engine.time().game(), 1.0 + Time::maxDelta, 1e-6);
    EXPECT_EQ(engine.time().fixedTicks(), 66);  // (1 s + 1/3 s) / 0.02 s
}

TEST(FrameLoopTest, WallClockMovesWithTheFramesInWholeMilliseconds) {
    Engine engine;
    FrameStepper step(engine, 1.0 / 60, 1'700'000'000'000);
    step.frames(3);
    EXPECT_EQ(step.clock().unixMs(), 1'700'000'000'050);  // 3 x 16.666667 ms = 50.000001 ms
    step.seconds(0.5);
    EXPECT_EQ(engine.time().frame(), 33);
}

TEST(FrameLoopTest, PhaseHooksRunInTheirPlaceAndTheDispatcherIsDrainedBeforeUpdates) {
    struct Marker : Component {
        Journal* journal = nullptr;
        void update() override { journal->add("update"); }
    };
    Journal journal;  // outlives the engine, whose teardown still reports
    Engine engine;
    FrameStepper step(engine);
    createNode("M").addComponent<Marker>().journal = &journal;
    ScopedConnection input = engine.phaseHook(FramePhase::Input).connect([&] { journal.add("input hook"); });
    ScopedConnection layout = engine.phaseHook(FramePhase::Layout).connect([&] { journal.add("layout hook"); });
    ScopedConnection draw = engine.phaseHook(FramePhase::Draw).connect([&] { journal.add("draw hook"); });
    dispatchToMainThread([&] {
        journal.add("queued action");
        // Queued while the queue drains: waits for the next frame.
        dispatchToMainThread([&] { journal.add("queued by an action"); });
    });
    step.frames(2);
    const std::vector<std::string> expected = {
        "input hook @ F1 input",   "queued action @ F1 updates", "update @ F1 updates",
        "layout hook @ F1 layout", "draw hook @ F1 draw",        "input hook @ F2 input",
        "queued by an action @ F2 updates", "update @ F2 updates", "layout hook @ F2 layout",
        "draw hook @ F2 draw",
    };
    EXPECT_EQ(journal.entries, expected);
}

TEST(FrameLoopTest, RunUntilIdleWaitsForRoutinesTweensAndQueuedWorkButNotExemptRoutines) {
    struct Worker : Component {
        int steps = 0;
        Routine tenFrames() {
            for (int i = 0; i < 10; ++i) {
                ++steps;
                co_await nextFrame();
            }
        }
        Routine forever() {
            while (true) co_await seconds(30);
        }
        // Background work that waits on a child of its own, at once or a frame later.
        Routine waitsOnForever(bool later) {
            if (later) co_await nextFrame();
            Routine child = forever();
            co_await std::move(child);
        }
    };
    Engine engine;
    FrameStepper step(engine);
    auto& w = createNode("W").addComponent<Worker>();
    EXPECT_TRUE(step.untilIdle());
    EXPECT_EQ(engine.time().frame(), 0);  // idle already: no frame

    w.startRoutine(w.forever()).exemptFromIdle();
    // An exempt routine's children are exempt too, whenever they start.
    w.startRoutine(w.waitsOnForever(false)).exemptFromIdle();
    w.startRoutine(w.waitsOnForever(true)).exemptFromIdle();
    w.startRoutine(w.tenFrames());
    EXPECT_FALSE(engine.idle());
    EXPECT_TRUE(step.untilIdle());
    EXPECT_EQ(w.steps, 10);
    EXPECT_EQ(engine.time().frame(), 10);

    bool ran = false;
    dispatchToMainThread([&] { ran = true; });
    EXPECT_FALSE(engine.idle());
    EXPECT_TRUE(step.untilIdle());
    EXPECT_TRUE(ran);

    // A routine that never ends keeps the engine busy: untilIdle gives up and says so.
    w.startRoutine(w.forever());
    EXPECT_FALSE(step.untilIdle(100));
}

TEST(FrameLoopTest, AnExceptionInAComponentIsLoggedAndTheFrameGoesOn) {
    struct Thrower : Component {
        void update() override { throw std::runtime_error("boom"); }
    };
    testing_support::LogCapture log;
    Journal journal;  // outlives the engine, whose teardown still reports
    Engine engine;
    FrameStepper step(engine);
    createNode("T").addComponent<Thrower>();
    createNode("R").addComponent<Recorder>(&journal);
    step.frames(1);
    EXPECT_TRUE(log.contains("boom"));
    EXPECT_EQ(journal.at("rec.update"), "F1 updates");
    EXPECT_EQ(journal.at("rec.lateUpdate"), "F1 late updates");
}
