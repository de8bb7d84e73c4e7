/*
 * Checks that node trees made from templates or by copying arrive with their properties set and
 * their references pointing at the right nodes. Two tests go through instantiate(), one with a
 * complete form and one with faulty templates; the third copies a tree built in code. The expected
 * numbers restate what the templates hold, so a change to a template has to be matched here.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/Templates.h"
#include "platform/ui/Clone.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

using namespace platform;
using namespace platform::ui;

namespace {
using UiTemplateTest = testing_support::UiFixture;
}

TEST_F(UiTemplateTest, AScreenTemplateBuildsItsWidgetsWithTheirPropertiesAndReferences) {
    Node* form = instantiate("Ui/Form");
    ASSERT_NE(form, nullptr);
    auto* title = form->find("Title")->getComponent<Text>();
    EXPECT_EQ(title->text(), "Sign in <color='red'>now</color>");
    EXPECT_EQ(title->fontSize(), 40);
    EXPECT_EQ(title->alignment(), TextAnchor::MiddleCenter);
    EXPECT_EQ(title->fontStyle(), FontStyle::Bold);
    EXPECT_EQ(form->find("Title")->rectTransform().screenRect(), (Rect{0, 1900, 1000, 100}));
    // An offset of 10 on each side of the 1000 x 2000 canvas leaves 980 x 1980.
    EXPECT_EQ(form->find("Background")->rectTransform().screenRect(), (Rect{10, 10, 980, 1980})) << "edge offsets";
    EXPECT_EQ(form->find("Off")->rectTransform().rotation(), 90);
    EXPECT_EQ(form->find("Off")->rectTransform().pivot(), (Vec2{0, 0}));
    EXPECT_EQ(form->find("List/Content/Row1")->tag(), "row");

    auto* account = form->find("AccountInput")->getComponent<InputField>();
    EXPECT_EQ(account->characterLimit(), 20);
    // Compares pointers: the field has to refer to the Text of this very form, not to one that
    // merely looks alike.
    EXPECT_EQ(account->textComponent(), form->find("AccountInput/Text")->getComponent<Text>());
    EXPECT_EQ(account->keyboardType(), InputField::KeyboardType::EmailAddress);
    EXPECT_TRUE(form->find("AccountInput/Placeholder")->getComponent<Text>()->enabled()) << "empty: the placeholder shows";
    auto* notes = form->find("NotesInput")->getComponent<InputField>();
    EXPECT_TRUE(notes->readOnly());
    EXPECT_EQ(notes->text(), "kept");

    auto* minor = form->find("Tabs/Minor")->getComponent<Toggle>();
    auto* major = form->find("Tabs/Major")->getComponent<Toggle>();
    EXPECT_EQ(minor->group(), form->find("Tabs")->getComponent<ToggleGroup>());
    EXPECT_TRUE(minor->isOn());
    // No frame has run yet, so both toggles must have joined the group by the time instantiate()
    // returns.
    EXPECT_EQ(minor->group()->toggles().size(), 2u);
    major->setIsOn(true);
    EXPECT_FALSE(minor->isOn());

    Node* drop = form->find("TypeDrop");
    EXPECT_EQ(drop->rectTransform().screenRect(), (Rect{100, 1250, 300, 60})) << "the instance entry moved it";
    auto* dropdown = drop->getComponent<Dropdown>();
    ASSERT_EQ(dropdown->options().size(), 3u);
    EXPECT_EQ(dropdown->templateNode(), drop->find("Template"));
    EXPECT_EQ(drop->find("Label")->getComponent<Text>()->text(), "Minor");

    auto* list = form->find("List")->getComponent<ScrollView>();
    EXPECT_EQ(list->content(), form->find("List/Content"));
    EXPECT_FALSE(list->horizontal());
    // The list's layout is read only after a frame. With three rows of 250, like Row2, a height of
    // 770 leaves 20 for the two gaps.
    step.frames(1);
    EXPECT_FLOAT_EQ(form->find("List/Content")->rectTransform().height(), 770) << "fitted to three rows and the gaps";
    EXPECT_EQ(form->find("List/Content/Row2")->rectTransform().screenRect(), (Rect{100, 190, 800, 250}));
}

TEST_F(UiTemplateTest, ABadWidgetValueFailsTheTemplateNamingTheProperty) {
    testing_support::LogCapture log;
    // The capture gathers the messages of all cases, so each case looks for a text of its own.
    const std::pair<const char*, const char*> cases[] = {
        {"Ui/Faulty/BadColour", "Image.Color"},
        {"Ui/Faulty/BadChoice", "expected one of UpperLeft"},
        {"Ui/Faulty/BadRect", "\"anchorMin\" must be [x, y]"},
    };
    for (const auto& [path, message] : cases) {
        // A faulty value yields no node at all, rather than a tree with that property left out.
        EXPECT_EQ(instantiate(path), nullptr) << path;
        EXPECT_TRUE(log.contains(message)) << path;
    }
}

TEST_F(UiTemplateTest, ACopyOfASubtreePointsInsideItselfAndKeepsOutsideReferences) {
    // Stands outside the row that is copied, so the toggle's group reference leaves the subtree
    // while its graphic reference stays within it.
    Node& group = element("Group", nullptr, {0, 0}, {10, 10});
    auto& g = group.addComponent<ToggleGroup>();
    g.setAllowSwitchOff(true);
    Node& row = box("Row", nullptr, {0, 0}, {100, 40});
    row.setTag("item");
    Node& check = box("Check", &row, {5, 5}, {10, 10});
    auto& toggle = row.addComponent<Toggle>();
    toggle.setGraphic(check.getComponent<Image>());
    toggle.setGroup(&g);
    // A type local to this test; the copy has to come out without it and still be complete
    // otherwise.
    struct NotCopied : Component {};
    row.addComponent<NotCopied>();
    Node& hidden = createNode("Hidden", &row);
    hidden.setActive(false);

    Node& copy = cloneSubtree(row, canvas);
    auto* copied = copy.getComponent<Toggle>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->graphic(), copy.find("Check")->getComponent<Image>()) << "inside: the copy's own";
    EXPECT_EQ(copied->group(), &g) << "outside: the same group";
    EXPECT_EQ(copy.getComponent<NotCopied>(), nullptr);
    EXPECT_EQ(copy.tag(), "item");
    EXPECT_EQ(copy.rectTransform().sizeDelta(), (Vec2{100, 40}));
    // Inactive children are copied too and keep their own flag, although the copy itself is
    // active.
    EXPECT_FALSE(copy.find("Hidden")->activeSelf());
    EXPECT_TRUE(copied->activeAndEnabled()) << "woken once complete";
    // The original and the copy are both members, so copying the reference also registered the new
    // toggle with the group.
    EXPECT_EQ(g.toggles().size(), 2u);
}
