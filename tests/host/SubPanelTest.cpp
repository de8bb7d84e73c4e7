// The sliding panel base: slides, their callbacks and the panel's logical state.
#include "SceneTestSupport.h"

namespace {

// A report editor stand-in: EditReportScene is a template over the editor's class.
class FakeEditor : public SceneBase {};

}  // namespace

// Fixture for one panel in the ProbeA scene. A test puts the panel at rest with placeHidden,
// starts a slide, steps frames or runs settle, then reads x(), the state and the recorded calls.
class SubPanelTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        load("ProbeA");
        platform::Node& root = scene()->node();
        platform::createNode("Sibling", &root);
        platform::Node& node = platform::createNode("Panel", &root);
        // The width sets the length of a slide: at 500 wide the panel rests at x = -500 or 500
        // when hidden and at 0 when shown.
        node.rectTransform().setSizeDelta({500, 800});
        panel = &node.addComponent<SubPanel>();
        // With "Sibling" before it and "Last" after it the panel starts at neither end, so a move
        // to the last index on show and to index 0 on hide can both be seen.
        platform::createNode("Last", &root);
    }

    // Rests one width away on the side it comes from.
    void placeHidden(SubPanel::MoveDir dir) {
        // Direction and position must agree: Left goes with x = -500, Right with 500. The state is
        // not touched here.
        panel->_moveToDir = dir;
        panel->node().setAnchoredPosition({dir == SubPanel::MoveDir::Left ? -500.f : 500.f, 0});
    }
    float x() const { return panel->node().anchoredPosition().x; }
    // Gives up after 600 frames. A failed ASSERT leaves only this helper, so the calling test
    // still runs on to its own checks.
    void settle() { ASSERT_TRUE(frames().untilIdle(600)); }

    SubPanel* panel = nullptr;
    std::vector<std::string> calls;
    // The label is copied into the closure, but `calls` is reached through the fixture, so the
    // callbacks of several slides end up in one list, in the order they ran.
    VeskCallBack::CallBackFunction note(const std::string& what) {
        return [this, what] { calls.push_back(what); };
    }
};

TEST_F(SubPanelTest, SlidesInAndOutByItsWidthFromEitherSide) {
    for (const auto dir : {SubPanel::MoveDir::Left, SubPanel::MoveDir::Right}) {
        SCOPED_TRACE(static_cast<int>(dir));
        calls.clear();
        placeHidden(dir);
        const float hiddenAt = x();
        // The Left pass ends with an inactive panel. Without this line the Right pass would find
        // the state still Hidden straight after ShowPanel, because an inactive panel is only
        // activated at first.
        panel->node().setActive(true);
        panel->ShowPanel(true, note("showPrepare"), note("showEnd"));
        EXPECT_EQ(panel->state(), SubPanel::State::Showing);
        // Fifteen frames land in the middle of the slide: the prepare callback has run, the end
        // callback has not, and the distance covered lies strictly between 0 and 500.
        frames().frames(15);
        EXPECT_EQ(calls, std::vector<std::string>{"showPrepare"});
        EXPECT_GT(std::abs(x() - hiddenAt), 0.f);
        EXPECT_LT(std::abs(x() - hiddenAt), 500.f);
        settle();
        EXPECT_FLOAT_EQ(x(), 0);
        EXPECT_EQ(panel->state(), SubPanel::State::Shown);
        EXPECT_TRUE(panel->isComplete);
        EXPECT_EQ(panel->temp, dir == SubPanel::MoveDir::Left ? 1 : -1);
        // A shown panel is the last child of its parent and so drawn over its siblings; after the
        // hide below it is the first, at index 0.
        EXPECT_EQ(panel->node().siblingIndex(), static_cast<int>(panel->node().parent()->childCount()) - 1);

        panel->HidePanel(true, note("hidePrepare"), note("hideEnded"));
        settle();
        EXPECT_FLOAT_EQ(x(), hiddenAt);
        EXPECT_EQ(panel->state(), SubPanel::State::Hidden);
        EXPECT_FALSE(panel->node().activeSelf());
        EXPECT_EQ(panel->node().siblingIndex(), 0);
        EXPECT_EQ(calls, (std::vector<std::string>{"showPrepare", "showEnd", "hidePrepare", "hideEnded"}));
    }
}

TEST_F(SubPanelTest, RepeatedOrCrossedTogglesNeverPushThePanelOffScreen) {
    placeHidden(SubPanel::MoveDir::Left);
    // Two quick taps on the same button: one slide.
    panel->ShowPanel(true, nullptr, note("showEnd"));
    // Far enough in that the second show meets a panel in motion. Its end callback is dropped with
    // it, so two calls leave one "showEnd" in the list.
    frames().frames(10);
    panel->ShowPanel(true, nullptr, note("showEnd"));
    // A hide while it is still sliding in is dropped: it ends shown.
    frames().frames(5);
    panel->HidePanel(true, nullptr, note("hideEnded"));
    settle();
    EXPECT_FLOAT_EQ(x(), 0);
    EXPECT_EQ(panel->state(), SubPanel::State::Shown);
    EXPECT_EQ(calls, std::vector<std::string>{"showEnd"});

    // A show of a shown panel does nothing.
    panel->ShowPanel(true, nullptr, note("showEnd again"));
    settle();
    EXPECT_FLOAT_EQ(x(), 0);

    panel->HidePanel();
    settle();
    EXPECT_FLOAT_EQ(x(), -500);
    // A hide of a hidden (and now inactive) panel does nothing either.
    panel->HidePanel(true, nullptr, note("hideEnded again"));
    // Had the second hide moved the panel by another width it would now rest at -1000.
    settle();
    EXPECT_FLOAT_EQ(x(), -500);
    EXPECT_EQ(calls, std::vector<std::string>{"showEnd"});
}

TEST_F(SubPanelTest, InactivePanelIsActivatedFirstAndSlidesAfterThatFrame) {
    placeHidden(SubPanel::MoveDir::Left);
    panel->node().setActive(false);
    panel->ShowPanel();
    // Activation happens inside the call, but the slide does not start there: the state is still
    // Hidden and one frame later x is still -500.
    EXPECT_TRUE(panel->node().activeSelf());
    EXPECT_EQ(panel->state(), SubPanel::State::Hidden);
    frames().frames(1);
    EXPECT_FLOAT_EQ(x(), -500);
    settle();
    EXPECT_FLOAT_EQ(x(), 0);
    EXPECT_EQ(panel->state(), SubPanel::State::Shown);
}

TEST_F(SubPanelTest, UnanimatedToggleJumpsToItsPlaceWithoutCallbacks) {
    panel->node().setAnchoredPosition({0, 0});
    panel->HidePanel(false, note("hidePrepare"), note("hideEnded"));
    EXPECT_FLOAT_EQ(x(), -500);
    // Unlike the animated hide, which deactivates the node at its end, the jump leaves it active.
    EXPECT_TRUE(panel->node().activeSelf());
    EXPECT_EQ(panel->state(), SubPanel::State::Hidden);
    settle();
    EXPECT_TRUE(calls.empty());
    // From there an animated show brings it in as usual.
    panel->ShowPanel();
    settle();
    EXPECT_FLOAT_EQ(x(), 0);
}

TEST_F(SubPanelTest, DestroyedMidSlideRunsNeitherEndCallback) {
    placeHidden(SubPanel::MoveDir::Right);
    panel->ShowPanel(true, note("showPrepare"), note("showEnd"));
    frames().frames(10);
    // The panel goes with its node, so from here on the test reads only `calls`, which belongs to
    // the fixture, and never x() or the state.
    panel->node().destroy();
    settle();
    EXPECT_EQ(calls, std::vector<std::string>{"showPrepare"});
}

TEST_F(SubPanelTest, PanelWithoutTitleBarStillMovesItsListBelowTheSafeArea) {
    platform::screen().setSafeArea(90, 0);
    platform::Node& root = scene()->node();
    platform::Node& node = platform::createNode("ListPanel", &root);
    // Kept inactive until the fields below are set, since the start-up step runs on activation and
    // needs OffSetBar and MainScrollRect by then.
    node.setActive(false);
    platform::Node& offset = platform::createNode("OffSetBar", &node);
    platform::Node& list = platform::createNode("List", &node);
    list.rectTransform().setAnchors({0, 0}, {1, 1});
    list.rectTransform().setOffsetMin({0, 0});
    list.rectTransform().setOffsetMax({0, 0});
    auto& listPanel = node.addComponent<SubPanel>();
    listPanel.OffSetBar = &offset;
    listPanel.MainScrollRect = &list.addComponent<MyScrollRect>();
    node.setActive(true);  // wakes: the start-up step
    EXPECT_FLOAT_EQ(offset.rectTransform().height(), 60);
    // The list is stretched to its parent, so -60 lowers its top edge by exactly the height given
    // to the offset bar, while the bottom edge stays at 0.
    EXPECT_FLOAT_EQ(list.rectTransform().offsetMax().y, -60);
    EXPECT_FLOAT_EQ(list.rectTransform().offsetMin().y, 0);
}

TEST_F(SubPanelTest, ToastsGoToTheCurrentSceneAndTheEditorIsFoundByItsType) {
    panel->alert("Saved.");
    EXPECT_EQ(toast(), "Saved.");
    EXPECT_EQ(panel->EditReportScene<FakeEditor>(), nullptr);

    platform::Node& editorNode = platform::createNode("Editor");
    auto& editor = editorNode.addComponent<FakeEditor>();
    // The lookup goes through the host's current scene: the editor is found once it is set there,
    // and a null current scene gives null again.
    host()->CurrentScene = &editor;
    EXPECT_EQ(panel->EditReportScene<FakeEditor>(), &editor);

    host()->CurrentScene = nullptr;
    EXPECT_EQ(panel->EditReportScene<FakeEditor>(), nullptr);
    // With no current scene the toast has nowhere to go; the call must simply return.
    panel->alert("nobody to show it");
}
