// The tab strip: which toggles count as the group's, the colours it gives them, and the reports
// the owning panel receives as tabs are tapped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetTestSupport.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "widgets/MyToggleGroup.h"
#include "widgets/MyToggleGroup1.h"

using namespace platform;
using widget_testing::Strings;

namespace {

const ui::Color kNormal{0.2f, 0.2f, 0.2f, 1};
const ui::Color kHighlighted{0.9f, 0.5f, 0.1f, 1};
const ui::Color kNormalText{0.5f, 0.5f, 0.5f, 1};
const ui::Color kHighlightedText{1, 1, 1, 1};
const ui::Color kUntouched{0.1f, 0.7f, 0.3f, 1};

template <class Group>
struct TabsFixture : widget_testing::WidgetFixture {
    Node* strip = nullptr;
    Group* group = nullptr;
    Strings reports;

    // The strip with its colours; binding at start off unless asked for.
    void makeStrip(bool allowSwitchOff = false, bool autoBind = false) {
        strip = &element("Tabs", nullptr, {0, 1800}, {900, 100});
        group = &strip->addComponent<Group>();
        group->setAllowSwitchOff(allowSwitchOff);
        group->AutoBindEvents = autoBind;
        group->NormalColor = kNormal;
        group->HighlightedColor = kHighlighted;
        group->NormalTextColor = kNormalText;
        group->HighlightedTextColor = kHighlightedText;
    }
    // A tab: background image (the target graphic), check image and "Label", all coloured
    // kUntouched so that any colouring shows.
    ui::Toggle& tab(const std::string& name, Node* parent, ui::ToggleGroup* of, float x, bool on = false) {
        Node& n = box(name, parent, {x, 0}, {200, 100});
        n.getComponent<ui::Image>()->setColor(kUntouched);
        Node& check = box("Checkmark", &n, {0, 0}, {20, 20});
        check.getComponent<ui::Image>()->setColor(kUntouched);
        Node& label = element("Label", &n, {0, 0}, {200, 100});
        label.addComponent<ui::Text>().setColor(kUntouched);
        auto& t = n.addComponent<ui::Toggle>();
        t.setTargetGraphic(n.getComponent<ui::Image>());
        t.setGraphic(check.getComponent<ui::Image>());
        t.setIsOnWithoutNotify(on);
        t.setGroup(of);
        return t;
    }
    static ui::Color labelColour(const ui::Toggle& t) {
        return t.node().findChild("Label")->template getComponent<ui::Text>()->color();
    }
    static ui::Color backColour(const ui::Toggle& t) { return t.targetGraphic()->color(); }
    static ui::Color checkColour(const ui::Toggle& t) { return t.graphic()->color(); }
    void bindReports() {
        group->BindEvents([this](std::string g, std::string t) { reports.push_back("on " + g + " " + t); },
                          [this](std::string g) { reports.push_back("off " + g); });
    }
};

using MyToggleGroupTest = TabsFixture<MyToggleGroup>;

TEST_F(MyToggleGroupTest, TheGroupsTabsAreOnePerChildFoundBreadthFirst) {
    makeStrip();
    Node* other = &element("OtherTabs", nullptr, {0, 0}, {10, 10});
    auto& otherGroup = other->addComponent<ui::ToggleGroup>();

    auto& direct = tab("Minor", strip, group, 0);
    // Two of the group's toggles under one child: the shallower one, though it comes later in
    // tree order.
    Node& pair = element("Pair", strip, {200, 0}, {200, 100});
    Node& deep = element("Deep", &pair, {0, 0}, {200, 100});
    tab("DeepTab", &deep, group, 0);
    auto& shallow = tab("ShallowTab", &pair, group, 0);
    // One nested under a toggle of another group.
    auto& foreign = tab("Foreign", strip, &otherGroup, 400);
    auto& nested = tab("Nested", &foreign.node(), group, 0);
    // One whose group is elsewhere, and a child with no toggle at all.
    tab("Elsewhere", strip, &otherGroup, 600);
    element("Spacer", strip, {800, 0}, {10, 10});

    const std::vector<ui::Toggle*> expected = {&direct, &shallow, &nested};
    EXPECT_EQ(group->GetGroupToggles(), expected);
    EXPECT_EQ(group->_getSubToggle(pair), &shallow);
    EXPECT_EQ(group->_getSubToggle(std::vector<Node*>{&deep, &foreign.node()}), group->_getSubToggle(deep));
    EXPECT_EQ(group->_getSubToggle(*other), nullptr);
}

TEST_F(MyToggleGroupTest, BindingColoursTheTabsAndReportsNothingForTheTabOn) {
    makeStrip();
    auto& minor = tab("Minor", strip, group, 0, true);
    auto& major = tab("Major", strip, group, 200);
    step.frames(1);
    bindReports();

    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(group->lastActiveToggle(), &minor);
    for (ui::Toggle* t : {&minor, &major}) {
        EXPECT_EQ(backColour(*t), kNormal);
        EXPECT_EQ(checkColour(*t), kHighlighted);
        EXPECT_EQ(t->colors().normal, kNormal);
        EXPECT_EQ(t->colors().highlighted, kNormal);
        EXPECT_EQ(t->colors().pressed, ui::ColorBlock{}.pressed);
        EXPECT_EQ(group->handlerCount(*t), 1);
    }
    EXPECT_EQ(labelColour(minor), kHighlightedText);
    EXPECT_EQ(labelColour(major), kNormalText);
}

TEST_F(MyToggleGroupTest, TwoNullsDetachTheCallbacksOnly) {
    // On a strip never bound: nothing is coloured or bound.
    makeStrip();
    auto& minor = tab("Minor", strip, group, 0, true);
    auto& major = tab("Major", strip, group, 200);
    step.frames(1);
    group->BindEvents(nullptr, nullptr);
    EXPECT_EQ(backColour(minor), kUntouched);
    EXPECT_EQ(checkColour(minor), kUntouched);
    EXPECT_EQ(labelColour(minor), kUntouched);
    EXPECT_EQ(group->handlerCount(minor), 0);
    EXPECT_EQ(group->lastActiveToggle(), nullptr);

    // On a bound strip: no more reports, but the handlers keep the labels and the last tab.
    bindReports();
    group->BindEvents(nullptr, nullptr);
    EXPECT_FALSE(group->_toggleisOn);
    EXPECT_FALSE(group->_toggleisOff);
    ui.tap(major.node());
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(group->lastActiveToggle(), &major);
    EXPECT_EQ(labelColour(major), kHighlightedText);
    EXPECT_EQ(labelColour(minor), kNormalText);
    EXPECT_EQ(group->handlerCount(major), 1);
}

TEST_F(MyToggleGroupTest, ASwitchIsReportedOnceAndTheActiveTabAgainNotAtAll) {
    makeStrip();
    tab("Minor", strip, group, 0, true);
    auto& major = tab("Major", strip, group, 200);
    auto& maintenance = tab("Maintenance", strip, group, 400);
    step.frames(1);
    bindReports();
    bindReports();  // twice: still one handler each

    ui.tap(major.node());
    ui.tap(major.node());
    ui.tap(maintenance.node());
    EXPECT_EQ(reports, (Strings{"on Tabs Major", "on Tabs Maintenance"}));
    EXPECT_EQ(group->lastActiveToggle(), &maintenance);
    EXPECT_EQ(labelColour(maintenance), kHighlightedText);
    EXPECT_EQ(labelColour(major), kNormalText);
    EXPECT_EQ(group->handlerCount(major), 1);
}

TEST_F(MyToggleGroupTest, AllOffIsReportedOnceWhereSwitchingOffIsAllowed) {
    makeStrip(true);
    auto& minor = tab("Minor", strip, group, 0, true);
    auto& major = tab("Major", strip, group, 200);
    step.frames(1);
    bindReports();
    bindReports();  // a second handler would report the all-off state twice

    ui.tap(minor.node());
    EXPECT_EQ(reports, (Strings{"off Tabs"}));
    EXPECT_EQ(group->lastActiveToggle(), nullptr);
    EXPECT_EQ(labelColour(minor), kNormalText);

    // The same tab on again is a new report.
    ui.tap(minor.node());
    ui.tap(major.node());
    EXPECT_EQ(reports, (Strings{"off Tabs", "on Tabs Minor", "on Tabs Major"}));
}

TEST_F(MyToggleGroupTest, StartBindsAgainWithTheCallbacksAlreadyStored) {
    makeStrip(false, true);
    auto& minor = tab("Minor", strip, group, 0);
    auto& major = tab("Major", strip, group, 200);
    group->_toggleisOn = [this](std::string g, std::string t) { reports.push_back("on " + g + " " + t); };
    step.frames(1);
    // The engine group turned the first tab on at its start, without a report.
    EXPECT_TRUE(minor.isOn());
    EXPECT_EQ(group->lastActiveToggle(), &minor);
    EXPECT_EQ(labelColour(minor), kHighlightedText);
    ui.tap(major.node());
    EXPECT_EQ(reports, (Strings{"on Tabs Major"}));
}

using MyToggleGroup1Test = TabsFixture<MyToggleGroup1>;

TEST_F(MyToggleGroup1Test, ColoursFollowTheChangeAndTheActiveTabIsNotRecordedOnBinding) {
    makeStrip(true);
    group->HideBacground = true;
    auto& minor = tab("Minor", strip, group, 0, true);
    auto& major = tab("Major", strip, group, 200);
    step.frames(1);
    bindReports();
    EXPECT_EQ(group->lastActiveToggle(), nullptr);
    EXPECT_EQ(backColour(minor), ui::Color::clear());
    EXPECT_EQ(backColour(major), kNormal);
    EXPECT_EQ(checkColour(minor), kUntouched);

    ui.tap(major.node());
    // The last change was Major turning on: every tab takes the "on" colours.
    EXPECT_EQ(reports, (Strings{"on Tabs Major"}));
    EXPECT_EQ(labelColour(minor), kHighlightedText);
    EXPECT_EQ(backColour(minor), ui::Color::clear());

    // All off without an off-callback: the last tab is kept.
    group->BindEvents([this](std::string g, std::string t) { reports.push_back("on " + g + " " + t); }, nullptr);
    ui.tap(major.node());
    EXPECT_EQ(group->lastActiveToggle(), &major);
    EXPECT_EQ(labelColour(major), kNormalText);
    EXPECT_EQ(backColour(major), kNormal);
    bindReports();
    ui.tap(major.node());
    ui.tap(major.node());
    EXPECT_EQ(reports, (Strings{"on Tabs Major", "off Tabs"}));
    EXPECT_EQ(group->lastActiveToggle(), nullptr);
}

}  // namespace
