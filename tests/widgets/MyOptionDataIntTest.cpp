// Dropdown options that carry a key and the record they stand for: a screen fills a list with
// them and reads the chosen one back.
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "WidgetTestSupport.h"
#include "platform/Templates.h"
#include "platform/ui/Text.h"
#include "platform/ui/Dropdown.h"
#include "widgets/MyOptionData.h"
#include "widgets/MyOptionDataInt.h"
#include "widgets/VeskDropDown.h"

using namespace platform;

namespace {

struct Unit {
    int id;
    std::string number;
};

// The resources folder is set up as a fixture member, so it is in place before a test body
// instantiates a template by its path.
struct MyOptionDataIntTest : widget_testing::WidgetFixture {
    widget_testing::ResourcesAt resources{"tests/widgets/fixtures/ComponentsProbe"};
};

TEST_F(MyOptionDataIntTest, TheChosenOptionGivesBackItsKeyAndItsRecord) {
    Node& screenRoot = element("Screen", nullptr, {0, 0}, {1000, 2000});
    Node* node = instantiate("Widgets/TrailerDropdown", &screenRoot);
    ASSERT_NE(node, nullptr);
    auto* dropdown = node->getComponent<VeskDropDown>();
    const std::vector<Unit> units = {{17, "T-101"}, {42, "T-205"}};
    std::vector<ui::Dropdown::OptionPtr> options;
    options.push_back(std::make_shared<MyOptionDataInt>("Select a trailer", -1000));
    // The unit goes in whole beside its id, so the choice can be read back without a lookup. The
    // placeholder sits at index 0, so "T-205" is option 2 while its key is 42: the key is not the
    // list position.
    for (const Unit& u : units) options.push_back(std::make_shared<MyOptionDataInt>(u.number, u.id, u));
    dropdown->setOptions(options);
    std::vector<Unit> chosen;
    dropdown->onValueChanged().connect([&](int) {
        auto* o = dynamic_cast<MyOptionDataInt*>(dropdown->selectedOption());
        ASSERT_NE(o, nullptr);
        // The pointer form of any_cast gives null for an option without a record, where the value
        // form would throw. Choosing the placeholder therefore adds nothing to the list.
        if (const Unit* u = std::any_cast<Unit>(&o->tempData)) chosen.push_back(*u);
    });
    step.frames(1);

    ui.pick(*node, "T-205");
    auto* picked = dynamic_cast<MyOptionDataInt*>(dropdown->selectedOption());
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->Key, 42);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].id, 42);
    EXPECT_EQ(chosen[0].number, "T-205");

    // The placeholder has its code and no record.
    ui.pick(*node, "Select a trailer");
    picked = dynamic_cast<MyOptionDataInt*>(dropdown->selectedOption());
    EXPECT_EQ(picked->Key, -1000);
    EXPECT_FALSE(picked->tempData.has_value());
    // Still the one entry from "T-205".
    EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(MyOptionDataIntTest, KeysMayBeMissingOrText) {
    MyOptionDataInt none;
    EXPECT_FALSE(none.Key.has_value());
    EXPECT_EQ(none.text, "");
    // The record is wrapped in std::string because any_cast needs the exact stored type; a bare
    // literal would be held as a const char*.
    MyOptionData byText("Standard", "STD", std::string("row"));
    EXPECT_EQ(byText.Key, "STD");
    EXPECT_EQ(std::any_cast<std::string>(byText.tempData), "row");
    // Both are options of the common base.
    ui::DropdownOption* base = &byText;
    EXPECT_NE(dynamic_cast<MyOptionDataBase*>(base), nullptr);
    // The two kinds of key are separate classes, so a cast to the wrong one yields null, not a
    // misread key.
    EXPECT_EQ(dynamic_cast<MyOptionDataInt*>(base), nullptr);
}

}  // namespace
