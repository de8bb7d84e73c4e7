/*
 * Checks when a list of dialogs reports an alert. Two dialogs on separate nodes are added by
 * pointer, then each change of activity or scale is followed by CheckAlert before IsAlerting is
 * read. Destroying a node must take its dialog off the list.
 */
#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "widgets/AlertView.h"

using namespace platform;

namespace {

struct Dialog : AlertView {};

struct AlertViewTest : widget_testing::WidgetFixture {};

TEST_F(AlertViewTest, ADialogShowsWhileActiveAndUnscaledAndLeavesTheListWhenDestroyed) {
    auto& list = createNode("Host").addComponent<CheckAlertVisiable>();
    Node& a = createNode("A");
    Node& b = createNode("B");
    auto& first = a.addComponent<Dialog>();
    auto& second = b.addComponent<Dialog>();
    list.Add(&first);
    list.Add(&first);  // listed once
    list.Add(nullptr);
    list.Add(&second);
    EXPECT_EQ(list.AlertList.size(), 2u);

    struct Case {
        bool aActive;
        Vec3 aScale;
        bool bActive;
        bool alerting;
    };
    // The nodes keep their state between rows, so each row sets all three values. A scale of zero
    // on y alone already hides a dialog.
    for (const Case& c : std::vector<Case>{{true, {1, 1, 1}, false, true},
                                           {true, {1, 0, 1}, false, false},
                                           {false, {1, 1, 1}, false, false},
                                           {false, {1, 1, 1}, true, true}}) {
        a.setActive(c.aActive);
        a.setLocalScale(c.aScale);
        b.setActive(c.bActive);
        list.CheckAlert();
        EXPECT_EQ(list.IsAlerting(), c.alerting);
    }
    EXPECT_FALSE(first.IsAlert());
    a.setActive(true);
    a.setLocalScale({1, 1, 1});
    EXPECT_TRUE(first.IsAlert());

    b.destroyNow();
    EXPECT_EQ(list.AlertList, (std::vector<IAlertView*>{&first}));
    // The dialog died with its node, so only its address may be used here.
    list.Remove(&second);  // not listed: nothing
    list.Remove(nullptr);
    EXPECT_EQ(list.AlertList.size(), 1u);
}

}  // namespace
