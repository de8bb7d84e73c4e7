/*
 * Builds small node trees by hand and compares child order, lookups and lifecycle callbacks with
 * exact expected lists. Recorder components write their callbacks to the fixture's shared journal,
 * each entry stamped with frame number and phase, so a test checks both the order and the moment.
 * Tree edits and activation take effect inside the call, which is why their entries read "F0
 * between frames". A deferred destroy needs the stepper to run a frame. Tests clear the journal
 * after their setup when only later entries matter.
 */
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/FrameStepper.h"

using namespace platform;
using testing_support::Journal;
using testing_support::Recorder;

namespace {
// Empty types: lookups go by component type alone, so two distinct ones are enough to show that a
// search for one passes over the other.
struct Scroll : Component {};
struct Toast : Component {};

struct TreeFixture : ::testing::Test {
    Journal journal;  // outlives the engine, whose teardown still reports
    Engine engine;
    // Declared after the engine it is built on, so it is constructed later and destroyed earlier.
    FrameStepper step{engine};
    Recorder& rec(Node& n, const std::string& name) {
        return n.addComponent<Recorder>(&journal, name, false);
    }
};
}  // namespace

TEST_F(TreeFixture, FindsChildrenByNameAndPathAndKeepsSiblingOrder) {
    Node& root = createNode("Root");
    Node& a = createNode("A", &root);
    Node& b = createNode("B", &root);
    Node& c = createNode("C", &root);
    // The inner call makes Mid first and its result becomes Leaf's parent, giving Root/B/Mid/Leaf.
    Node& deep = createNode("Leaf", &createNode("Mid", &b));

    EXPECT_EQ(root.findChild("B"), &b);
    EXPECT_EQ(root.findChild("Leaf"), nullptr);  // direct children only
    EXPECT_EQ(root.find("B/Mid/Leaf"), &deep);
    // A path with an empty step fails as a whole: "B//Mid" gives null although Mid does lie under
    // B. A path that matches only in part, such as "B/Nope", does not return the last node it
    // reached.
    for (const char* bad : {"", "/B", "B/", "B//Mid", "B/Nope", "Nope"}) EXPECT_EQ(root.find(bad), nullptr) << bad;
    EXPECT_EQ(deep.path(), "Root/B/Mid/Leaf");

    a.setAsLastSibling();
    EXPECT_EQ(root.children(), (std::vector<Node*>{&b, &c, &a}));
    a.setAsFirstSibling();
    EXPECT_EQ(root.children(), (std::vector<Node*>{&a, &b, &c}));
    // The index counts in the resulting list: C leaves place 2 for place 1, and B moves from 1 to
    // 2.
    c.setSiblingIndex(1);
    EXPECT_EQ(root.children(), (std::vector<Node*>{&a, &c, &b}));
    EXPECT_EQ(b.siblingIndex(), 2);

    testing_support::LogCapture log;
    b.setParent(&deep);  // into its own subtree: refused
    EXPECT_EQ(b.parent(), &root);
    EXPECT_TRUE(log.contains("lies in its own subtree"));
    deep.setParent(&a);
    EXPECT_EQ(a.children(), (std::vector<Node*>{&deep}));
    EXPECT_EQ(root.find("B/Mid/Leaf"), nullptr);
    // A null parent turns the node into a root, placed after the existing ones.
    deep.setParent(nullptr);
    EXPECT_EQ(engine.roots().back(), &deep);
}

TEST_F(TreeFixture, ActivationWakesOnceEnablesAndDisablesThroughTheHierarchy) {
    Node& root = createNode("Root");
    root.setActive(false);
    Node& child = createNode("Child", &root);
    rec(child, "c");
    EXPECT_TRUE(journal.entries.empty());  // nothing wakes under an inactive parent
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());

    // Of these six calls the first four reach the child: awake and enable, disable, enable,
    // disable. The second activation enables without another awake. The last two find the child
    // switched off by its own flag and add nothing, which leaves five entries.
    root.setActive(true);
    root.setActive(false);
    root.setActive(true);
    child.setActive(false);
    root.setActive(false);  // child already inactive: no second disable
    root.setActive(true);
    const std::vector<std::string> expected = {
        "c.awake @ F0 between frames",     "c.onEnable @ F0 between frames", "c.onDisable @ F0 between frames",
        "c.onEnable @ F0 between frames",  "c.onDisable @ F0 between frames",
    };
    EXPECT_EQ(journal.entries, expected);

    // Moving under an inactive parent disables, back under an active one enables.
    child.setActive(true);
    Node& hidden = createNode("Hidden");
    hidden.setActive(false);
    // Drops the onEnable that reactivating the child has just written, so only the two moves are
    // compared.
    journal.entries.clear();
    child.setParent(&hidden);
    child.setParent(&root);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"c.onDisable @ F0 between frames", "c.onEnable @ F0 between frames"}));
}

TEST_F(TreeFixture, ComponentLookupOnTheNodeItsAncestorsAndBelow) {
    Node& root = createNode("Root");
    Node& list = createNode("List", &root);
    Node& row = createNode("Row", &list);
    Node& off = createNode("Off", &root);
    auto& outer = root.addComponent<Scroll>();
    auto& inner = list.addComponent<Scroll>();
    auto& t1 = root.addComponent<Toast>();
    auto& t2 = row.addComponent<Toast>();
    auto& t3 = off.addComponent<Toast>();
    off.setActive(false);

    EXPECT_EQ(row.getComponent<Scroll>(), nullptr);
    EXPECT_EQ(row.getComponentInParent<Scroll>(), &inner);
    // The search starts at the node it is called on: from Root it finds Root's own Scroll. To get
    // the next one outside `inner`, it has to begin at the parent.
    EXPECT_EQ(inner.node().parent()->getComponentInParent<Scroll>(), &outer);
    EXPECT_EQ(root.getComponentsInChildren<Toast>(), (std::vector<Toast*>{&t1, &t2}));
    // The order is depth first: Row's t2 comes before Off's t3, although Off sits one level
    // higher. Without the flag, the inactive Off is skipped.
    EXPECT_EQ(root.getComponentsInChildren<Toast>(true), (std::vector<Toast*>{&t1, &t2, &t3}));

    // Takes effect inside the call, so the next lookup misses it without a frame in between.
    t2.destroyNow();
    EXPECT_EQ(root.getComponentsInChildren<Toast>(), (std::vector<Toast*>{&t1}));
}

TEST_F(TreeFixture, DestroyRunsAtTheEndOfTheFrameWithDisableBeforeDestroyForTheWholeSubtree) {
    Node& root = createNode("Root");
    Node& child = createNode("Child", &root);
    rec(root, "root");
    rec(child, "child");
    Node& idle = createNode("NeverActive", &root);
    idle.setActive(false);
    rec(idle, "never");  // never woke: gets no onDestroy
    journal.entries.clear();

    // Asks for the destroy in the middle of a frame, from a separate root that is not being
    // destroyed itself. Clearing the target keeps a later update from using a pointer to a freed
    // node.
    struct Destroyer : Component {
        Node* target = nullptr;
        void update() override {
            if (target) target->destroy();
            target = nullptr;
        }
    };
    Weak<Node> weakChild = &child;
    createNode("D").addComponent<Destroyer>().target = &root;
    // One frame covers it all: start in the fixed ticks, the request in update, then at the end of
    // the frame both disables before the first onDestroy, parent ahead of child.
    step.frames(1);
    const std::vector<std::string> expected = {
        "root.start @ F1 fixed ticks",      "child.start @ F1 fixed ticks",
        "root.onDisable @ F1 end of frame", "child.onDisable @ F1 end of frame",
        "root.onDestroy @ F1 end of frame", "child.onDestroy @ F1 end of frame",
    };
    EXPECT_EQ(journal.entries, expected);
    EXPECT_FALSE(weakChild);
    EXPECT_EQ(engine.findRoot("Root"), nullptr);
}

TEST_F(TreeFixture, ScaleZeroHidesWithoutDeactivating) {
    Node& n = createNode("N");
    auto& r = rec(n, "n");
    // One zero axis is enough to flatten the node, yet both the node and its component must still
    // count as active.
    n.setLocalScale({0, 1, 1});
    EXPECT_TRUE(n.activeInHierarchy());
    EXPECT_TRUE(r.activeAndEnabled());
    EXPECT_EQ(n.localScale(), (Vec3{0, 1, 1}));
}
