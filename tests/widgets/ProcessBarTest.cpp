// The progress bar as the synchronisation drives it: the text of each form, the help line, the
// running bar, the dots and the cancel button, on the bar's own template.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "WidgetTestSupport.h"
#include "host/UnDestoryWrapper.h"
#include "platform/Templates.h"
#include "platform/ui/Selectable.h"
#include "widgets/ProcessBar.h"

using namespace platform;

namespace {

// Puts a fresh bar from the real template on the canvas for each test. The helpers dereference the
// template's fields, so SetUp asserts on them first; a fatal failure there keeps the test body
// from running.
struct ProcessBarTest : widget_testing::WidgetFixture {
    widget_testing::ResourcesAt resources{"resources"};
    Node* root = nullptr;
    ProcessBar* bar = nullptr;

    void SetUp() override {
        root = instantiate("Game2D/Common/ProcessBar/ProcessBar", canvas);
        ASSERT_NE(root, nullptr);
        bar = root->getComponent<ProcessBar>();
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(bar->ProcessSlider, nullptr);
        ASSERT_NE(bar->Processtext, nullptr);
        ASSERT_NE(bar->HelpText, nullptr);
        ASSERT_NE(bar->CancelBtn, nullptr);
    }
    ui::Slider& slider() const { return *bar->ProcessSlider; }
    std::string text() const { return bar->Processtext->text(); }
    bool helpShown() const { return bar->HelpText->node().activeInHierarchy(); }
    // Counts from the end and stops at the first other character, so dots inside the text do not
    // matter: "a..b." gives 1.
    static int trailingDots(const std::string& s) {
        int n = 0;
        for (auto it = s.rbegin(); it != s.rend() && *it == '.'; ++it) ++n;
        return n;
    }
};

// One form of the text with what it should leave behind. The text and the slider are expected
// separately because they can differ: past the maximum the text shows the value as given, while
// the slider stops at its maximum.
struct TextCase {
    const char* what;
    float max;
    bool wholeNumbers;
    bool usePercent;
    bool showTotal;
    std::optional<float> value;
    const char* expectedText;
    float expectedSlider;
};

// Every bar starts at 4 of its maximum, so a missing value can be seen to leave it there.
const std::vector<TextCase> kTexts = {
    {"percent", 80, false, true, false, 30, "Step 37.50%", 30},
    {"percent past the maximum counts the value, the bar stops", 80, false, true, false, 100, "Step 125.00%", 80},
    {"percent wins over total", 10, false, true, true, 3, "Step 30.00%", 3},
    {"percent of whole numbers truncates first", 10, true, true, false, 2.7f, "Step 20.00%", 2},
    {"total", 10, false, false, true, 3, "Step  <color='green'>3</color>/<color='green'>10</color>", 3},
    {"total past the maximum", 10, false, false, true, 12, "Step  <color='green'>12</color>/<color='green'>10</color>",
     10},
    {"plain value follows directly", 10, false, false, false, 5, "Step 5", 5},
    {"plain fraction in its shortest form", 10, false, false, false, 2.5f, "Step 2.5", 2.5f},
    {"plain whole numbers truncate", 10, true, false, false, 7.9f, "Step 7", 7},
    {"plain zero shows the description alone", 10, false, false, false, 0, "Step ", 0},
    {"no value: description only, bar kept", 10, false, true, true, std::nullopt, "Step ", 4},
};

TEST_F(ProcessBarTest, TheTextOfEachForm) {
    for (const TextCase& c : kTexts) {
        SCOPED_TRACE(c.what);
        // One bar serves all the cases, so the slider and the flags are set anew each time. Whole
        // numbers are switched off while the start value is set and only then take the case's
        // setting.
        slider().setMinValue(0);
        slider().setWholeNumbers(false);
        slider().setMaxValue(c.max);
        slider().setValue(4);
        slider().setWholeNumbers(c.wholeNumbers);
        bar->usePercent = c.usePercent;
        bar->showTotal = c.showTotal;
        // A marker that no case expects, so the last check shows that SetProcess stored the new
        // description, also when no value was passed.
        bar->_description = "old";
        // For the percent form, 30 of 80 is 37.50% and 100 of 80 is 125.00% with the slider held
        // at 80. With whole numbers 2.7 becomes 2 before the division, so the text says 20.00% and
        // not 27.00%.
        bar->SetProcess(c.value, "Step ");
        EXPECT_EQ(text(), c.expectedText);
        EXPECT_FLOAT_EQ(slider().value(), c.expectedSlider);
        EXPECT_EQ(bar->_description, "Step ");
    }
}

TEST_F(ProcessBarTest, TheTotalFormShowsItsNumbersWithABlankAndASlash) {
    slider().setMaxValue(10);
    bar->showTotal = true;
    bar->SetProcess(3.0f, "Downloading data...");
    // plainText() leaves out the colour tags. The total form adds the blank before the numbers
    // itself, which is why a description already ending in a blank gets two in the table above.
    EXPECT_EQ(bar->Processtext->plainText(), "Downloading data... 3/10");
}

TEST_F(ProcessBarTest, AnEmptyDescriptionKeepsTheOneShown) {
    slider().setMaxValue(10);
    bar->SetProcess(std::nullopt, "Uploading data...");
    // Leaving the description out must not clear the label, so a caller can update the value
    // alone.
    bar->SetProcess(std::nullopt);
    EXPECT_EQ(text(), "Uploading data...");
    bar->SetProcess(2.0f);
    // The plain form adds no blank of its own: the value follows the last dot directly.
    EXPECT_EQ(text(), "Uploading data...2");
}

TEST_F(ProcessBarTest, TheHelpLineShowsExactlyWhileItHasAText) {
    EXPECT_FALSE(helpShown()) << "the template starts without one";
    // The empty description leaves that part alone, so only the help text is being changed.
    bar->SetProcess(1.0f, "", "canceling synchronization");
    EXPECT_TRUE(helpShown());
    bar->SetProcess(2.0f, "", "");
    EXPECT_TRUE(helpShown()) << "an empty help text passed with a value keeps the line";
    EXPECT_EQ(bar->HelpText->text(), "canceling synchronization");
    bar->SetHelpText("");
    EXPECT_FALSE(helpShown()) << "an empty help text set on its own hides it";
    bar->SetProcess(3.0f);
    EXPECT_FALSE(helpShown()) << "and it stays hidden while it is empty";
    bar->SetHelpText("Please keep the app open");
    EXPECT_TRUE(helpShown());
    // Without a value the call does not get as far as the help text, even though one is passed.
    bar->SetProcess(std::nullopt, "", "ignored");
    EXPECT_EQ(bar->HelpText->text(), "Please keep the app open") << "without a value only the description changes";
}

TEST_F(ProcessBarTest, ANewDescriptionRebuildsTheTextAtTheCurrentValue) {
    slider().setMaxValue(80);
    bar->usePercent = true;
    bar->SetProcess(20.0f, "Uploading ");
    bar->Description("Downloading ");
    // The rebuild works from the slider's present state, 20 of 80, with no new call to SetProcess.
    EXPECT_EQ(text(), "Downloading 25.00%");
    // A text the bar would never produce itself: if the next call rebuilt the label, it would be
    // gone.
    bar->Processtext->setText("changed elsewhere");
    bar->Description("Downloading ");
    EXPECT_EQ(text(), "changed elsewhere") << "the same description changes nothing";
}

TEST_F(ProcessBarTest, TheRunningBarStartsAtZeroOfAHundredAndWraps) {
    slider().setMinValue(0);
    slider().setMaxValue(40);
    slider().setValue(30);
    bar->SetProcess(std::nullopt, "Merging");
    // The maximum of 40 and the value of 30 set above are there to be overwritten: the running bar
    // sets its own range and start.
    bar->AutoIncrement(true);
    EXPECT_FLOAT_EQ(slider().maxValue(), 100);
    EXPECT_FLOAT_EQ(slider().value(), 0);
    EXPECT_EQ(text(), "Merging") << "the running bar shows the description alone";

    struct Checkpoint {
        int frames;
        float value;
    };
    // The frame counts add up: after 1, 50 and 99 frames the value equals the count, after 100 it
    // is 0 and after 101 it is 1. The bar moves one unit a frame and goes back to 0 in the frame
    // that would reach 100, so 100 itself is never seen.
    for (const Checkpoint c : {Checkpoint{1, 1}, Checkpoint{49, 50}, Checkpoint{49, 99}, Checkpoint{1, 0},
                               Checkpoint{1, 1}}) {
        step.frames(c.frames);
        EXPECT_FLOAT_EQ(slider().value(), c.value) << "after " << c.frames << " more frames";
    }
    EXPECT_EQ(text(), "Merging");

    // Setting it again changes nothing; off and on again restarts it.
    bar->AutoIncrement(true);
    // The last checkpoint left the bar at 1; a restart would have put it back to 0.
    EXPECT_FLOAT_EQ(slider().value(), 1);
}

TEST_F(ProcessBarTest, HidingStopsTheRunningBarAndShowingDoesNotRestartIt) {
    bar->AutoIncrement(true);
    step.frames(5);
    EXPECT_FLOAT_EQ(slider().value(), 5);
    // Hiding clears the running flag as well as the node's active state. That is why showing the
    // bar again leaves it standing at 5 for the ten frames below.
    bar->show(false);
    EXPECT_FALSE(root->activeSelf());
    EXPECT_FALSE(bar->AutoIncrement());
    EXPECT_FLOAT_EQ(slider().value(), 5) << "hiding does not reset the bar";
    bar->show(true);
    EXPECT_TRUE(root->activeSelf());
    step.frames(10);
    EXPECT_FLOAT_EQ(slider().value(), 5);
    // The flag was cleared by the hide, so this is a real change from off to on, and such a change
    // resets the bar. Setting it while already on would do nothing.
    bar->AutoIncrement(true);
    EXPECT_FLOAT_EQ(slider().value(), 0) << "switching it on again after the hide resets it";
}

TEST_F(ProcessBarTest, TheDotsChangeEveryTwentyOneFrames) {
    bar->SetProcess(std::nullopt, "Downloading data");
    bar->AutoPoint(true);
    std::vector<int> dots;
    for (int i = 0; i < 85; ++i) {
        step.frames(1);
        dots.push_back(trailingDots(text()));
    }
    // Integer division gives the steps: frames 1 to 21 show no dot, 22 to 42 one, 43 to 63 two and
    // 64 to 84 three. Frame 85 is the first of the next round, so 85 frames are the fewest that
    // show the wrap.
    for (int i = 0; i < 84; ++i) EXPECT_EQ(dots[i], i / 21) << "frame " << i + 1;
    EXPECT_EQ(dots[84], 0) << "after three dots they start again";
    EXPECT_EQ(text(), "Downloading data");

    // Switching them off leaves the text as it is and keeps the counters at 0.
    step.frames(30);
    // 30 frames into the new round one dot is showing, so the switch comes at a moment when
    // resetting the text would be noticed.
    bar->AutoPoint(false);
    const std::string shown = text();
    step.frames(30);
    EXPECT_EQ(text(), shown);
    EXPECT_EQ(bar->pointNum, 0);
    EXPECT_EQ(bar->pointScale, 0);
}

TEST_F(ProcessBarTest, ADescriptionEndingInDotsLosesThemWhileTheDotsRun) {
    // The dots are switched on before the description arrives, so the three it ends in are
    // replaced by the running ones: none after the first frame, then one after 21 more.
    bar->AutoPoint(true);
    bar->Description("Please wait...");
    step.frames(1);
    EXPECT_EQ(text(), "Please wait");
    step.frames(21);
    EXPECT_EQ(text(), "Please wait.");
}

TEST_F(ProcessBarTest, TheCancelButtonRunsTheInstalledFunction) {
    // Lets the new bar be laid out before the driver looks for the button.
    step.frames(1);
    ui.tap("CancelBtn");  // nothing installed: nothing happens
    int cancels = 0;
    bar->_cancelFuction = [&] { ++cancels; };
    ui.tap("CancelBtn");
    EXPECT_EQ(cancels, 1);
    bar->ShowCancelBtn(false);
    // A hidden button cannot be tapped, and the driver reports that by throwing instead of
    // ignoring the tap. cancels therefore stays at 1 until the button is shown again.
    EXPECT_THROW(ui.tap("CancelBtn"), ui::UiDriverError);
    bar->ShowCancelBtn(true);
    ui.tap("CancelBtn");
    EXPECT_EQ(cancels, 2);
}

TEST_F(ProcessBarTest, TheBackdropTakesTheTapsMeantForWhatLiesUnderIt) {
    Node& under = box("Under", nullptr, {0, 0}, {300, 300});
    auto& button = under.addComponent<ui::Button>();
    int taps = 0;
    auto tapped = button.onClick().connect([&] { ++taps; });
    // The box was added after the bar and would lie on top of it. As first sibling it is drawn
    // first, so the bar's backdrop covers it.
    under.setAsFirstSibling();
    step.frames(1);
    // The driver throws when something else would receive the tap, so the covered button is never
    // clicked and taps is still 0 when the bar is hidden.
    EXPECT_THROW(ui.tap("Under"), ui::UiDriverError);
    bar->show(false);
    ui.tap("Under");
    EXPECT_EQ(taps, 1);
    // The handler refers to a local variable, so it is disconnected before that goes out of scope.
    tapped.disconnect();
}

// The host holds the bar as a node only; its template makes that node the bar.
struct ProcessBarSlotTest : widget_testing::WidgetFixture {
    widget_testing::ResourcesAt resources{"resources"};
};

TEST_F(ProcessBarSlotTest, TheHostsSlotIsTheBarCoveringTheOverlayRootAndHidden) {
    Node* hostRoot = instantiate("QOR/Instances/UnDestoryWrapper");
    ASSERT_NE(hostRoot, nullptr);
    auto* host = hostRoot->getComponent<UnDestoryWrapper>();
    ASSERT_NE(host, nullptr);
    ASSERT_NE(host->processBar, nullptr);
    EXPECT_EQ(host->processBar, hostRoot->find("GameUiMain/ProcessBar"));
    EXPECT_FALSE(host->processBar->activeSelf()) << "hidden until a synchronisation shows it";
    auto* bar = host->processBar->getComponent<ProcessBar>();
    ASSERT_NE(bar, nullptr);
    EXPECT_NE(bar->ProcessSlider, nullptr);
    // The bar has to be as large as the overlay root, or taps beside it would reach the screen
    // underneath.
    EXPECT_EQ(host->processBar->rectTransform().size(), host->GameUiMain->rectTransform().size());
    bar->show(true);
    // Checks the whole chain of parents, not only the bar: it would stay invisible if the host
    // kept an ancestor inactive.
    EXPECT_TRUE(host->processBar->activeInHierarchy());
    // The host was created without the canvas as its parent, so the test removes it itself.
    hostRoot->destroyNow();
}

}  // namespace
