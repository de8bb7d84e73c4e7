#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/EngineLog.h"
#include "platform/FrameStepper.h"
#include "platform/Routine.h"

using namespace platform;
using testing_support::Journal;

namespace {

// Counts how many of its kind are alive, so a test sees a routine's locals destroyed when the
// routine is ended from outside.
struct Guard {
    static inline int alive = 0;
    Guard() { ++alive; }
    Guard(const Guard&) { ++alive; }
    ~Guard() { --alive; }
};

class Owner : public Component {
public:
    Journal* journal = nullptr;
    int ticks = 0;

    Routine counting(std::string label) {
        Guard g;
        while (true) {
            ++ticks;
            journal->add(label);
            co_await nextFrame();
        }
    }
    Routine finite(std::string label, int frames) {
        for (int i = 0; i < frames; ++i) co_await nextFrame();
        journal->add(label);
    }
    Routine awaiting(RoutineHandle other, std::string label) {
        const bool ok = co_await other;
        journal->add(label + (ok ? " finished" : " ended early"));
    }
    Routine nested(std::string label) {
        Guard g;
        co_await counting(label + " child");
        journal->add(label + " after child");
    }
};

struct Fixture {
    Journal journal;
    Engine engine;
    FrameStepper step{engine};
    Owner& make(const std::string& name, Node* parent = nullptr) {
        auto& o = createNode(name, parent).addComponent<Owner>();
        o.journal = &journal;
        return o;
    }
};

}  // namespace

TEST(RoutineTest, EndingTheOwnerEndsItsRoutinesWithTheirLocals) {
    struct Case {
        const char* how;
        std::function<void(Owner&)> end;
        bool endsAtOnce;  // or at the end of the frame
    };
    const std::vector<Case> cases = {
        {"node destroyed", [](Owner& o) { o.node().destroy(); }, false},
        {"node destroyed now", [](Owner& o) { o.node().destroyNow(); }, true},
        {"component destroyed", [](Owner& o) { o.destroy(); }, false},
        {"node deactivated", [](Owner& o) { o.node().setActive(false); }, true},
        {"parent deactivated", [](Owner& o) { o.node().parent()->setActive(false); }, true},
        {"stopAllRoutines", [](Owner& o) { o.stopAllRoutines(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        Fixture f;
        Node& parent = createNode("Parent");
        Owner& o = f.make("Owner", &parent);
        RoutineHandle plain = o.startRoutine(o.counting("plain"));
        RoutineHandle nested = o.startRoutine(o.nested("nested"));
        f.step.frames(2);
        ASSERT_EQ(Guard::alive, 3);  // plain, nested, nested's child
        const int before = f.journal.count("plain");
        c.end(o);  // `o` may be freed after the next frame: not touched again
        if (c.endsAtOnce) {
            EXPECT_EQ(Guard::alive, 0);
        }
        f.step.frames(3);
        EXPECT_EQ(Guard::alive, 0);
        EXPECT_EQ(plain.status(), RoutineStatus::Stopped);
        EXPECT_EQ(nested.status(), RoutineStatus::Stopped);
        EXPECT_EQ(f.journal.count("nested after child"), 0);
        // A deferred destroy lets the routines have the rest of that frame, no more.
        EXPECT_EQ(f.journal.count("plain"), before + (c.endsAtOnce ? 0 : 1));
    }
}

TEST(RoutineTest, DisablingOnlyTheComponentKeepsItsRoutinesRunning) {
    Fixture f;
    Owner& o = f.make("Owner");
    o.startRoutine(o.counting("tick"));
    o.setEnabled(false);
    f.step.frames(3);
    EXPECT_EQ(o.ticks, 4);
}

TEST(RoutineTest, StartingOnAnInactiveOwnerIsRefusedAndNothingOfTheRoutineRuns) {
    Fixture f;
    testing_support::LogCapture log;
    Node& parent = createNode("Hidden");
    parent.setActive(false);
    Owner& o = f.make("Owner", &parent);
    RoutineHandle h = o.startRoutine(o.counting("never"));
    EXPECT_TRUE(h.refused());
    EXPECT_EQ(Guard::alive, 0);  // the frame was discarded without running
    f.step.frames(2);
    EXPECT_EQ(o.ticks, 0);
    EXPECT_TRUE(log.messages.empty());  // console only, never the log file's channel

    // Destroyed owners refuse too, also before the end of the frame frees them.
    Owner& gone = f.make("Gone");
    gone.node().destroyNow();
    EXPECT_TRUE(gone.startRoutine(gone.counting("never")).refused());

    // Once active, the same owner starts routines normally.
    parent.setActive(true);
    EXPECT_TRUE(o.startRoutine(o.counting("now")).running());
    EXPECT_EQ(o.ticks, 1);
}

TEST(RoutineTest, WorkStartedOnTheSceneDiesWithItWhileWorkOnAPersistentHostGoesOn) {
    Fixture f;
    Owner& host = f.make("Host");
    host.node().persistAcrossScenes();
    Owner& scene = f.make("SceneRoot");
    // The same deferred action started on both owners; the scene is replaced first.
    scene.startRoutine(scene.finite("scene action", 5));
    host.startRoutine(host.finite("host action", 5));
    scene.node().destroy();
    f.step.frames(6);
    EXPECT_EQ(f.journal.count("scene action"), 0);
    EXPECT_EQ(f.journal.count("host action"), 1);
}

TEST(RoutineTest, AWaiterLearnsWhetherTheRoutineItAwaitsFinishedOrWasEnded) {
    Fixture f;
    Owner& a = f.make("A");
    Owner& b = f.make("B");
    RoutineHandle finishes = b.startRoutine(b.finite("b finite", 2));
    RoutineHandle ended = b.startRoutine(b.counting("b counting"));
    a.startRoutine(a.awaiting(finishes, "first"));
    a.startRoutine(a.awaiting(ended, "second"));
    f.step.frames(2);
    EXPECT_EQ(f.journal.at("first finished"), "F2 routines");  // right when it finished
    ended.stop();
    EXPECT_EQ(f.journal.count("second ended early"), 0);  // a stop never resumes anyone in place
    f.step.frames(1);
    EXPECT_EQ(f.journal.at("second ended early"), "F3 routines");
    // Awaiting a routine that has already ended goes on at once.
    a.startRoutine(a.awaiting(finishes, "late"));
    EXPECT_EQ(f.journal.at("late finished"), "F3 between frames");
}

TEST(RoutineTest, ARoutineMayEndItsOwnOwnerAndStopsAtItsNextWait) {
    struct SelfEnding : Component {
        int after = 0;
        Routine run() {
            node().setActive(false);
            ++after;  // still runs: the routine is on the stack
            co_await nextFrame();
            ++after;  // never
        }
    };
    Fixture f;
    auto& c = createNode("S").addComponent<SelfEnding>();
    RoutineHandle h = c.startRoutine(c.run());
    EXPECT_EQ(h.status(), RoutineStatus::Stopped);
    f.step.frames(2);
    EXPECT_EQ(c.after, 1);
}

TEST(RoutineTest, AnExceptionEndsOnlyThatRoutineAndIsLogged) {
    struct Failing : Component {
        Routine run() {
            co_await nextFrame();
            throw std::runtime_error("routine broke");
        }
    };
    Fixture f;
    testing_support::LogCapture log;
    auto& c = createNode("F").addComponent<Failing>();
    Owner& o = f.make("O");
    RoutineHandle bad = c.startRoutine(c.run());
    o.startRoutine(o.counting("goes on"));
    f.step.frames(3);
    EXPECT_EQ(bad.status(), RoutineStatus::Failed);
    EXPECT_TRUE(log.contains("routine broke"));
    EXPECT_EQ(o.ticks, 4);
}

TEST(RoutineTest, ACapturingLambdaRunsSafelyThroughRoutineOf) {
    Fixture f;
    Owner& o = f.make("O");
    std::string text = "captured";
    int seen = 0;
    o.startRoutine(routineOf([copy = text, &seen]() -> Routine {
        co_await nextFrame();
        co_await nextFrame();
        seen = static_cast<int>(copy.size());
    }));
    f.step.frames(2);
    EXPECT_EQ(seen, 8);
}
