/*
 * Drives the text dialog and the two title dialogs as a user would: a VeskViewApi call opens one
 * under root, one frame runs, then the test taps buttons and sets text. The dialog is looked up by
 * its name below root, and its public members give the counter, the tip and the buttons to check.
 * Results come back through callbacks which append to saved or count in cancelled, so an empty
 * saved proves that a tap was refused. Reopening is expected to reuse the dialog, and some tests
 * read the second opening through the reference from the first.
 */
#include <gtest/gtest.h>

#include <any>

#include "WidgetTestSupport.h"
#include "host/AppTool+Views.h"
#include "host/UiTool.h"
#include "host/VeskViewApi.h"
#include "platform/ui/Text.h"
#include "widgets/TextEdit.h"
#include "widgets/TitleEdit.h"

using namespace platform;
using widget_testing::Strings;

namespace {

// The real templates on a scene root over the whole screen.
struct TextEditTest : widget_testing::WidgetFixture {
    // Must be in place before the first open, since the templates are loaded from there. The old
    // path returns when the fixture is destroyed.
    widget_testing::ResourcesAt resources{"resources"};
    Node* root = nullptr;
    Strings saved;
    int cancelled = 0;

    void SetUp() override { root = &element("Root", nullptr, {0, 0}, {1000, 2000}); }
    // Opens the dialog with callbacks tied to this fixture and returns the component found after
    // one frame. A missing child would be dereferenced as null here, so the template must be
    // loadable.
    TextEdit& open(const std::string& text, int maxLength, bool ignoreLimit = false,
                   VeskCallBack::CallBackByTwoObj preSave = nullptr, const std::string& title = "Problem description",
                   const std::string& saveTitle = "Send") {
        VeskViewApi::EditText(title, text, [this](std::string t) { saved.push_back(t); }, root, maxLength,
                              [this] { ++cancelled; }, saveTitle, "", std::move(preSave), ignoreLimit);
        step.frames(1);
        return *root->findChild("TextEdit")->getComponent<TextEdit>();
    }
    static std::string notice(const TextEdit& d) { return d.Notice->text(); }
    static float saveAlpha(const TextEdit& d) { return d.SaveBtn->getComponent<ui::Image>()->color().a; }
    bool showing() const { return UiTool::IsVisiable(root->findChild("TextEdit")); }
};

TEST_F(TextEditTest, TheCounterShowsTheLengthAgainstTheLimitAndRefusesAnOverflow) {
    TextEdit& d = open("", 200);
    EXPECT_EQ(notice(d), "<color=green>0</color>/200");
    EXPECT_FLOAT_EQ(saveAlpha(d), 1.0f);

    struct Case {
        std::string text;
        std::string counter;
        float alpha;
    };
    // The last row has 198 letters and one four-byte character: 202 bytes, but 198 + 2 = 200
    // counted, so it still fits.
    for (const Case& c : std::vector<Case>{{std::string(200, 'a'), "<color=green>200</color>/200", 1.0f},
                                           {std::string(201, 'a'), "<color=red>201</color>/200", 0.5f},
                                           // A character outside the basic plane counts two.
                                           {std::string(198, 'a') + "\xF0\x9F\x9A\x9B", "<color=green>200</color>/200", 1.0f}}) {
        SCOPED_TRACE(c.counter);
        // No frame runs between this and the checks: setting the text must update counter and
        // button at once.
        d.TextInputField->setText(c.text);
        EXPECT_EQ(notice(d), c.counter);
        EXPECT_FLOAT_EQ(saveAlpha(d), c.alpha);
    }

    // A refused save must leave the dialog open and usable, so the same dialog then accepts 200
    // characters.
    d.TextInputField->setText(std::string(201, 'a'));
    ui.tap(*d.SaveBtn);
    EXPECT_TRUE(saved.empty());
    EXPECT_TRUE(showing());
    d.TextInputField->setText(std::string(200, 'b'));
    ui.tap(*d.SaveBtn);
    EXPECT_EQ(saved, Strings{std::string(200, 'b')});
    EXPECT_FALSE(showing());
}

// The limit becomes the larger of the two numbers: 250 initial characters against 200 give a limit
// of 250, so unchanged text can be saved.
TEST_F(TextEditTest, ALongerInitialTextRaisesTheLimitAndIgnoreLimitHidesTheCounter) {
    TextEdit& d = open(std::string(250, 'x'), 200);
    EXPECT_EQ(notice(d), "<color=green>250</color>/250");
    ui.tap(*d.SaveBtn);
    EXPECT_EQ(saved, Strings{std::string(250, 'x')});

    // Over the limit, then opened again without one: no counter, and save is lit again.
    d.TextInputField->setText(std::string(251, 'x'));
    // 251 is one past the raised limit. The button has to be dim here, or the check for 1.0 after
    // reopening would prove nothing.
    EXPECT_FLOAT_EQ(saveAlpha(d), 0.5f);
    open("", 20, true, nullptr, "Report Notes", "OK");
    EXPECT_FALSE(d.Notice->node().activeSelf());
    EXPECT_FLOAT_EQ(saveAlpha(d), 1.0f);
    d.TextInputField->setText(std::string(5000, 'n'));
    ui.tap(*d.SaveBtn);
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[1].size(), 5000u);
}

// The callback refuses by setting preventSave on the dialog it is handed. The flag counts for one
// attempt and is cleared again, so the second tap asks afresh and saves.
TEST_F(TextEditTest, AVetoKeepsTheDialogOpenAndIsAskedAgainOnTheNextSave) {
    int asked = 0;
    bool refuse = true;
    // Both arguments arrive as std::any. The casts must name the exact stored types, TextEdit* and
    // std::string, or any_cast throws.
    TextEdit& d = open("draft", 200, false, [&](std::any dialog, std::any text) {
        ++asked;
        EXPECT_EQ(std::any_cast<std::string>(text), "draft");
        if (refuse) std::any_cast<TextEdit*>(dialog)->preventSave = true;
    });
    ui.tap(*d.SaveBtn);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(saved.empty());
    EXPECT_TRUE(showing());
    EXPECT_FALSE(d.preventSave);
    refuse = false;
    ui.tap(*d.SaveBtn);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(saved, Strings{"draft"});
}

TEST_F(TextEditTest, TheBackgroundCancelsThePanelDoesNotAndEmptyTitlesAreKept) {
    TextEdit& d = open("x", 200);
    ui.tap(*d.Panel);
    EXPECT_TRUE(showing());
    EXPECT_EQ(cancelled, 0);
    // The background, outside the panel.
    ui.tapAt({20, 20});
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(showing());
    EXPECT_TRUE(saved.empty());

    // Empty titles leave the texts of the first opening in place, which is why the defaults of
    // open() are expected.
    open("y", 200, false, nullptr, "", "");
    EXPECT_EQ(d.Title->text(), "Problem description");
    EXPECT_EQ(d.SaveTitle->text(), "Send");
    ui.tap(*d.CancelBtn);
    EXPECT_EQ(cancelled, 2);
}

// A match anywhere is enough: "unit 12" has no run of three digits and is refused, while "unit 123
// west" passes although the pattern covers only its middle.
TEST_F(TextEditTest, TheTitleEditorSearchesItsPatternAnywhereInTheText) {
    VeskViewApi::EditTitleText("Unit", "Number", "", [this](std::string t) { saved.push_back(t); }, root, nullptr,
                               std::string("[0-9]{3}"), "three digits");
    step.frames(1);
    auto& d = *root->findChild("TitleEdit")->getComponent<TitleEdit>();
    EXPECT_EQ(d.Tips->text(), "format: three digits");
    d.EditText->setText("unit 12");
    ui.tap(*d.SaveBtn);
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(d.Tips->text(), "Please enter the correct format: three digits");
    EXPECT_EQ(d.Tips->color(), d.ColorErrorTipText);
    d.EditText->setText("unit 123 west");
    ui.tap(*d.SaveBtn);
    EXPECT_EQ(saved, Strings{"unit 123 west"});
    EXPECT_FALSE(d.Tips->node().activeSelf());

    // Without a pattern there is no format to show, so the tip stays hidden and the text is saved
    // as it is.
    VeskViewApi::EditTitleText1("Name", "", "anything", [this](std::string t) { saved.push_back(t); }, root, nullptr);
    step.frames(1);
    auto& plain = *root->findChild("TitleEdit1")->getComponent<TitleEdit>();
    EXPECT_FALSE(plain.Tips->node().activeSelf());
    ui.tap(*plain.SaveBtn);
    EXPECT_EQ(saved.back(), "anything");
}

}  // namespace
