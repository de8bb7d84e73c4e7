/*
 * Works toggles, sliders, input fields and dropdowns through their setters and through simulated
 * taps and keys, and checks both the resulting state and the exact notifications. Input is queued
 * first and takes effect when a frame is stepped, which the small helpers do. Listeners write to a
 * record that is emptied between steps, so an expectation covers just what happened since. The
 * toggle cases build a new group each time and the typing cases reset their field, but the slider
 * and dropdown cases start from the state the case before left, so their order matters.
 */
#include <gtest/gtest.h>

#include <functional>

#include "AllocationCount.h"
#include "UiTestSupport.h"
#include "platform/Templates.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Input.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiDriver.h"

using namespace platform;
using namespace platform::ui;
using testing_support::Strings;

namespace {

using UiWidgetsTest = testing_support::UiFixture;

// Presses and releases in separate frames, so the widgets handle a touch that goes down and then
// up; the tap has taken effect when this returns. The point is in screen coordinates.
void tapAt(FrameStepper& step, Vec2 p) {
    input().touchDown(0, p);
    step.frames(1);
    input().touchUp(0);
    step.frames(1);
}

}  // namespace

// Three tabs A (on), B, C in a group at (0,0), (100,0), (200,0), each 100 x 100.
TEST_F(UiWidgetsTest, TogglesNotifyOnlyRealChangesAndTheGroupKeepsOneOn) {
    // The action also gets the fixture, which lets lambdas without captures step frames for a tap.
    struct Case {
        const char* what;
        std::function<void(Toggle& a, Toggle& b, ToggleGroup& g, UiWidgetsTest& t)> act;
        Strings notified;
        const char* on;  // the toggles on afterwards
    };
    // When the group moves on to another toggle, the one going off reports before the one coming
    // on, hence "A:0" ahead of "B:1". A refused change and a silent one both leave the record
    // empty; the toggles that are on tell them apart.
    const Case cases[] = {
        {"another one on", [](auto&, auto& b, auto&, auto&) { b.setIsOn(true); }, {"A:0", "B:1"}, "B"},
        {"another one on silently", [](auto&, auto& b, auto&, auto&) { b.setIsOnWithoutNotify(true); }, {}, "B"},
        {"the last one off, switching off not allowed", [](auto& a, auto&, auto&, auto&) { a.setIsOn(false); }, {}, "A"},
        {"the last one off, switching off allowed",
         [](auto& a, auto&, auto& g, auto&) {
             // Has to come first: without this permission the group refuses to let its last toggle
             // go off, as in the case above.
             g.setAllowSwitchOff(true);
             a.setIsOn(false);
         },
         {"A:0"}, ""},
        {"set to what it is", [](auto& a, auto&, auto&, auto&) { a.setIsOn(true); }, {}, "A"},
        {"a tap on another tab", [](auto&, auto&, auto&, auto& t) { tapAt(t.step, {150, 50}); }, {"A:0", "B:1"}, "B"},
        {"a tap on the tab that is on", [](auto&, auto&, auto&, auto& t) { tapAt(t.step, {50, 50}); }, {}, "A"},
        {"a tap on a tab that is not interactable",
         [](auto&, auto& b, auto&, auto& t) {
             b.setInteractable(false);
             tapAt(t.step, {150, 50});
         },
         {}, "A"},
        {"all off silently", [](auto&, auto&, auto& g, auto&) { g.setAllTogglesOff(false); }, {}, ""},
    };
    for (const auto& c : cases) {
        Node& tabs = element("Tabs", nullptr, {0, 0}, {300, 100});
        auto& group = tabs.addComponent<ToggleGroup>();
        Strings notified;
        std::vector<Toggle*> all;
        for (const char* name : {"A", "B", "C"}) {
            // The number of toggles built so far gives the x position: 0, 100, 200.
            Node& n = box(name, &tabs, {100.f * static_cast<float>(all.size()), 0}, {100, 100});
            Node& check = box(std::string(name) + "Check", &n, {40, 40}, {20, 20});
            auto& t = n.addComponent<Toggle>();
            t.setGraphic(check.getComponent<Image>());
            // True for the first toggle alone. The state is set before the toggle joins the group
            // and before its listener is connected, so none of the set-up is recorded.
            t.setIsOnWithoutNotify(all.empty());
            t.setGroup(&group);
            t.onValueChanged().connect([&notified, name](bool on) { notified.push_back(std::string(name) + (on ? ":1" : ":0")); });
            all.push_back(&t);
        }
        step.frames(1);
        c.act(*all[0], *all[1], group, *this);
        EXPECT_EQ(notified, c.notified) << c.what;
        // Joins the names of all toggles that are on, so two at once would show as "AB" and fail
        // as well.
        std::string on;
        for (Toggle* t : all)
            if (t->isOn()) on += t->node().name();
        EXPECT_EQ(on, c.on) << c.what;
        // The tick has to follow the state even where the change was silent.
        for (Toggle* t : all) EXPECT_EQ(t->graphic()->fade(), t->isOn() ? 1.f : 0.f) << c.what << " " << t->node().name();
        // The listeners refer to this round's local record, so the toggles go before it does. The
        // next round also puts its tabs in the same place, where leftovers could take its taps.
        tabs.destroyNow();
        step.frames(1);
    }
}

TEST_F(UiWidgetsTest, TogglesJoiningAGroupSettleItsStateWithoutNotifying) {
    // None on: the first is turned on at the group's start. Two on: the one that joins last wins.
    for (const auto& [initially, expected] : {std::pair{"", "A"}, {"BC", "C"}}) {
        Node& tabs = element("Tabs", nullptr, {0, 0}, {300, 100});
        // Kept inactive while it is built, so the group starts with all three toggles in place.
        tabs.setActive(false);
        auto& group = tabs.addComponent<ToggleGroup>();
        int notified = 0;
        std::vector<Toggle*> all;
        for (const char* name : {"A", "B", "C"}) {
            auto& t = element(name, &tabs, {0, 0}, {10, 10}).addComponent<Toggle>();
            // A toggle starts on if its name occurs in the string: "BC" turns on B and C, and the
            // empty string none.
            t.setIsOnWithoutNotify(std::string(initially).find(name) != std::string::npos);
            t.setGroup(&group);
            t.onValueChanged().connect([&](bool) { ++notified; });
            all.push_back(&t);
        }
        // The listeners are connected by now, so a notification sent while the group settles would
        // be counted.
        tabs.setActive(true);
        step.frames(1);
        std::string on;
        for (Toggle* t : all)
            if (t->isOn()) on += t->node().name();
        EXPECT_EQ(on, expected) << initially;
        EXPECT_EQ(notified, 0) << initially;
        tabs.destroyNow();
    }
}

TEST_F(UiWidgetsTest, SlidersClampRoundAndNotifyOnlyChanges) {
    Node& n = box("Slider", nullptr, {0, 0}, {200, 20});
    Node& fill = element("Fill", &n, {0, 0}, {0, 0});
    // The fill spans the slider's full height and has no width of its own. The slider widens it by
    // moving the right anchor, which the loop compares with the normalized value.
    fill.rectTransform().setAnchors({0, 0}, {0, 1});
    auto& s = n.addComponent<Slider>();
    s.setFillRect(&fill);
    s.setMaxValue(10);
    std::vector<float> notified;
    s.onValueChanged().connect([&](float v) { notified.push_back(v); });
    struct Case {
        const char* what;
        std::function<void()> act;
        float value;
        std::vector<float> notified;
    };
    // Each case goes on from the one before. The silent 3 is why rounding 3.4 changes nothing, and
    // a maximum of 2 then pulls 3 down and reports it. In the last case a maximum of 8 leaves the
    // value 2 alone, and the press at 150 of 200 gives 0.75 x 8 = 6, the single notification.
    const Case cases[] = {
        {"a new value", [&] { s.setValue(5); }, 5, {5}},
        {"the same value", [&] { s.setValue(5); }, 5, {}},
        {"beyond the maximum", [&] { s.setValue(20); }, 10, {10}},
        {"silently", [&] { s.setValueWithoutNotify(3); }, 3, {}},
        {"whole numbers round the value", [&] { s.setWholeNumbers(true); s.setValue(3.4f); }, 3, {}},
        {"a lower maximum pulls the value down", [&] { s.setMaxValue(2); }, 2, {2}},
        {"a press at three quarters", [&] { s.setMaxValue(8); tapAt(step, {150, 10}); }, 6, {6}},
    };
    for (const auto& c : cases) {
        notified.clear();
        c.act();
        EXPECT_FLOAT_EQ(s.value(), c.value) << c.what;
        EXPECT_EQ(notified, c.notified) << c.what;
        // Checked after silent changes too, since the fill must not depend on the notification.
        EXPECT_FLOAT_EQ(fill.rectTransform().anchorMax().x, s.normalizedValue()) << c.what;
    }
}

// An input field with its label; the journal records "changed:", "end:" and "submit:" texts.
struct UiInputFieldTest : UiWidgetsTest {
    Node* node = nullptr;
    InputField* field = nullptr;
    Text* label = nullptr;
    Strings journal;

    void SetUp() override {
        // Fills the screen and is created before the field, which lies in front of it.
        box("Background", nullptr, {0, 0}, {1000, 2000});
        node = &box("Field", nullptr, {0, 0}, {400, 60});
        label = &element("Text", node, {0, 0}, {400, 60}).addComponent<Text>();
        // The label covers the whole field; as it takes no hits, a tap lands on the field's own
        // image.
        label->setRaycastTarget(false);
        field = &node->addComponent<InputField>();
        field->setTextComponent(label);
        field->onValueChanged().connect([this](const std::string& t) { journal.push_back("changed:" + t); });
        field->onEndEdit().connect([this](const std::string& t) { journal.push_back("end:" + t); });
        field->onSubmit().connect([this](const std::string& t) { journal.push_back("submit:" + t); });
    }
    // Taps the middle of the field. Focusing selects the text already there, so what is typed next
    // replaces it unless the caret is moved first.
    void focus() { tapAt(step, {200, 30}); }
    // Queues the whole string for a single frame; the field still handles and reports it one
    // character at a time.
    void type(std::string_view s) {
        input().typeText(s);
        step.frames(1);
    }
    void key(Key k) {
        input().tapKey(k);
        step.frames(1);
    }
    // Hands over what was recorded since the last call and leaves the journal empty for the next
    // step.
    Strings take() {
        auto out = std::move(journal);
        journal.clear();
        return out;
    }
};

TEST_F(UiInputFieldTest, TextSetByCodeNotifiesUnlessToldNot) {
    field->setText("abc");
    field->setText("abc");
    field->setTextWithoutNotify("x");
    // Three calls, one entry: the repeated text is no change and the last call was silent.
    EXPECT_EQ(take(), (Strings{"changed:abc"}));
    EXPECT_EQ(field->text(), "x");
    // The label follows the text even when no listener is told.
    EXPECT_EQ(label->text(), "x");
    field->setText("one\ntwo");
    EXPECT_EQ(field->text(), "onetwo") << "a single-line field takes no line break";
    field->setCharacterLimit(3);
    field->setText("abcdef");
    EXPECT_EQ(field->text(), "abc");
    // Returning 0 refuses a character. In "1a234" the a is refused without using up a position, so
    // 2 is still offered at position 1; 3 and 4 come at position 2 and are refused. The limit of 3
    // set above is not what shortens the text.
    field->setValidator([](const std::string&, int pos, char32_t c) -> char32_t { return pos < 2 && c >= '0' && c <= '9' ? c : 0; });
    field->setText("1a234");
    EXPECT_EQ(field->text(), "12") << "text set by code goes through the validator";
}

TEST_F(UiInputFieldTest, TypingIsValidatedLimitedAndNotifiedPerCharacter) {
    struct Case {
        const char* what;
        std::function<void(InputField&)> set;
        const char* before;
        const char* typed;
        const char* after;
        Strings notified;
    };
    using F = InputField;
    // Depends on the position alone, so a wrong position shows at once as a digit too many or too
    // few.
    auto digitsBelowTwo = [](const std::string&, int pos, char32_t c) -> char32_t {
        return pos < 2 && c >= '0' && c <= '9' ? c : 0;
    };
    // The limit of 3 units takes "a" (1) and the emoji (2), leaving no room for z. Typing over the
    // selected "98" offers 7 at position 0; were the selection still counted, it would come at
    // position 2 and be refused. A whole number keeps a leading minus but drops the second one and
    // the point, so "-1-2.3" becomes "-123".
    const Case cases[] = {
        {"plain typing", [](F&) {}, "", "hi", "hi", {"changed:h", "changed:hi"}},
        {"the focus selects the text, so typing replaces it", [](F&) {}, "old", "n", "n", {"changed:n"}},
        {"the character limit", [](F& f) { f.setCharacterLimit(3); }, "", "abcd", "abc",
         {"changed:a", "changed:ab", "changed:abc"}},
        {"the limit counts UTF-16 units", [](F& f) { f.setCharacterLimit(3); }, "", "a\xF0\x9F\x98\x80z",
         "a\xF0\x9F\x98\x80", {"changed:a", "changed:a\xF0\x9F\x98\x80"}},
        {"a validator sees text and position", [&](F& f) { f.setValidator(digitsBelowTwo); }, "", "1a23", "12",
         {"changed:1", "changed:12"}},
        {"a validator sees the text without the selection typed over", [&](F& f) { f.setValidator(digitsBelowTwo); },
         "98", "7", "7", {"changed:7"}},
        {"whole numbers", [](F& f) { f.setContentType(F::ContentType::IntegerNumber); }, "", "-1-2.3", "-123",
         {"changed:-", "changed:-1", "changed:-12", "changed:-123"}},
        {"decimal numbers", [](F& f) { f.setContentType(F::ContentType::DecimalNumber); }, "", "1.2.3", "1.23",
         {"changed:1", "changed:1.", "changed:1.2", "changed:1.23"}},
        {"read-only", [](F& f) { f.setReadOnly(true); }, "keep", "x", "keep", {}},
    };
    for (const auto& c : cases) {
        // The old limits are lifted before the starting text is set, so it goes in whole; the
        // case's own limits come after it.
        field->setCharacterLimit(0);
        field->setValidator({});
        field->setContentType(F::ContentType::Standard);
        field->setReadOnly(false);
        field->setTextWithoutNotify(c.before);
        c.set(*field);
        focus();
        ASSERT_TRUE(field->isFocused()) << c.what;
        // Discards what setting up and focusing recorded, leaving the journal to the typing alone.
        take();
        type(c.typed);
        EXPECT_EQ(field->text(), c.after) << c.what;
        EXPECT_EQ(take(), c.notified) << c.what;
        // Ends the edit at once, without a frame; the end is reported even when nothing was
        // changed.
        eventSystem().setSelected(nullptr);
        EXPECT_EQ(take(), (Strings{std::string("end:") + c.after})) << c.what << ": leaving the field ends the edit";
    }
}

// The work of a key does not grow with the text: what typing allocates grows with what is
// typed, never with its square (each key converting or copying the whole text did).
TEST_F(UiInputFieldTest, AKeyCostsTheSameAtAnyLength) {
    // A field of its own: the fixture's listeners copy the text on every change.
    Node& longNode = box("Long", nullptr, {0, 100}, {400, 60});
    // This field sits at y 100 to 160, clear of the fixture's own field, and is tapped in its
    // middle at 130.
    Text& longLabel = element("Text", &longNode, {0, 0}, {400, 60}).addComponent<Text>();
    longLabel.setRaycastTarget(false);
    auto& longField = longNode.addComponent<InputField>();
    longField.setTextComponent(&longLabel);
    std::size_t changes = 0;
    longField.onValueChanged().connect([&](const std::string&) { ++changes; });
    // Every seventh character is two bytes long, so byte and character offsets drift apart. The
    // pattern depends on the index alone, so a shorter text is a prefix of a longer one and can be
    // compared after the backspaces.
    const auto text = [](std::size_t characters) {
        std::string out;
        for (std::size_t i = 0; i < characters; ++i) out += i % 7 == 6 ? "\xC3\xA9" : "k";
        return out;
    };
    struct Case {
        const char* what;
        std::function<void(InputField&)> set;
    };
    const Case cases[] = {
        {"plain", [](InputField&) {}},
        {"masked", [](InputField& f) { f.setContentType(InputField::ContentType::Password); }},
        {"with a validator", [](InputField& f) { f.setValidator([](const std::string&, int, char32_t c) { return c; }); }},
    };
    for (const auto& c : cases) {
        // Two lengths show how the cost grows. At 20,000 characters the bound is 2 MB, while
        // copying the text at each key would add up to about 200 MB.
        for (const std::size_t length : {20'000u, 300'000u}) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(length) + " characters");
            longField.setTextWithoutNotify("");
            c.set(longField);
            tapAt(step, {200, 130});
            ASSERT_TRUE(longField.isFocused());
            const std::string typed = text(length);
            changes = 0;
            // Read after the typed string has been built, so the difference covers the queued
            // input and the one frame that handles it.
            const std::size_t before = testing_support::allocatedBytes();
            input().typeText(typed);
            for (int i = 0; i < 100; ++i) input().tapKey(Key::Backspace);
            step.frames(1);
            const std::size_t used = testing_support::allocatedBytes() - before;
            ASSERT_EQ(changes, length + 100) << "every key was one edit";
            // Some copies of the text and their growth; a copy per key is gigabytes.
            ASSERT_LT(used, 100 * length) << used << " bytes";
            ASSERT_EQ(longField.text(), text(length - 100));
            // The mask has one asterisk per character, not per byte, so the two-byte letters must
            // not lengthen it.
            EXPECT_EQ(longLabel.text(), c.what == std::string("masked") ? std::string(length - 100, '*') : text(length - 100));
            eventSystem().setSelected(nullptr);
            longField.setContentType(InputField::ContentType::Standard);
            longField.setValidator({});
        }
    }
}

TEST_F(UiInputFieldTest, ReturnEscapeAndBackspaceEndOrEditTheText) {
    field->setTextWithoutNotify("ab");
    focus();
    // Focusing selected "ab"; End drops the selection and puts the caret behind it, so the c is
    // appended instead of replacing the text.
    key(Key::End);
    type("c");
    key(Key::Return);
    EXPECT_EQ(take(), (Strings{"changed:abc", "submit:abc", "end:abc"})) << "Return submits, then the edit ends";
    EXPECT_FALSE(field->isFocused());

    // A new edit begins here with "abc", the text that Escape brings back further down.
    focus();
    key(Key::End);
    key(Key::Backspace);
    type("\xF0\x9F\x98\x80");
    key(Key::Backspace);
    EXPECT_EQ(take(), (Strings{"changed:ab", "changed:ab\xF0\x9F\x98\x80", "changed:ab"})) << "a pair goes as one";
    // Escape goes back to the start of the edit, past the backspace as well: the result is "abc",
    // not the "ab" from before the z's. The restoring counts as a change and is reported before
    // the end.
    type("zz");
    key(Key::Escape);
    EXPECT_EQ(take(), (Strings{"changed:abz", "changed:abzz", "changed:abc", "end:abc"}))
        << "Escape puts back the text the edit began with, and submits nothing";

    field->setLineType(InputField::LineType::MultiLineNewline);
    focus();
    // Typed over the selected "abc", so none of the old text remains.
    type("a\nb");
    EXPECT_EQ(field->text(), "a\nb");
    EXPECT_TRUE(field->isFocused()) << "Return breaks the line of a multi-line field";
    // The line type changes in the middle of the edit, and the next Return already follows it.
    field->setLineType(InputField::LineType::MultiLineSubmit);
    key(Key::Return);
    EXPECT_FALSE(field->isFocused());
    // Looks at the last entry alone, because the journal still holds the changes from typing the
    // three characters.
    EXPECT_EQ(take().back(), "end:a\nb");

    field->setReadOnly(true);
    focus();
    // The text is selected by the focus, so a backspace that worked would clear it and record a
    // change.
    key(Key::Backspace);
    key(Key::Return);
    EXPECT_EQ(take(), (Strings{"submit:a\nb", "end:a\nb"})) << "a read-only field submits but takes no edits";
}

TEST_F(UiInputFieldTest, PasswordsAreMaskedAndAFieldThatCannotBeUsedTakesNoFocus) {
    field->setContentType(InputField::ContentType::Password);
    field->setText("s3cr\xC3\xA9t");
    // Six characters in seven bytes give six asterisks; the field itself keeps the real text.
    EXPECT_EQ(label->text(), "******");
    EXPECT_EQ(field->text(), "s3cr\xC3\xA9t");

    field->setInteractable(false);
    focus();
    EXPECT_FALSE(field->isFocused());
    field->setInteractable(true);
    focus();
    ASSERT_TRUE(field->isFocused());
    // Drops the change recorded by setText above, so the end of the edit stands alone below.
    take();
    // No frame is stepped: disabling ends the edit within the call, and listeners receive the real
    // text, not the mask.
    field->setEnabled(false);
    EXPECT_EQ(take(), (Strings{"end:s3cr\xC3\xA9t"})) << "disabling the field ends the edit";
    EXPECT_FALSE(field->isFocused());
}

// The dropdown of fixtures/Ui/Dropdown.json: options Minor, Major, Maintenance; its list hangs
// below it, one 50-high item per option from y 1500 down.
struct UiDropdownTest : UiWidgetsTest {
    Node* node = nullptr;
    Dropdown* dropdown = nullptr;
    std::vector<int> notified;
    void SetUp() override {
        // Lies behind the dropdown, so a point beside the list has something to hit besides the
        // blocker.
        box("Background", nullptr, {0, 0}, {1000, 2000});
        node = instantiate("Ui/Dropdown", canvas);
        // A fatal failure in SetUp keeps the test body from running, so the tests may use the
        // pointers without checking them.
        ASSERT_NE(node, nullptr);
        dropdown = node->getComponent<Dropdown>();
        dropdown->onValueChanged().connect([this](int v) { notified.push_back(v); });
    }
    // Reads the caption from the label the user sees, not from the dropdown's value, so a label
    // left behind would show.
    std::string caption() const { return node->findChild("Label")->getComponent<Text>()->text(); }
};

TEST_F(UiDropdownTest, TheValueNotifiesOnChangeSilentlyOrAlwaysAsAsked) {
    struct Case {
        const char* what;
        std::function<void(Dropdown&)> act;
        int value;
        std::vector<int> notified;
    };
    // Each case starts from the value the one before left: 0, then 1, 1, 2, 2, 2, 0, 0. Index 99
    // is brought down to 2, the current value, so nothing is reported. Cutting the list to one
    // option moves the value from 2 to 0, again without a report.
    const Case cases[] = {
        {"a new index", [](Dropdown& d) { d.setValue(1); }, 1, {1}},
        {"the same index", [](Dropdown& d) { d.setValue(1); }, 1, {}},
        {"silently", [](Dropdown& d) { d.setValueWithoutNotify(2); }, 2, {}},
        {"forced on the same index", [](Dropdown& d) { d.setValueAndNotify(2); }, 2, {2}},
        {"beyond the last is the last, which it is", [](Dropdown& d) { d.setValue(99); }, 2, {}},
        {"fewer options keep the value inside them silently", [](Dropdown& d) { d.setOptions({std::make_shared<DropdownOption>("Only")}); }, 0, {}},
        {"clearing the options", [](Dropdown& d) { d.clearOptions(); }, 0, {}},
    };
    EXPECT_EQ(caption(), "Minor");
    for (const auto& c : cases) {
        notified.clear();
        c.act(*dropdown);
        EXPECT_EQ(dropdown->value(), c.value) << c.what;
        EXPECT_EQ(notified, c.notified) << c.what;
        // Null once the options are cleared: the value still reads 0, but no option stands behind
        // it and the caption must be empty.
        const DropdownOption* o = dropdown->selectedOption();
        EXPECT_EQ(caption(), o ? o->text : "") << c.what;
    }
}

TEST_F(UiDropdownTest, OptionsCarryTheirOwnPayloads) {
    // Adds a field of its own to the option. The dropdown holds options through shared pointers to
    // the base, so the derived object stays whole and a dynamic_cast gets it back.
    struct Keyed : DropdownOption {
        Keyed(std::string t, int k) : DropdownOption(std::move(t)), key(k) {}
        int key;
    };
    dropdown->setOptions({std::make_shared<Keyed>("Truck 7", 7), std::make_shared<Keyed>("Truck 9", 9)});
    dropdown->addOption(std::make_shared<DropdownOption>("Other"));
    // The cast at the end must name the exact type stored. A bare literal would be stored as a
    // const char* and make it throw, hence the explicit std::string.
    dropdown->options().back()->payload = std::string("row");
    dropdown->setValue(1);
    auto* keyed = dynamic_cast<Keyed*>(dropdown->selectedOption());
    ASSERT_NE(keyed, nullptr);
    EXPECT_EQ(keyed->key, 9);
    EXPECT_EQ(std::any_cast<std::string>(dropdown->option(2)->payload), "row");
}

TEST_F(UiDropdownTest, TheOpenListIsAChildWithOneItemPerOptionInFrontOfABlocker) {
    // Set silently, so the record can still be empty at the end and prove that opening and closing
    // report nothing.
    dropdown->setValueWithoutNotify(1);
    dropdown->show();
    // Looked up without stepping a frame: show() has built the list by the time it returns.
    Node* list = node->findChild("Dropdown List");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(dropdown->isExpanded());
    Node* content = list->find("Viewport/Content");
    ASSERT_NE(content, nullptr);
    EXPECT_NE(content->findChild("Item 0: Minor"), nullptr);
    Node* major = content->findChild("Item 1: Major");
    ASSERT_NE(major, nullptr);
    EXPECT_TRUE(major->getComponent<Toggle>()->isOn()) << "the current option is ticked";
    EXPECT_FALSE(content->findChild("Item 2: Maintenance")->getComponent<Toggle>()->isOn());
    EXPECT_EQ(major->find("Item Label")->getComponent<Text>()->text(), "Major");
    EXPECT_FALSE(content->findChild("Item")->activeSelf()) << "the template item stays hidden";
    // Three items of 50 each.
    EXPECT_FLOAT_EQ(list->rectTransform().height(), 150) << "the list shrinks to its items";
    ASSERT_NE(canvas->findChild("Blocker"), nullptr);
    // Item 1 covers y 1400 to 1450, so this point is the middle of "Major".
    EXPECT_EQ(uiSystem().raycast({200, 1425})->name(), "Item Label") << "the list is in front of everything";
    EXPECT_EQ(uiSystem().raycast({800, 100})->name(), "Blocker");
    EXPECT_FALSE(dropdown->templateNode()->activeSelf());

    dropdown->hide();
    // hide() removes both the list and the blocker within the call, again without a frame.
    EXPECT_EQ(node->findChild("Dropdown List"), nullptr);
    EXPECT_EQ(canvas->findChild("Blocker"), nullptr);
    EXPECT_TRUE(notified.empty());
}

TEST_F(UiDropdownTest, TapsPickAnItemOrCloseTheListThroughTheBlocker) {
    tapAt(step, {250, 1530});
    ASSERT_TRUE(dropdown->isExpanded()) << "a tap opens the list";
    // The third item covers y 1350 to 1400, so this tap picks index 2. Picking also closes the
    // list, which is why the dropdown is tapped open again before each later pick.
    tapAt(step, {250, 1375});
    EXPECT_EQ(notified, (std::vector<int>{2}));
    EXPECT_FALSE(dropdown->isExpanded());
    EXPECT_EQ(caption(), "Maintenance");

    tapAt(step, {250, 1530});
    tapAt(step, {250, 1375});
    EXPECT_EQ(notified, (std::vector<int>{2})) << "picking the current option changes nothing";

    tapAt(step, {250, 1530});
    tapAt(step, {800, 100});
    EXPECT_FALSE(dropdown->isExpanded()) << "a tap outside closes the list";
    EXPECT_EQ(notified.size(), 1u);

    int outside = 0;
    // The handler takes the place of the default closing, so the list stays open until something
    // calls hide().
    dropdown->setBlockerTapHandler([&] { ++outside; });
    tapAt(step, {250, 1530});
    tapAt(step, {800, 100});
    EXPECT_EQ(outside, 1);
    EXPECT_TRUE(dropdown->isExpanded()) << "a replaced blocker handler decides what a tap outside does";
    // Installed while the list is open, and the existing blocker already uses it: the tap below
    // needs no reopening.
    dropdown->setBlockerTapHandler([&] { dropdown->hide(); });
    tapAt(step, {800, 100});
    EXPECT_FALSE(dropdown->isExpanded());

    dropdown->show();
    // The blocker is a child of the canvas, not of the dropdown, so deactivating the dropdown's
    // node does not hide it along with the children; it has to be removed explicitly.
    node->setActive(false);
    EXPECT_EQ(canvas->findChild("Blocker"), nullptr) << "a dropdown that goes away takes its blocker along";
}

TEST_F(UiDropdownTest, AListThatWouldHangBelowTheScreenOpensUpwards) {
    // From a lower edge at 50, a list 150 high would reach down to -100. Opened upwards it covers
    // 110 to 260 instead.
    node->setAnchoredPosition({100, 50});
    dropdown->show();
    const Rect list = node->findChild("Dropdown List")->rectTransform().screenRect();
    EXPECT_FLOAT_EQ(list.y, 110) << "it starts at the dropdown's top edge";
    EXPECT_FLOAT_EQ(list.height, 150);
}
