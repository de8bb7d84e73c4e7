// The loading spinner on its template: the square it keeps for its parent, the turn per fixed
// tick, the ring it draws for itself, and the two views nothing opens yet.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "WidgetTestSupport.h"
#include "platform/Templates.h"
#include "widgets/Loading.h"
#include "widgets/LoadingBox.h"
#include "widgets/ProcessView.h"

using namespace platform;

namespace {

// Sits on the spinner's own node and counts the fixed ticks that node gets, so the expected angle
// comes from the real number of ticks and not from an assumed tick length.
struct TickCounter : Component {
    int ticks = 0;
    void fixedTick() override { ++ticks; }
};

struct LoadingTest : widget_testing::WidgetFixture {
    widget_testing::ResourcesAt resources{"resources"};

    // A missing template is recorded as a failure but does not stop the test, since ASSERT cannot
    // be used in a function that returns a value. Callers must therefore check the result for null
    // before using it.
    Loading* spinnerUnder(Node* parent) {
        Node* n = instantiate("Game2D/Common/Loading/Loading", parent);
        EXPECT_NE(n, nullptr);
        return n ? n->getComponent<Loading>() : nullptr;
    }
    static float side(const Loading& l) { return l.RootRectTransform->rectTransform().sizeDelta().x; }
};

struct SizeCase {
    Vec2 parent;
    float minWidth;
    float expected;
};

TEST_F(LoadingTest, TheSquareIsThirtyPercentOfTheParentsSmallerSideButNotBelowTheMinimum) {
    // The side is the larger of the minimum and 0.3 times the smaller side. For 3000 by 1500 that
    // is 450; for 500 by 800 it is 150, which loses to a minimum of 300 but wins over one of 100.
    const std::vector<SizeCase> cases = {
        {{1000, 2000}, 300, 300},  // exactly the minimum
        {{2000, 3000}, 300, 600},  // width is the smaller side
        {{3000, 1500}, 300, 450},  // height is the smaller side
        {{500, 800}, 300, 300},    // a small parent gets the minimum
        {{500, 800}, 100, 150},    // a smaller minimum from the template
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.parent.x) + " x " + std::to_string(c.parent.y));
        Node& parent = element("Parent", nullptr, {0, 0}, c.parent);
        Loading* l = spinnerUnder(&parent);
        ASSERT_NE(l, nullptr);
        // Set after the spinner is made but before a frame runs; the check after that frame shows
        // the new minimum is the one used.
        l->MinWidth = c.minWidth;
        step.frames(1);
        EXPECT_FLOAT_EQ(side(*l), c.expected);
        EXPECT_FLOAT_EQ(l->RootRectTransform->rectTransform().width(), c.expected);
        // The spinner's own node takes the full size of the parent; only the inner square is held
        // to the computed side.
        EXPECT_EQ(l->node().rectTransform().size(), c.parent) << "it covers its parent";
        parent.destroy();
        step.frames(1);
    }
}

TEST_F(LoadingTest, WithoutAParentTheSquareIsTheMinimum) {
    Loading* l = spinnerUnder(nullptr);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->node().parent(), nullptr);
    // There is no parent to take thirty percent of, so the minimum alone decides the side.
    l->MinWidth = 340;
    step.frames(1);
    EXPECT_FLOAT_EQ(side(*l), 340);
}

TEST_F(LoadingTest, TheImageTurnsClockwiseBySpeedDegreesEveryFixedTick) {
    Loading* l = spinnerUnder(canvas);
    ASSERT_NE(l, nullptr);
    auto& ticks = l->node().addComponent<TickCounter>();
    for (const float speed : {5.0f, 12.0f}) {
        SCOPED_TRACE(speed);
        l->Speed = speed;
        // Angle and counter go back to zero together; otherwise the second speed would start from
        // the angle the first one left.
        l->LoadingImage->node().rectTransform().setRotation(0);
        ticks.ticks = 0;
        step.seconds(1.5);
        // Makes sure the clock really ran: with no ticks the expected angle would be 0 and a
        // spinner standing still would pass.
        ASSERT_GT(ticks.ticks, 70);
        // Negative is clockwise, and full turns are dropped. With 75 ticks, speed 5 makes 375
        // degrees and the expected angle is -15.
        const float expected = -std::fmod(speed * ticks.ticks, 360.0f);
        EXPECT_NEAR(l->LoadingImage->node().rectTransform().rotation(), expected, 1e-3);
    }
    // Only while it is active.
    l->node().setActive(false);
    const float before = l->LoadingImage->node().rectTransform().rotation();
    step.seconds(0.5);
    EXPECT_FLOAT_EQ(l->LoadingImage->node().rectTransform().rotation(), before);
}

TEST_F(LoadingTest, BeginLoadingOnlyActivatesASpinnerThatTurns) {
    Loading* l = spinnerUnder(canvas);
    ASSERT_NE(l, nullptr);
    step.frames(1);
    // Hiding switches the node off, but the spinner still counts as turning. BeginLoading
    // therefore only switches it on again, and the 20 and "Saving" passed below are dropped.
    l->HideLoading();
    EXPECT_FALSE(l->node().activeSelf());
    const std::string text = l->LoadingText->text();
    l->BeginLoading(20, "Saving");
    EXPECT_TRUE(l->node().activeSelf());
    EXPECT_FLOAT_EQ(l->Speed, 5);
    EXPECT_EQ(l->LoadingText->text(), text);
}

TEST_F(LoadingTest, BeginLoadingOnAStoppedSpinnerTakesTheSpeedAndTheText) {
    Loading* l = spinnerUnder(canvas);
    ASSERT_NE(l, nullptr);
    step.frames(1);
    // The flag is cleared by hand, as this is the state in which BeginLoading takes its arguments.
    // The turn to -40 is there to show that the angle is set back to 0.
    l->_isLoading = false;
    l->LoadingImage->node().rectTransform().setRotation(-40);
    l->BeginLoading(0, "");
    EXPECT_FLOAT_EQ(l->Speed, 5) << "a speed of 0 keeps the one set";
    EXPECT_EQ(l->LoadingText->text(), "loading...");
    EXPECT_FLOAT_EQ(l->LoadingImage->node().rectTransform().rotation(), 0);
    EXPECT_TRUE(l->_isLoading);
    // Speed, text, angle and flag are set within the call, but the sizes are checked only after a
    // frame. A text 200 wide and 50 high would give an image of 200 by 200 and a spacing of 15.
    step.frames(1);
    const auto& textRect = l->LoadingText->node().rectTransform();
    EXPECT_EQ(l->LoadingImage->node().rectTransform().sizeDelta(), Vec2(textRect.width(), textRect.width()));
    EXPECT_FLOAT_EQ(l->VerticalLayoutGroup->spacing(), 0.3f * textRect.height());

    // The call above turned the flag on again, so it has to be cleared once more or the new speed
    // and text would be ignored.
    l->_isLoading = false;
    l->BeginLoading(9, "Saving");
    EXPECT_FLOAT_EQ(l->Speed, 9);
    EXPECT_EQ(l->LoadingText->text(), "Saving");
}

// The ring is three quarters of a circle: its head at the top, the gap in the upper right
// quarter (where the head turns to), the centre empty.
TEST_F(LoadingTest, TheRingHasItsGapWhereTheHeadTurnsTo) {
    const auto ring = Loading::RingTexture(128);
    // Sine goes to x and cosine to y, so 0 degrees points up and the angle grows clockwise around
    // the centre at 64, 64. For 45 degrees and radius 54 both coordinates come to 102, in the
    // upper right quarter.
    const auto alphaAt = [&](float degreesClockwiseFromTop, float radius) {
        const float a = degreesClockwiseFromTop * 3.14159265f / 180;
        const int x = static_cast<int>(64 + radius * std::sin(a));
        const int y = static_cast<int>(64 + radius * std::cos(a));
        return ring->pixel(x, y).a;
    };
    EXPECT_EQ(ring->pixel(64, 64).a, 0) << "the centre";
    EXPECT_EQ(alphaAt(45, 54), 0) << "the gap";
    // From here the samples go back from the head at 350 degrees to the tail at 100, and the alpha
    // must fall at each step yet stay above zero at the last.
    EXPECT_GT(alphaAt(350, 54), 200) << "the head";
    EXPECT_GT(alphaAt(260, 54), alphaAt(180, 54)) << "fading towards the tail";
    EXPECT_GT(alphaAt(180, 54), alphaAt(100, 54));
    EXPECT_GT(alphaAt(100, 54), 0) << "the tail";
    EXPECT_EQ(alphaAt(180, 20), 0) << "inside the ring";
    Loading* l = spinnerUnder(canvas);
    ASSERT_NE(l, nullptr);
    ASSERT_NE(l->LoadingImage->activeSprite(), nullptr);
    EXPECT_NE(l->LoadingImage->activeSprite()->texture, nullptr) << "the template's image gets the ring";
}

TEST_F(LoadingTest, TheCircularViewKeepsItsValueBetweenZeroAndTheTarget) {
    // The view is handed no pointers to its image and text, so it has to find them in the tree.
    // That is why the named children are built before the component is added.
    Node& view = element("ProcessView", nullptr, {0, 0}, {400, 400});
    Node& circle = element("circleProcessBar", &view, {0, 0}, {400, 400});
    auto& fill = element("process", &circle, {0, 0}, {400, 400}).addComponent<ui::Image>();
    auto& indicator = element("indicator", &circle, {0, 0}, {400, 100}).addComponent<ui::Text>();
    auto& p = view.addComponent<ProcessView>();

    p.SetTargetProcess(120);
    EXPECT_FLOAT_EQ(p.targetProcess(), 100) << "a target above 100 is ignored";
    p.SetTargetProcess(60);
    p.SetProcess(70);
    EXPECT_FLOAT_EQ(p.currentProcess(), 0) << "a value above the target is ignored";
    // The text drops the fraction, so 42.7 reads 42% and not 43%, while the fill keeps it as
    // 0.427.
    p.SetProcess(42.7f);
    EXPECT_EQ(indicator.text(), "42%");
    EXPECT_FLOAT_EQ(fill.fillAmount(), 0.427f);
    // 42.7 and 30 make 72.7, which is cut back to the target of 60. SetProcess treats such a value
    // differently and ignores it.
    p.ProcessAdd(30);
    EXPECT_FLOAT_EQ(p.currentProcess(), 60) << "adding stops at the target";
    EXPECT_FALSE(p.EndableAdd());
    EXPECT_EQ(indicator.text(), "60%");
    p.SetTargetProcess(80);
    EXPECT_TRUE(p.EndableAdd());
    // The floor lifts the current value from 60 to 70, but the text stays behind until a later
    // call draws it.
    p.SetMinProcess(70);
    EXPECT_FLOAT_EQ(p.currentProcess(), 70);
    EXPECT_EQ(indicator.text(), "60%") << "raising the floor does not redraw";
    p.SetMinProcess(10);
    EXPECT_FLOAT_EQ(p.currentProcess(), 70) << "a lower floor changes nothing";
    p.ProcessAdd(2.5f);
    EXPECT_FLOAT_EQ(p.currentProcess(), 72.5f);
}

TEST_F(LoadingTest, TheMessageLogAppendsReplacesItsLastLineOrStartsAgain) {
    struct Case {
        const char* before;
        const char* message;
        bool isNew;
        bool loop;
        const char* after;
    };
    // A new message clears the log whatever loop says. With loop alone the last line gives way, so
    // "one, two" becomes "one, three", and a log of one line or none ends up holding just the
    // message. Without either flag the message is added at the end, with a newline after it.
    const std::vector<Case> cases = {
        {"", "one", false, false, "one\n"},
        {"one\n", "two", false, false, "one\ntwo\n"},
        {"one\ntwo\n", "three", false, true, "one\nthree\n"},
        {"one\n", "again", false, true, "again\n"},
        {"one\ntwo\n", "fresh", true, true, "fresh\n"},
        {"", "first", false, true, "first\n"},
    };
    Node& boxNode = element("Box", nullptr, {0, 0}, {600, 400});
    auto& title = element("Title", &boxNode, {0, 350}, {600, 50}).addComponent<ui::Text>();
    auto& log = element("Log", &boxNode, {0, 0}, {600, 300}).addComponent<ui::Text>();
    auto& l = boxNode.addComponent<LoadingBox>();
    l.BoxTitle = &title;
    l.MessageText = &log;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " + " + c.message);
        // Setting the text is enough to set up a row, because the box works from what the text
        // holds and not from a list of its own.
        log.setText(c.before);
        l.BindLoadBoxData("", c.message, c.isNew, c.loop);
        EXPECT_EQ(log.text(), c.after);
    }
    l.BindLoadBoxData("Copying", "x", true, false);
    EXPECT_EQ(title.text(), "Copying");
    // An empty title leaves the one already shown, which is also why the rows above can pass none.
    l.BindLoadBoxData("", "y", true, false);
    EXPECT_EQ(title.text(), "Copying");
    // The node was made as "Box"; after a frame the component has given it its own name.
    step.frames(1);
    EXPECT_EQ(boxNode.name(), "LoadingBox");
}

}  // namespace
