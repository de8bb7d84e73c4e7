/*
 * Opens the date dialogs through VeskViewApi, types into or fills their fields, taps save and
 * checks the field texts, the toast and the texts handed back. The fixture keeps one root node,
 * and opening again under it reuses the same dialog, so a test can hold its first reference while
 * open() fills the dialog anew. Saved texts and cancel calls collect in two fixture members that
 * the callbacks write to. Focus moves and some of the opening work show only after a frame, so
 * tests step a frame before they look. The last test checks the month lengths alone, with no
 * dialog.
 */
#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "data/AppTool.h"
#include "host/UiTool.h"
#include "host/VeskViewApi.h"
#include "platform/ui/Text.h"
#include "widgets/DateEdit.h"
#include "widgets/DateEdit1.h"
#include "widgets/EditFieldText.h"
#include "widgets/MessageView.h"

using namespace platform;
using widget_testing::Strings;

namespace {

struct DateEdit1Test : widget_testing::WidgetFixture {
    widget_testing::ResourcesAt resources{"resources"};
    Node* root = nullptr;
    Strings saved;
    int cancelled = 0;

    void SetUp() override { root = &element("Root", nullptr, {0, 0}, {1000, 2000}); }
    // Both callbacks capture the fixture, so it must outlive the dialog. The reference returned is
    // the dialog found under root after one frame, even when the text was refused, as long as an
    // earlier call has created it.
    DateEdit1& open(const std::string& text) {
        VeskViewApi::EditDateText1("Time of Inspection", "", text, [this](std::string t) { saved.push_back(t); }, root,
                                   [this] { ++cancelled; });
        step.frames(1);
        return *root->findChild("DateEdit1")->getComponent<DateEdit1>();
    }
    // Gives "" when there is no toast node and also when the node is hidden, so an empty result
    // means that no message can be read on the screen.
    std::string toast() const {
        Node* n = root->findChild("MessageView");
        if (!n || !UiTool::IsVisiable(n)) return "";
        return n->getComponent<MessageView>()->MessageText->plainText();
    }
    // Types the characters one by one into the focused field, as a keyboard would.
    std::string typed(ui::InputField* field, const std::string& keys) {
        field->activate();
        // Clearing without a notification keeps the field's change listeners from reacting to the
        // empty text before the first key arrives.
        field->setTextWithoutNotify("");
        // A refused character is dropped and the next one is still tried: of "2a0245" the 'a' is
        // refused, 2, 0, 2 and 4 stay, and the 5 is over the limit of four.
        for (char c : keys) field->processCharacter(static_cast<char32_t>(c));
        return field->text();
    }
    // Every field ends with a '|', so an empty one still shows: a missing month reads
    // "2024||10|08|05|00|".
    static std::string fields(const DateEdit1& d) {
        std::string all;
        for (ui::InputField* f : d.Datelist) all += f->text() + "|";
        return all;
    }
};

TEST_F(DateEdit1Test, OpeningSplitsTheDateIntoTheSixFieldsAndFocusesTheYear) {
    DateEdit1& d = open("2024-02-10 08:05:00");
    EXPECT_EQ(fields(d), "2024|02|10|08|05|00|");
    // The old value is kept as the fourteen digits without separators, not as the text that was
    // passed in.
    EXPECT_EQ(d._oldValue, "20240210080500");
    EXPECT_TRUE(d.yyyyText->isFocused());
    for (ui::InputField* f : d.Datelist) EXPECT_EQ(f->keyboardType(), ui::InputField::KeyboardType::NumberPad);
    const int limits[] = {4, 2, 2, 2, 2, 2};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(d.Datelist[i]->characterLimit(), limits[i]);
}

TEST_F(DateEdit1Test, EachFieldTakesOnlyKeystrokesThatCanLeadToAValue) {
    DateEdit1& d = open("2023-02-01 00:00:00");
    struct Case {
        const char* what;
        std::string year, month;
        // A pointer to member lets the table name a field before it is tied to a dialog;
        // d.*c.field picks it from the open one.
        ui::InputField* DateEdit1::*field;
        std::string keys, kept;
    };
    // A key is kept when the text so far can still become a valid value. In April "31" leaves "3",
    // since 30 is possible but 31 is not. For minutes "60" leaves "0": the 6 is refused as a first
    // digit, and the 0 then starts the value.
    const std::vector<Case> cases = {
        {"February 2023 takes 28", "2023", "02", &DateEdit1::ddText, "28", "28"},
        {"February 2023 refuses 29", "2023", "02", &DateEdit1::ddText, "29", "2"},
        {"February starts at 2 at most", "2023", "02", &DateEdit1::ddText, "3", ""},
        {"February 2024 takes 29", "2024", "02", &DateEdit1::ddText, "29", "29"},
        {"April takes 30", "2024", "04", &DateEdit1::ddText, "30", "30"},
        {"April refuses 31", "2024", "04", &DateEdit1::ddText, "31", "3"},
        {"no day without a month", "2024", "", &DateEdit1::ddText, "1", ""},
        {"October", "2024", "04", &DateEdit1::MMText, "10", "10"},
        {"December", "2024", "04", &DateEdit1::MMText, "12", "12"},
        {"no month 13", "2024", "04", &DateEdit1::MMText, "13", "1"},
        {"a month starts with 0 or 1", "2024", "04", &DateEdit1::MMText, "2", ""},
        {"hour 23", "2024", "04", &DateEdit1::HHText, "23", "23"},
        {"no hour 24", "2024", "04", &DateEdit1::HHText, "24", "2"},
        {"minute 59", "2024", "04", &DateEdit1::mmText, "59", "59"},
        {"no minute 60", "2024", "04", &DateEdit1::mmText, "60", "0"},
        {"no second 60", "2024", "04", &DateEdit1::ssText, "60", "0"},
        {"a second of 5x", "2024", "04", &DateEdit1::ssText, "57", "57"},
        {"digits only, within the limit", "2024", "04", &DateEdit1::yyyyText, "2a0245", "2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The day rule reads the year and month, so both are set before typing. Where the year or
        // month is itself the field under test, typed() empties it again first.
        EditFieldText::Set(d.yyyyText, c.year);
        EditFieldText::Set(d.MMText, c.month);
        EXPECT_EQ(typed(d.*c.field, c.keys), c.kept);
        (d.*c.field)->deactivate();
    }
}

TEST_F(DateEdit1Test, LeavingAFieldFillsAndPadsIt) {
    DateEdit1& d = open("2024-03-05 07:09:00");
    struct Case {
        ui::InputField* DateEdit1::*field;
        std::string typed, left;
    };
    // An empty day or month becomes 01, because 00 is neither, while an empty hour becomes 00.
    // Short values get zeros on the left up to the width of the field, so the year "24" turns into
    // "0024" and not 2024.
    for (const Case& c : std::vector<Case>{{&DateEdit1::ddText, "7", "07"},
                                           {&DateEdit1::ddText, "", "01"},
                                           {&DateEdit1::yyyyText, "24", "0024"},
                                           {&DateEdit1::yyyyText, "", "0000"},
                                           {&DateEdit1::MMText, "", "01"},
                                           {&DateEdit1::HHText, "", "00"},
                                           {&DateEdit1::mmText, "5", "05"}}) {
        SCOPED_TRACE(c.typed + " -> " + c.left);
        ui::InputField* f = d.*c.field;
        // What the field holds when the user leaves it ("7" once the leading zero of "07" is
        // deleted), past the keystroke rules.
        EditFieldText::Set(f, c.typed);
        f->activate();
        f->deactivate();
        EXPECT_EQ(f->text(), c.left);
    }
}

TEST_F(DateEdit1Test, SaveRefusesWhatIsNoDateAndBuildsTheTextFromTheFields) {
    DateEdit1& d = open("2024-03-05 07:09:00");
    struct Case {
        const char* what;
        Strings parts;  // year, month, day, hour, minute, second
        std::string toast, result;
    };
    // An empty result marks a refused case: nothing is saved and the dialog stays open. Year,
    // month and day must be filled, but an empty hour, minute or second counts as 00, so the leap
    // day with three empty parts still gives "2024-02-29 00:00:00".
    const std::vector<Case> cases = {
        {"29 February of a common year", {"2023", "02", "29", "07", "09", "00"}, "this day is not exist", ""},
        {"day 00", {"2024", "03", "00", "07", "09", "00"}, "this day is not exist", ""},
        {"month 00", {"2024", "00", "05", "07", "09", "00"}, "the month not exist", ""},
        {"no year", {"", "03", "05", "07", "09", "00"}, "year can not be null", ""},
        {"no month", {"2024", "", "05", "07", "09", "00"}, "month can not be null", ""},
        {"no day", {"2024", "03", "", "07", "09", "00"}, "day can not be null", ""},
        {"an empty minute", {"2024", "03", "05", "07", "", "00"}, "", "2024-03-05 07:00:00"},
        {"29 February of a leap year", {"2024", "02", "29", "", "", ""}, "", "2024-02-29 00:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        saved.clear();
        // An empty message replaces the toast of the case before, so an accepted case reads "" and
        // not an old refusal.
        VeskViewApi::MessageView("", root);
        // An accepted save hides the dialog, so each case opens it again. It is the same dialog,
        // and d stays valid.
        open("2024-03-05 07:09:00");
        // Opening puts the focus on the year, and leaving a field pads it. If the year lost the
        // focus only after the parts were set, "" would become "0000" and the case without a year
        // would not be tested.
        d.yyyyText->deactivate();
        for (std::size_t i = 0; i < 6; ++i) EditFieldText::Set(d.Datelist[i], c.parts[i]);
        ui.tap(*d.SaveBtn);
        EXPECT_EQ(toast(), c.toast);
        if (c.result.empty()) {
            EXPECT_TRUE(saved.empty());
            EXPECT_TRUE(UiTool::IsVisiable(&d.node()));
        } else {
            EXPECT_EQ(saved, Strings{c.result});
            EXPECT_FALSE(UiTool::IsVisiable(&d.node()));
        }
    }
}

TEST_F(DateEdit1Test, AnOpeningTextThatIsNoDateKeepsTheFieldsAndCancels) {
    DateEdit1& d = open("2024-03-05 07:09:00");
    // The three texts fail in different ways: nothing at all, words, and a well-formed text whose
    // day February 2024 does not have.
    for (const char* text : {"", "yesterday", "2024-02-30 10:00:00"}) {
        SCOPED_TRACE(text);
        VeskViewApi::MessageView("", root);
        // The cancel count adds up over the loop, so each round compares it with the value just
        // before its own opening.
        const int before = cancelled;
        open(text);
        EXPECT_EQ(toast(), "error format date");
        EXPECT_EQ(cancelled, before + 1);
        // The fields still show the first opening, so a refused text must be checked before any
        // field is written.
        EXPECT_EQ(fields(d), "2024|03|05|07|09|00|");
    }
}

TEST_F(DateEdit1Test, AFullFieldHandsTheFocusOnUnlessAnotherWasTapped) {
    DateEdit1& d = open("2024-03-05 07:09:00");
    // The fourth digit fills the year. The focus moves on in the frame that follows and not within
    // the key press.
    typed(d.yyyyText, "2025");
    step.frames(1);
    EXPECT_TRUE(d.MMText->isFocused());

    // The user taps the minute while the year fills: the minute keeps the focus.
    typed(d.yyyyText, "202");
    // The last digit is sent on its own so that the tap falls between the filling of the field and
    // the frame in which the focus would move.
    d.yyyyText->processCharacter('6');
    d.mmText->activate();
    step.frames(1);
    EXPECT_TRUE(d.mmText->isFocused());
    EXPECT_FALSE(d.MMText->isFocused());

    // Confirming a field moves on too.
    d.HHText->activate();
    // The hour was not retyped here: Return alone moves the focus to the minute.
    d.HHText->processKey(ui::Key::Return);
    step.frames(1);
    EXPECT_TRUE(d.mmText->isFocused());
}

TEST_F(DateEdit1Test, TheOneFieldVariantSplitsItsDigitsAndChecksEveryPart) {
    VeskViewApi::EditDateText("Date", "", "2024-03-05 07:09:00", [this](std::string t) { saved.push_back(t); }, root);
    step.frames(1);
    auto& d = *root->findChild("DateEdit")->getComponent<DateEdit>();
    EXPECT_EQ(d.EditText->text(), "20240305070900");
    EXPECT_EQ(d.ssText->text(), "00");
    struct Split {
        std::string digits, year, month, day;
    };
    // The digits are cut into four for the year and two for each later part. A part only begun
    // gets zeros on the left: "20243" gives month "03" and "2024031" gives day "01". A part not
    // reached stays empty.
    for (const Split& s : std::vector<Split>{{"24", "0024", "", ""}, {"20243", "2024", "03", ""},
                                             {"2024031", "2024", "03", "01"}, {"", "", "", ""}}) {
        SCOPED_TRACE(s.digits);
        d.EditText->setText(s.digits);
        EXPECT_EQ(d.yyyyText->text(), s.year);
        EXPECT_EQ(d.MMText->text(), s.month);
        EXPECT_EQ(d.ddText->text(), s.day);
    }
    struct Save {
        std::string digits, toast;
    };
    // Each entry breaks one part and leaves those before it valid, so the toast names that part:
    // twelve digits end before the seconds, and "20240305126000" has minute 60. The dialog stays
    // open after a refusal, so the loop goes on with the same one.
    for (const Save& s : std::vector<Save>{{"202403051200", "second can not be null"},
                                           {"20241305120000", "the month not exist"},
                                           {"20240200120000", "the day not exist"},
                                           {"20240305240000", "the hour must between 00 to 23 "},
                                           {"20240305126000", "the miniute must between 00 to 59"}}) {
        SCOPED_TRACE(s.digits);
        d.EditText->setText(s.digits);
        ui.tap(*d.SaveBtn);
        EXPECT_EQ(toast(), s.toast);
        EXPECT_TRUE(saved.empty());
    }
    // A leap day with the highest hour, minute and second passes every check, and the separators
    // are put back in the saved text.
    d.EditText->setText("20240229235959");
    ui.tap(*d.SaveBtn);
    EXPECT_EQ(saved, Strings{"2024-02-29 23:59:59"});
}

TEST(DaysCountTest, MonthLengthsFollowTheGregorianRule) {
    struct Case {
        int year, month, days;
    };
    // 1900 divides by 100 but not by 400 and is a common year, while 2000 and year 0 are leap
    // years. A month outside 1 to 12, such as 0 or 13, gives 30 and does not fail.
    for (const Case& c : std::vector<Case>{{2024, 1, 31}, {2023, 2, 28}, {2024, 2, 29}, {1900, 2, 28}, {2000, 2, 29},
                                           {0, 2, 29}, {-1, 12, 31}, {2024, 4, 30}, {2024, 12, 31}, {2024, 0, 30},
                                           {2024, 13, 30}})
        EXPECT_EQ(AppTool::DaysCount(c.year, c.month), c.days) << c.year << "-" << c.month;
}

}  // namespace
