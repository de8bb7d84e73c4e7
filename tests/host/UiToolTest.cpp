#include <gtest/gtest.h>

#include <cmath>

#include "HostTestSupport.h"
#include "host/UiTool.h"
#include "host/UiTool+Scene.h"
#include "platform/Application.h"

using namespace platform;
using namespace host_testing;

namespace {

struct Owner : Component {};

struct UiToolTest : ::testing::Test {
    HostFixtureResources resources;
    Journal journal;
    Engine engine;
    FrameStepper step{engine};
    PhaseProbe* probe = nullptr;
    Owner* owner = nullptr;

    void SetUp() override {
        Node& probeNode = createNode("Probe");
        probeNode.persistAcrossScenes();
        probe = &probeNode.addComponent<PhaseProbe>();
        probeNode.addComponent<TickNoter>().journal = &journal;
        owner = &createNode("Owner").addComponent<Owner>();
        step.frames(3);  // past the first frames' start-up
    }

    // The frame of the first fixed tick after `frame`.
    long firstTickAfter(long frame) const {
        for (const auto& e : journal.entries)
            if (e.rfind("tick @ ", 0) == 0 && frameOf(e.substr(7)) > frame) return frameOf(e.substr(7));
        return -1;
    }
};

TEST_F(UiToolTest, RunMethodAsyncRunsInTheFirstFixedTickAfterTheCallingFrame) {
    // Called from an update, from inside a fixed tick and from a late update, in frames with
    // and without fixed ticks of their own: each time the action waits for the end of the
    // calling frame and then for the next tick.
    for (const std::string phase : {"update", "fixed tick", "late update"}) {
        for (int offset = 0; offset < 6; ++offset) {
            SCOPED_TRACE(phase + " +" + std::to_string(offset));
            step.frames(offset);
            std::string calledAt, ranAt;
            auto call = [&] {
                calledAt = testing_support::where();
                UiTool::RunMethodAsync(owner, [&] { ranAt = testing_support::where(); });
            };
            (phase == "update" ? probe->inUpdate : phase == "fixed tick" ? probe->inFixedTick : probe->inLateUpdate) =
                call;
            for (int i = 0; i < 10 && ranAt.empty(); ++i) step.frames(1);
            ASSERT_FALSE(calledAt.empty());
            ASSERT_FALSE(ranAt.empty());
            EXPECT_GT(frameOf(ranAt), frameOf(calledAt));
            EXPECT_EQ(phaseOf(ranAt), "fixed ticks");
            EXPECT_EQ(frameOf(ranAt), firstTickAfter(frameOf(calledAt)));
        }
    }
}

TEST_F(UiToolTest, TheTrailingWaitKeepsTheRoutineUntilTheEndOfTheActionsFrame) {
    for (bool addLastWait : {true, false}) {
        SCOPED_TRACE(addLastWait);
        std::size_t runningInLateUpdate = 99;
        bool ran = false;
        UiTool::RunMethodAsync(owner, [&] {
            ran = true;
            probe->inLateUpdate = [&] { runningInLateUpdate = owner->runningRoutineCount(); };
        }, addLastWait);
        while (!ran) step.frames(1);
        EXPECT_EQ(runningInLateUpdate, addLastWait ? 1u : 0u);
        EXPECT_EQ(owner->runningRoutineCount(), 0u);  // over by the end of that frame
    }
}

TEST_F(UiToolTest, RunMethodDelayCountsGameSeconds) {
    int ranInFrame = -1;
    long calledInFrame = -1;
    probe->inUpdate = [&] {
        calledInFrame = time().frame();
        UiTool::RunMethodDelay(owner, [&] { ranInFrame = static_cast<int>(time().frame()); });
    };
    step.frames(30);
    EXPECT_EQ(ranInFrame, -1);  // 29 frames after the call: 0.483 s
    step.frames(1);
    EXPECT_EQ(ranInFrame, calledInFrame + 30);  // the frame step is 1/60 s rounded up

    bool zero = false;
    UiTool::RunMethodDelay(owner, [&] { zero = true; }, 0);
    EXPECT_FALSE(zero);  // never within the call
    step.frames(1);
    EXPECT_TRUE(zero);
}

TEST_F(UiToolTest, WorkDeferredOnASceneDiesWithItAndWorkOnTheHostSurvives) {
    loadScene("Plain");
    step.frames(2);
    Component& sceneOwner = engine.findRoot("PlainRoot")->addComponent<Owner>();
    Component& hostOwner = *probe;  // on a persistent root

    std::vector<std::string> ran;
    probe->inUpdate = [&] {
        UiTool::RunMethodAsync(&sceneOwner, [&] { ran.push_back("scene async"); });
        UiTool::RunMethodDelay(&sceneOwner, [&] { ran.push_back("scene delay"); });
        UiTool::RunMethodAsync(&hostOwner, [&] { ran.push_back("host async"); });
        UiTool::RunMethodDelay(&hostOwner, [&] { ran.push_back("host delay"); });
        loadScene("Other");  // replaces the scene at the end of this frame
    };
    step.seconds(1);
    EXPECT_EQ(activeSceneName(), "Other");
    EXPECT_EQ(ran, (std::vector<std::string>{"host async", "host delay"}));
}

TEST_F(UiToolTest, AnOwnerThatCannotRunRoutinesDropsTheAction) {
    testing_support::LogCapture log;
    int runs = 0;
    // Inactive from the start: refused at once (the console says so, the log file does not).
    owner->node().setActive(false);
    UiTool::RunMethodAsync(owner, [&] { ++runs; });
    UiTool::RunMethodDelay(owner, [&] { ++runs; }, 0.1);
    UiTool::RunMethodAsync(nullptr, [&] { ++runs; });
    // Deactivated after the call, before the action's turn.
    Owner& later = createNode("Later").addComponent<Owner>();
    UiTool::RunMethodAsync(&later, [&] { ++runs; });
    later.node().setActive(false);
    // Destroyed after the call.
    Owner& gone = createNode("Gone").addComponent<Owner>();
    UiTool::RunMethodDelay(&gone, [&] { ++runs; }, 0.1);
    gone.node().destroy();

    step.seconds(1);
    owner->node().setActive(true);
    later.node().setActive(true);
    step.seconds(1);
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(log.messages.empty());
}

TEST_F(UiToolTest, TheUnreachedStartersWaitTheirFrames) {
    std::vector<std::string> ran;
    UiTool::RunMethodAsyncFrame(owner, [&] { ran.push_back("frame x0 @ " + testing_support::where()); }, 0);
    UiTool::RunMethodAsync1(owner, [&] { ran.push_back("async1 @ " + testing_support::where()); });
    ASSERT_EQ(ran.size(), 2u);  // both within their calls
    const long now = engine.time().frame();
    probe->inUpdate = [&] {
        UiTool::RunMethodAsyncFrame(owner, [&] { ran.push_back("frame x2 @ " + testing_support::where()); }, 2);
        UiTool::RunMethodAsync0(owner, [&] { ran.push_back("async0 @ " + testing_support::where()); });
        UiTool::RunMethodAsync2(owner, [&] { ran.push_back("async2 @ " + testing_support::where()); });
    };
    step.frames(3);
    const auto f = [&](long n) { return std::to_string(now + n); };
    EXPECT_EQ(ran, (std::vector<std::string>{
                       "frame x0 @ F" + f(0) + " between frames", "async1 @ F" + f(0) + " between frames",
                       "async0 @ F" + f(1) + " end of frame", "async2 @ F" + f(2) + " routines",
                       "frame x2 @ F" + f(2) + " end of frame"}));
}

TEST(UiToolShowHideTest, ScaleHidesKeepTheNodeActive) {
    Engine engine;
    Node& n = createNode("N");
    EXPECT_TRUE(UiTool::IsVisiable(&n));
    UiTool::Hide(&n);  // the node form collapses the height by default
    EXPECT_EQ(n.localScale(), (Vec3{1, 0, 1}));
    EXPECT_TRUE(n.activeSelf());
    EXPECT_FALSE(UiTool::IsVisiable(&n));
    UiTool::Hide(&n, true);
    EXPECT_EQ(n.localScale(), (Vec3{0, 1, 1}));
    UiTool::Show(&n);
    EXPECT_EQ(n.localScale(), (Vec3{1, 1, 1}));
    EXPECT_TRUE(UiTool::IsVisiable(&n));

    n.setLocalScale({1, 1, 0});
    EXPECT_FALSE(UiTool::IsVisiable(&n));
    n.setLocalScale({1, 1, 1});
    Node& child = createNode("Child", &n);
    n.setActive(false);
    EXPECT_FALSE(UiTool::IsVisiable(&child));  // inactive above it
    EXPECT_FALSE(UiTool::IsVisiable(nullptr));

    Node& other = createNode("Other");
    UiTool::Hide(std::vector<Node*>{&other, nullptr});
    EXPECT_FALSE(other.activeSelf());
    UiTool::Show(std::vector<Node*>{nullptr, &other, &n});
    EXPECT_TRUE(other.activeSelf());
    EXPECT_TRUE(n.activeSelf());
    UiTool::Show(static_cast<Node*>(nullptr));
    UiTool::Hide(static_cast<Node*>(nullptr));
}

TEST(UiToolSceneTest, TheTextWidthSumsTheAdvancesOfTheThreeDText) {
    Engine engine;
    Node& label = createNode("Label");
    EXPECT_EQ(UiTool::GetTextWidth(&label), 0);  // no 3-D text
    EXPECT_EQ(UiTool::GetTextWidth(nullptr), 0);
    auto& mesh = label.addComponent<TextMesh>();
    mesh.text = "T-10\u5361";  // four narrow characters and one wide one
    mesh.fontSize = 20;
    // The headless metric: half the size for a narrow character, the whole size for a wide one.
    EXPECT_FLOAT_EQ(UiTool::GetTextWidth(&label), 4 * 10 + 20);
    mesh.fontSize = 40;
    EXPECT_FLOAT_EQ(UiTool::GetTextWidth(&label), 4 * 20 + 40);
}

TEST(UiToolSceneTest, TheRayGoesFromTheCameraThroughTheScreenPoint) {
    Engine engine;
    screen().setSize(1080, 1920);
    // The app has no 3-D camera: no ray without one.
    EXPECT_FALSE(UiTool::GetRay({540, 960}).has_value());

    Node& eye = createNode("Camera");
    auto& camera = eye.addComponent<SceneCamera>();
    camera.position = {1, 2, 3};
    camera.fieldOfView = 90;
    const auto centre = UiTool::GetRay({540, 960}, &camera);
    ASSERT_TRUE(centre);
    EXPECT_EQ(centre->origin, (Vec3{1, 2, 3}));
    EXPECT_NEAR(centre->direction.z, 1, 1e-5);
    // The top edge's middle lies 45 degrees up; the bottom-left corner down, left and ahead.
    const auto top = UiTool::GetRay({540, 1920}, &camera);
    EXPECT_NEAR(top->direction.y, std::sqrt(0.5f), 1e-5);
    EXPECT_NEAR(top->direction.z, std::sqrt(0.5f), 1e-5);
    const auto corner = UiTool::GetRay({0, 0}, &camera);
    EXPECT_LT(corner->direction.x, 0);
    EXPECT_LT(corner->direction.y, 0);
    EXPECT_GT(corner->direction.z, 0);
    // Turned half round about y, the camera looks along -z.
    eye.addComponent<LocalRotation>().setEulerAngles({0, 180, 0});
    EXPECT_NEAR(UiTool::GetRay({540, 960}, &camera)->direction.z, -1, 1e-5);
}

}  // namespace
