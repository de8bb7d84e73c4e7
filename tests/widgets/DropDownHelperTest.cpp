// The dropdown companion that sizes the list template by the app's layout factors, and the view
// helper that puts it (and the label scalers) on a view's dropdowns.
#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "platform/Templates.h"
#include "platform/ui/Text.h"
#include "platform/ui/Dropdown.h"
#include "widgets/DropDownHelper.h"
#include "widgets/ScalerText.h"
#include "widgets/VeskDropDown.h"

using namespace platform;

namespace {

struct DropDownHelperTest : widget_testing::WidgetFixture {
    widget_testing::ResourcesAt resources{"tests/widgets/fixtures/ComponentsProbe"};
    Node* screenRoot = nullptr;

    void SetUp() override { screenRoot = &element("Screen", nullptr, {0, 0}, {1000, 2000}); }
    static float height(const Node& n) { return n.rectTransform().height(); }
};

// Both factors are 1: the template keeps its sizes and the item label its font size, and the
// list still opens with one item per option.
TEST_F(DropDownHelperTest, AtFactorsOfOneTheTemplateAndItsLabelKeepTheirSizes) {
    Node* node = instantiate("Widgets/TrailerDropdown", screenRoot);
    ASSERT_NE(node, nullptr);
    auto* helper = node->getComponent<DropDownHelper>();
    ASSERT_NE(helper, nullptr);
    Node* tmpl = node->findChild("Template");
    EXPECT_EQ(helper->dropDown, node->getComponent<VeskDropDown>());
    EXPECT_EQ(helper->dropDownItemRectTransform, tmpl->find("Viewport/Content"));
    EXPECT_FLOAT_EQ(helper->InitTempateHeight, 450);
    EXPECT_FLOAT_EQ(helper->InitTempateItemHeight, 110);
    EXPECT_FLOAT_EQ(height(*tmpl), 450);
    EXPECT_FLOAT_EQ(height(*tmpl->find("Viewport/Content")), 110);
    EXPECT_EQ(tmpl->find("Viewport/Content/Item/Item Label")->getComponent<ui::Text>()->fontSize(), 40);
    EXPECT_EQ(node->findChild("Label")->getComponent<ui::Text>()->text(), "T-101 flatbed");

    step.frames(1);
    ui.tap(*node);
    auto* dropdown = node->getComponent<VeskDropDown>();
    ASSERT_EQ(dropdown->items().size(), 3u);
    EXPECT_EQ(dropdown->items()[2]->node().find("Item Label")->getComponent<ui::Text>()->fontSize(), 40);
}

TEST_F(DropDownHelperTest, AddDropdownHelperReachesEveryDropdownAndLabelOnce) {
    Node& view = element("View", screenRoot, {0, 0}, {1000, 2000});
    Node* node = instantiate("Widgets/TrailerDropdown", &view);
    ASSERT_NE(node, nullptr);
    Node& box = element("Box", &view, {0, 0}, {100, 100});
    auto& title = element("Title", &box, {0, 0}, {100, 50}).addComponent<ui::Text>();
    AppTool::AddDropdownHelper(&view);
    AppTool::AddDropdownHelper(&view);
    AppTool::AddDropdownHelper(nullptr);

    EXPECT_EQ(node->getComponentsInChildren<DropDownHelper>(true).size(), 1u);
    EXPECT_NE(node->findChild("Label")->getComponent<ScalerText>(), nullptr);
    EXPECT_NE(node->findChild("Arrow")->getComponent<ScalerText>(), nullptr);
    // The template already had its own on the item label; nothing more.
    EXPECT_EQ(node->getComponentsInChildren<ScalerText>(true).size(), 3u);
    EXPECT_NE(title.node().getComponent<ScalerText>(), nullptr);
    EXPECT_EQ(box.getComponent<ScalerText>(), nullptr);
    EXPECT_EQ(node->findChild("Label")->getComponent<ui::Text>()->fontSize(), 44);
}

}  // namespace
