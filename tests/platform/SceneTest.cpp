/*
 * Loads scenes from fixture resources and follows their components through loading, replacement
 * and failure. loadScene only files a request; the swap happens at the end of the next stepped
 * frame, where the new scene wakes and the callback reports success or failure. The first scene to
 * wake also makes a persistent host, which later scenes find and keep using. Both components log
 * to one shared journal, which SetUp has to set, together with the component registrations, before
 * anything is loaded.
 */
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/FrameStepper.h"
#include "platform/Templates.h"

using namespace platform;
using testing_support::Journal;

namespace {

// The loader creates the components, so a test cannot hand them its journal. They reach it through
// this pointer, which must be set before the first one wakes.
Journal* journal = nullptr;

// The persistent host: made by the first scene that wakes, kept across loads.
struct TestHost : Component {
    // Filled by the loader through the registered field "Overlay"; it should point into the same
    // instance.
    Node* overlay = nullptr;
    int frames = 0;
    void update() override { ++frames; }
    void onDestroy() override { journal->add("host destroyed"); }
};

struct TestScene : Component {
    std::string sceneName;
    Node* button = nullptr;
    void awake() override {
        journal->add(sceneName + " awake");
        // The resource is named "Host" but its root node "HostRoot", and the node name is what
        // gets looked up. Finding it means an earlier scene has already made the host.
        if (!node().engine().findRoot("HostRoot")) {
            Node* host = instantiate("Host");
            // Marked at once, so that the next load already spares it.
            host->persistAcrossScenes();
            journal->add("host made");
        }
    }
    void start() override { journal->add(sceneName + " start"); }
    void onDestroy() override { journal->add(sceneName + " destroyed"); }
};

struct SceneFixture : ::testing::Test {
    testing_support::FixtureResources resources;
    // Declared before the engine and so destroyed after it: components still alive at teardown
    // write their onDestroy entries here.
    Journal log;
    Engine engine;
    FrameStepper step{engine};
    void SetUp() override {
        journal = &log;
        // Ties the type and field names used in the resources to the C++ members; the field names
        // are capitalised, the members are not.
        registerComponent<TestHost>("TestHost").field("Overlay", &TestHost::overlay);
        registerComponent<TestScene>("TestScene")
            .field("SceneName", &TestScene::sceneName)
            .field("Button", &TestScene::button);
    }
};

}  // namespace

TEST_F(SceneFixture, LoadsReplaceTheSceneAtTheEndOfTheFrameAndThePersistentHostSurvives) {
    std::vector<std::string> loaded;
    loadScene("First", [&](bool ok) { loaded.push_back(ok ? "First" : "First failed"); });
    EXPECT_EQ(activeSceneName(), "");  // nothing happens before the end of the frame
    step.frames(1);
    EXPECT_EQ(activeSceneName(), "First");
    EXPECT_EQ(loaded, (std::vector<std::string>{"First"}));
    EXPECT_EQ(log.at("First awake"), "F1 end of frame");
    EXPECT_EQ(log.at("host made"), "F1 end of frame");

    Node* host = engine.findRoot("HostRoot");
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(host->persistent());
    EXPECT_EQ(host->getComponent<TestHost>()->overlay, host->find("Canvas/Overlay"));
    // Weak references turn false when the node is freed, so they can be tested after the load,
    // when a plain pointer would dangle.
    Weak<Node> firstRoot = engine.findRoot("FirstRoot");
    Weak<Node> firstButton = firstRoot->find("Canvas/Button");
    // A scene node parked under the host survives with it.
    Node& parked = createNode("ParkedRow", firstRoot.get());
    // Moves the node out of the scene's tree, so destroying FirstRoot no longer reaches it.
    parked.setParent(host->find("Canvas"));

    // The scene woke at the end of F1, after that frame's ticks, so its start has to wait for F2.
    step.frames(1);
    EXPECT_EQ(log.at("First start"), "F2 fixed ticks");
    loadScene("Second", [&](bool ok) { loaded.push_back(ok ? "Second" : "Second failed"); });
    step.frames(1);
    EXPECT_EQ(activeSceneName(), "Second");
    EXPECT_FALSE(firstRoot);
    EXPECT_FALSE(firstButton);
    EXPECT_EQ(log.count("First destroyed"), 1);
    EXPECT_EQ(log.count("host made"), 1);  // the second scene found the host
    EXPECT_EQ(log.count("host destroyed"), 0);
    EXPECT_EQ(engine.findRoot("HostRoot"), host);
    EXPECT_EQ(host->find("Canvas/ParkedRow"), &parked);
    // The surviving host keeps its place ahead of the new root, and nothing of the first scene
    // remains.
    EXPECT_EQ(engine.roots(), (std::vector<Node*>{host, engine.findRoot("SecondRoot")}));
    auto* second = engine.findRoot("SecondRoot")->getComponent<TestScene>();
    EXPECT_EQ(second->button, engine.findRoot("SecondRoot")->find("OkBtn"));
    step.frames(2);
    // The host was made at the end of F1 and updated in F2, F3, F4 and F5, which makes 4; the load
    // in F3 cost it no update.
    EXPECT_EQ(host->getComponent<TestHost>()->frames, 4);  // every frame from F2, the one after it was made
}

TEST_F(SceneFixture, AFailedLoadKeepsTheActiveSceneAndReportsFalse) {
    loadScene("First");
    step.frames(1);
    testing_support::LogCapture capture;
    std::vector<bool> results;
    loadScene("Broken", [&](bool ok) { results.push_back(ok); });
    // One request is held at a time, yet the replaced one still gets its callback. That is why two
    // false results are expected although only "Missing" is tried.
    loadScene("Missing", [&](bool ok) { results.push_back(ok); });  // replaces the request above
    step.frames(1);
    EXPECT_EQ(results, (std::vector<bool>{false, false}));
    EXPECT_EQ(activeSceneName(), "First");
    EXPECT_NE(engine.findRoot("FirstRoot"), nullptr);
    EXPECT_TRUE(capture.contains("Scene 'Missing' could not be loaded"));
    // The old scene is given up only once the new one has loaded, so a failure destroys nothing.
    EXPECT_EQ(log.count("First destroyed"), 0);
}

TEST_F(SceneFixture, OnlyRootsCanBeKeptAcrossLoads) {
    testing_support::LogCapture capture;
    Node& root = createNode("Root");
    Node& child = createNode("Child", &root);
    // Refused with a log message, and the flag stays false: a child lives and dies with its root.
    child.persistAcrossScenes();
    EXPECT_FALSE(child.persistent());
    EXPECT_TRUE(capture.contains("Only a root can be kept"));
    loadScene("First");
    step.frames(1);
    // A load removes every root not marked persistent, including this one, which was made in code
    // and belonged to no loaded scene.
    EXPECT_EQ(engine.findRoot("Root"), nullptr);
}
