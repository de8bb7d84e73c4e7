/*
 * Exercises a shared runner that starts callbacks and coroutines from static calls, now or after a
 * delay in frames or seconds, and that offers per-frame events. The static starters work only once
 * Inst or Init has provided the shared instance; before that they log a line and run nothing. Each
 * test has its own engine, and the stepper moves its frames and clock, so delays are checked
 * without real waiting. Walker supplies routines that are found by method name, and LogLines
 * collects the messages of refused calls.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Engine.h"
#include "platform/EngineLog.h"
#include "platform/FrameStepper.h"
#include "platform/Node.h"
#include "unreferenced/RoutineWrapper.h"

using platform::reflection::Value;

namespace routine_test {

// A component whose routines are started by method name.
class Walker : public platform::Component {
public:
    std::vector<int32_t> steps;
    // Records a number and then waits for the next frame, also after the last number. walk(3)
    // therefore records 0 when started, 1 and 2 in the next two frames, and ends in the third.
    platform::Routine walk(int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            steps.push_back(i);
            co_await platform::NextFrame{};
        }
    }
    platform::Routine stand() {
        steps.push_back(-1);
        // The co_return makes this a coroutine although it never waits; it records -1 and ends in
        // its first run.
        co_return;
    }
};

const platform::reflection::TypeInfo& walkerType() {
    // The static's initializer runs once per process, so later calls skip the registration and
    // just return the type.
    static const bool done = [] {
        platform::reflection::registerType<Walker>("Walker").method("walk", &Walker::walk).method("stand", &Walker::stand);
        return true;
    }();
    (void)done;
    return platform::reflection::typeOf<Walker>();
}

// Catches log messages while it lives. The handler holds this, so the object must stay where it
// was built, and the destructor takes the handler away before lines is gone.
struct LogLines {
    std::vector<std::string> lines;
    LogLines() {
        platform::setLogHandler([this](const std::string& m, const std::string&, platform::LogType) { lines.push_back(m); });
    }
    ~LogLines() { platform::setLogHandler(nullptr); }
};

}  // namespace routine_test

using namespace routine_test;

class RoutineWrapperTest : public ::testing::Test {
protected:
    platform::Engine engine;
    platform::FrameStepper step{engine};
};

TEST_F(RoutineWrapperTest, TheStartersNeverMakeTheSharedInstance) {
    LogLines log;
    int ran = 0;
    // The full function type is spelled out to select the EXEE form that takes arguments.
    const std::function<platform::Routine(std::vector<Value>)> withArguments = [&](std::vector<Value>) -> platform::Routine {
        ++ran;
        co_return;
    };
    RoutineWrapper::EXES(0, [&] { ++ran; });
    RoutineWrapper::EXEF(0, [&] { ++ran; });
    RoutineWrapper::EXEE([&]() -> platform::Routine {
        ++ran;
        co_return;
    });
    RoutineWrapper::EXEE(withArguments, {Value(int32_t(7))});
    // Frames pass before the check, so a start that was only put off would show as well.
    step.frames(2);
    EXPECT_EQ(ran, 0);
    for (platform::Node* root : engine.roots()) EXPECT_NE(root->name(), "RoutineWrapper");
    // One line for each of the four refused starts.
    EXPECT_EQ(log.lines.size(), 4u);

    // Once Inst has made it, they run on it.
    RoutineWrapper::Inst();
    RoutineWrapper::EXEF(0, [&] { ++ran; });
    EXPECT_EQ(ran, 1);
}

TEST_F(RoutineWrapperTest, FrameDelaysRunAtTheEndOfTheLastFrame) {
    RoutineWrapper::Inst();
    int ran = 0;
    RoutineWrapper::EXEF(0, [&] { ++ran; });
    EXPECT_EQ(ran, 1);  // at once, within the call

    int late = 0;
    // A delay of 3 runs in the third frame after the call: still 0 after two frames, 1 after the
    // third, and no repeat in the three that follow.
    RoutineWrapper::EXEF(3, [&] { ++late; });
    step.frames(2);
    EXPECT_EQ(late, 0);
    step.frames(1);
    EXPECT_EQ(late, 1);
    step.frames(3);
    EXPECT_EQ(late, 1);
}

TEST_F(RoutineWrapperTest, SecondDelaysRunInTheOrderOfTheirTimes) {
    RoutineWrapper::Inst();
    std::vector<int> order;
    // The longer delay is started first, so the result shows that time decides and not the order
    // of the calls. After 1.1 seconds only the 1 is there; after 2.1 seconds both are.
    RoutineWrapper::EXES(2, [&] { order.push_back(2); });
    RoutineWrapper::EXES(1, [&] { order.push_back(1); });
    step.seconds(1.1);
    EXPECT_EQ(order, std::vector<int>{1});
    step.seconds(1);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(RoutineWrapperTest, InstMakesOnePersistentNode) {
    RoutineWrapper& first = RoutineWrapper::Inst();
    RoutineWrapper& second = RoutineWrapper::Inst();
    EXPECT_EQ(&first, &second);
    int nodes = 0;
    // The comparison adds 0 or 1, so this counts the root nodes of that name.
    for (platform::Node* root : engine.roots()) nodes += root->name() == "RoutineWrapper";
    EXPECT_EQ(nodes, 1);
    EXPECT_TRUE(first.node().persistent());

    // Init makes another instance the shared one; once its node is gone Inst makes a new one.
    platform::Node& other = platform::createNode("Other");
    RoutineWrapper& own = other.addComponent<RoutineWrapper>();
    own.Init();
    EXPECT_EQ(&RoutineWrapper::Inst(), &own);
    // This destroys the component as well, so own must not be used from here on.
    other.destroyNow();
    RoutineWrapper& made = RoutineWrapper::Inst();
    // The first instance still exists but does not become the shared one again. Its node and the
    // new one make up the 2 counted below.
    EXPECT_NE(&made, &first);
    nodes = 0;
    for (platform::Node* root : engine.roots()) nodes += root->name() == "RoutineWrapper";
    EXPECT_EQ(nodes, 2);
}

TEST_F(RoutineWrapperTest, RoutinesByFactoryAndByMethodName) {
    RoutineWrapper::Inst();
    std::vector<int> seen;
    RoutineWrapper::EXEE([&]() -> platform::Routine {
        seen.push_back(0);
        co_return;
    });
    const std::function<platform::Routine(std::vector<Value>)> withArguments = [&](std::vector<Value> p) -> platform::Routine {
        seen.push_back(p.at(0).as<int32_t>());
        co_return;
    };
    RoutineWrapper::EXEE(withArguments, {Value(int32_t(7))});
    // No frame has run since the calls, so both routines ran their bodies inside EXEE.
    EXPECT_EQ(seen, (std::vector<int>{0, 7}));

    const auto& type = walkerType();
    Walker& walker = platform::createNode("Walker").addComponent<Walker>();
    // Both routines start within their calls, which gives 0 and then -1. The frames add 1 and 2,
    // and the third frame lets walk end, so no routine is left running.
    RoutineWrapper::ReflectCallRoutine(type, "walk", &walker, std::vector<Value>{Value(int32_t(3))});
    RoutineWrapper::ReflectCallRoutine(type, "stand", &walker);
    step.frames(3);
    EXPECT_EQ(walker.steps, (std::vector<int32_t>{0, -1, 1, 2}));
    EXPECT_EQ(walker.runningRoutineCount(), 0u);

    LogLines log;
    struct Refused {
        std::string name;
        std::optional<std::vector<Value>> p;
    };
    // An unknown name, a text where the method takes a number, and a null value for that number.
    // Each has to be refused before the method runs.
    for (const Refused& c : std::vector<Refused>{{"jump", std::nullopt},
                                                 {"walk", std::vector<Value>{Value(std::string("3"))}},
                                                 {"walk", std::vector<Value>{Value()}}}) {
        log.lines.clear();
        EXPECT_FALSE(RoutineWrapper::ReflectCallRoutine(type, c.name, &walker, c.p).running());
        ASSERT_EQ(log.lines.size(), 1u) << c.name;
        // Finding the text at position 0 means the line starts with it; what follows is left open.
        EXPECT_EQ(log.lines[0].rfind("can`t find method " + c.name + " with give params", 0), 0u) << log.lines[0];
    }
    step.frames(1);
    // Still the four steps from above, so no refused call reached the walker.
    EXPECT_EQ(walker.steps.size(), 4u);
}

TEST_F(RoutineWrapperTest, FrameAndFixedHandlersComeAndGo) {
    RoutineWrapper& shared = RoutineWrapper::Inst();
    int frames = 0;
    int ticks = 0;
    const auto frameId = shared.OnPerFrame.subscribe([&] { ++frames; });
    shared.OnFixedPerFrame.subscribe([&] { ++ticks; });
    step.frames(3);
    EXPECT_EQ(frames, 3);
    step.seconds(1);
    EXPECT_GE(ticks, 49);
    EXPECT_TRUE(shared.OnPerFrame.unsubscribe(frameId));
    // An id works once; removing it again reports false and does no harm to the other handlers.
    EXPECT_FALSE(shared.OnPerFrame.unsubscribe(frameId));
    const int before = frames;
    step.frames(2);
    EXPECT_EQ(frames, before);
}

// Changes the handler list on one thread while frames walk it on another; the list has to come out
// complete.
TEST_F(RoutineWrapperTest, HandlersAddedFromAnotherThreadWhileFramesRun) {
    RoutineWrapper& shared = RoutineWrapper::Inst();
    std::atomic<int> calls{0};
    std::atomic<bool> done{false};
    constexpr int kHandlers = 300;
    std::thread adder([&] {
        std::vector<std::uint64_t> ids;
        for (int i = 0; i < kHandlers + 50; ++i) ids.push_back(shared.OnPerFrame.subscribe([&] { ++calls; }));
        // Removes 50 different handlers: the highest index is 49 * 7 = 343, below the 350 added.
        // That leaves 350 - 50 = 300, which is kHandlers.
        for (int i = 0; i < 50; ++i) shared.OnPerFrame.unsubscribe(ids[i * 7]);
        // Set last, so the main thread keeps running frames during all the additions and removals.
        done = true;
    });
    while (!done) step.frames(1);
    adder.join();
    // Frames run during the changes have counted too, so the counter is cleared after the join;
    // the single frame that follows then calls each remaining handler once.
    calls = 0;
    step.frames(1);
    EXPECT_EQ(calls.load(), kHandlers);
}
