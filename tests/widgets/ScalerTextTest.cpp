// The font-size scaler of text labels, and the view helper that puts it on a view's labels.
#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "platform/ui/Text.h"
#include "widgets/ScalerText.h"

using namespace platform;

namespace {

struct ScalerTextTest : widget_testing::WidgetFixture {
    ui::Text& label(const std::string& name, Node* parent, int size) {
        auto& t = element(name, parent, {0, 0}, {100, 30}).addComponent<ui::Text>();
        t.setFontSize(size);
        return t;
    }
};

// The app's factors are both 1: the size stays what the template gave, whichever way it is taken.
TEST_F(ScalerTextTest, AtFactorsOfOneTheSizeStays) {
    auto& own = label("Own", nullptr, 28);
    auto& s = own.node().addComponent<ScalerText>();
    EXPECT_EQ(s.text, &own);
    EXPECT_EQ(s.InitFontSize, 28);
    EXPECT_EQ(own.fontSize(), 28);
    s.ResetDropDownText();
    s.ResetFontSize();
    EXPECT_EQ(own.fontSize(), 28);

    // A label named by the template takes the template's size.
    Node& holder = element("Holder", nullptr, {0, 0}, {10, 10});
    holder.setActive(false);
    auto& other = label("Other", &holder, 12);
    auto& named = element("Scaler", &holder, {0, 0}, {10, 10}).addComponent<ScalerText>();
    named.text = &other;
    named.InitFontSize = 40;
    holder.setActive(true);
    EXPECT_EQ(other.fontSize(), 40);
}

TEST_F(ScalerTextTest, AResetBeforeWakingDoesNotZeroTheSize) {
    Node& list = element("Template", nullptr, {0, 0}, {100, 100});
    list.setActive(false);
    auto& item = label("Item Label", &list, 30);
    auto& s = item.node().addComponent<ScalerText>();
    s.ResetDropDownText();
    EXPECT_EQ(item.fontSize(), 30);
    list.setActive(true);
    EXPECT_EQ(item.fontSize(), 30);
}

TEST_F(ScalerTextTest, AddScalerTextReachesEveryLabelOnce) {
    Node& view = element("View", nullptr, {0, 0}, {500, 500});
    auto& top = label("Top", &view, 20);
    Node& group = element("Group", &view, {0, 0}, {100, 100});
    auto& inner = label("Inner", &group, 22);
    // Below a label: not searched (the label itself gets one).
    auto& underLabel = label("UnderLabel", &top.node(), 24);
    AppTool::AddScalerText(&view);
    AppTool::AddScalerText(&view);
    AppTool::AddScalerText(nullptr);
    EXPECT_EQ(top.node().getComponentsInChildren<ScalerText>().size(), 1u);
    EXPECT_NE(top.node().getComponent<ScalerText>(), nullptr);
    EXPECT_NE(inner.node().getComponent<ScalerText>(), nullptr);
    EXPECT_EQ(underLabel.node().getComponent<ScalerText>(), nullptr);
    EXPECT_EQ(group.getComponent<ScalerText>(), nullptr);
    EXPECT_EQ(inner.fontSize(), 22);
}

}  // namespace
