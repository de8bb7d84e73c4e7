// The app's dropdown: its colours, and what a tap on the blocker behind its open list does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetTestSupport.h"
#include "host/MyScrollRect.h"
#include "platform/Templates.h"
#include "platform/ui/Events.h"
#include "platform/ui/Text.h"
#include "platform/ui/Dropdown.h"
#include "widgets/VeskDropDown.h"
#include "widgets/VeskInputField.h"

using namespace platform;

namespace {

// Works on a dropdown made from a template in the fixture folder, so its colours and options come
// from there and not from the code.
struct VeskDropDownTest : widget_testing::WidgetFixture {
    widget_testing::ResourcesAt resources{"tests/widgets/fixtures/ComponentsProbe"};
    Node* screenRoot = nullptr;
    Node* node = nullptr;
    VeskDropDown* dropdown = nullptr;

    void SetUp() override {
        screenRoot = &element("Screen", nullptr, {0, 0}, {1000, 2000});
        node = instantiate("Widgets/TrailerDropdown", screenRoot);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use node and
        // dropdown without checking them.
        ASSERT_NE(node, nullptr);
        dropdown = node->getComponent<VeskDropDown>();
        ASSERT_NE(dropdown, nullptr);
        step.frames(1);
    }
    // A point in the open list beside the first item's label, where nothing takes the tap.
    Vec2 besideTheFirstItem() const {
        // Needs an open list with at least one item, since front() on an empty one is undefined.
        // The point lies 50 in from the item's left edge, at half its height.
        const ui::Rect r = dropdown->items().front()->node().rectTransform().screenRect();
        return {r.x + 50, r.y + r.height / 2};
    }
};

TEST_F(VeskDropDownTest, ItsColoursAreSetWhenItWakes) {
    struct Case {
        const char* what;
        VeskDropDown* dropdown;
        ui::Color select, normal;
    };
    // Made without a template: the opaque orange and the same orange fully transparent.
    Node& bare = box("Bare", nullptr, {0, 0}, {100, 100});
    // Kept inactive while it is put together: the colours are applied on waking, and the target
    // graphic must be known by then to be tinted.
    bare.setActive(false);
    auto& plain = bare.addComponent<VeskDropDown>();
    plain.setTargetGraphic(bare.getComponent<ui::Image>());
    bare.setActive(true);
    const std::vector<Case> cases = {
        {"defaults", &plain, {1, 0.5f, 0, 1}, {1, 0.5f, 0, 0}},
        {"the template's", dropdown, {1, 0xf1 / 255.0f, 0xe0 / 255.0f, 1}, {1, 1, 1, 1}},
    };
    // The select colour fills three states and is also put on the graphic itself. The disabled
    // colour is left at the default of ColorBlock.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ui::ColorBlock& colors = c.dropdown->colors();
        EXPECT_EQ(colors.normal, c.normal);
        EXPECT_EQ(colors.highlighted, c.select);
        EXPECT_EQ(colors.pressed, c.select);
        EXPECT_EQ(colors.selected, c.select);
        EXPECT_EQ(colors.disabled, ui::ColorBlock{}.disabled);
        EXPECT_EQ(c.dropdown->targetGraphic()->color(), c.select);
    }
}

// The element's name decides: only "Dropdown9999" stays open, and only for a tap inside its list.
// The cancel function runs in all four rows, whether or not the list closes.
TEST_F(VeskDropDownTest, ABlockerTapClosesTheListExceptInsideTheKeptOpenOnesList) {
    struct Case {
        const char* name;
        bool inside;
        bool staysOpen;
    };
    const std::vector<Case> cases = {
        {"Dropdown9999", true, true},
        {"Dropdown9999", false, false},
        {"TrailerList", true, false},
        {"TrailerList", false, false},
    };
    int cancels = 0;
    // Registered once for all rows, so it must stay registered after it has run.
    dropdown->CancelFuction([&] { ++cancels; });
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.inside ? " inside" : " outside"));
        node->setName(c.name);
        ui.tap(*node);
        ASSERT_TRUE(dropdown->isExpanded());
        // The count grows over the rows, so each row compares with its own starting value.
        const int before = cancels;
        ui.tapAt(c.inside ? besideTheFirstItem() : Vec2{500, 100});
        EXPECT_EQ(dropdown->isExpanded(), c.staysOpen);
        EXPECT_EQ(cancels, before + 1) << "every blocker tap runs the cancel function";
        EXPECT_EQ(dropdown->value(), 0) << "no item was picked";
        // The first row leaves the list open. It is closed here because the next row's tap on the
        // dropdown has to open it.
        if (dropdown->isExpanded()) dropdown->hide();
        step.frames(1);
    }
}

TEST_F(VeskDropDownTest, WithoutAnOpenListTheKeptOpenOneOnlyRunsTheCancelFunction) {
    int cancels = 0;
    dropdown->CancelFuction([&] { ++cancels; });
    // Called directly while the list is closed, a state that the taps in the test above do not
    // reach. It must neither fail nor open the list.
    dropdown->BlockerTapped();
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(dropdown->isExpanded());
}

TEST_F(VeskDropDownTest, ItemsArePickedAsOnAnyDropdown) {
    ui.pick(*node, "T-205 reefer");
    EXPECT_EQ(dropdown->value(), 1);
    EXPECT_FALSE(dropdown->isExpanded());
    EXPECT_EQ(node->findChild("Label")->getComponent<ui::Text>()->text(), "T-205 reefer");
}

// A list row holding the app's dropdown and input field: the row descent of the list's drag
// forwarding stops at them as at the engine's own.
TEST_F(VeskDropDownTest, TheListsRowDescentStopsAtTheAppsDropdownAndInputField) {
    Node& view = box("List", nullptr, {0, 0}, {1000, 600});
    Node& content = element("Content", &view, {0, 0}, {1000, 600});
    auto& list = view.addComponent<MyScrollRect>();
    list.setContent(&content);
    Node& row = element("Row", &content, {0, 0}, {1000, 200});
    // The dropdown from SetUp is moved into the row before Refresh, which has to find it there.
    node->setParent(&row);
    Node& input = element("Company", &row, {0, 0}, {400, 100});
    Node& inputText = element("Text", &input, {0, 0}, {400, 100});
    input.addComponent<VeskInputField>().setTextComponent(&inputText.addComponent<ui::Text>());
    Node& plain = element("Plain", &row, {500, 0}, {100, 100});
    Node& plainLabel = element("Label", &plain, {0, 0}, {100, 100});
    plainLabel.addComponent<ui::Text>();
    list.Refresh(false);

    // An EventTrigger on the element is taken as the sign that the list has bound it.
    auto bound = [](const Node& n) { return n.getComponent<ui::EventTrigger>() != nullptr; };
    EXPECT_TRUE(bound(*node));
    EXPECT_FALSE(bound(*node->findChild("Label")));
    EXPECT_TRUE(bound(input));
    EXPECT_FALSE(bound(inputText));
    EXPECT_TRUE(bound(plainLabel)) << "an element of no widget is descended into";
}

}  // namespace
