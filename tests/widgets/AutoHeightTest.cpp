// The element that reaches down to its parent's bottom padding.
#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "platform/ui/Layout.h"
#include "widgets/AutoHeight.h"

using namespace platform;

namespace {

struct AutoHeightTest : widget_testing::WidgetFixture {
    Node* parent = nullptr;
    Node* table = nullptr;
    AutoHeight* fit = nullptr;

    // A parent 500 high with a bottom padding of 20, and the element at its top, 100 down.
    void SetUp() override {
        parent = &element("Panel", nullptr, {0, 0}, {800, 500});
        auto& group = parent->addComponent<ui::VerticalLayoutGroup>();
        group.setPadding({0, 0, 0, 20});
        table = &platform::createNode("Table", parent);
        // Keeps the parent's layout group from placing or sizing the table, so that its height
        // comes only from the test and from AutoHeight.
        table->addComponent<ui::LayoutElement>().setIgnoreLayout(true);
        auto& r = table->rectTransform();
        // Both anchors lie on the parent's top edge and the pivot is the table's own top, so
        // sizeDelta.y is the height itself and -100 puts the top 100 below the parent's.
        r.setAnchors({0, 1}, {1, 1});
        r.setPivot({0.5f, 1});
        r.setAnchoredPosition({0, -100});
        r.setSizeDelta({0, 50});
        fit = &table->addComponent<AutoHeight>();
    }
    float height() const { return table->rectTransform().height(); }
    void parentHeight(float h) { parent->rectTransform().setSizeDelta({800, h}); }
};

TEST_F(AutoHeightTest, StretchesToTheParentsBottomPaddingAndFollowsIt) {
    // The test never sets these two fields; the component has found them from the node's parent.
    EXPECT_EQ(fit->ParentRectTransform, parent);
    EXPECT_EQ(fit->ParentVerticalLayoutGroup, parent->getComponent<ui::VerticalLayoutGroup>());
    step.frames(1);
    // 500 less the 100 above the table and the padding of 20 leaves 380.
    EXPECT_FLOAT_EQ(height(), 380);
    step.frames(1);
    EXPECT_FALSE(fit->shouldRelayout);
    EXPECT_FLOAT_EQ(height(), 380);

    parentHeight(700);
    step.frames(1);
    EXPECT_FLOAT_EQ(height(), 580);
}

TEST_F(AutoHeightTest, SwitchedOffTheHeightStays) {
    step.frames(1);
    ASSERT_FLOAT_EQ(height(), 380);
    fit->setEnabled(false);
    parentHeight(700);
    step.frames(2);
    EXPECT_FLOAT_EQ(height(), 380);
    // The change made while it was off is caught up within one frame: 700 - 100 - 20 = 580.
    fit->setEnabled(true);
    step.frames(1);
    EXPECT_FLOAT_EQ(height(), 580);
}

TEST_F(AutoHeightTest, TheTemplatesParentAndGroupAreUsedAsGiven) {
    Node& other = element("Other", nullptr, {0, 0}, {800, 300});
    auto& group = other.addComponent<ui::VerticalLayoutGroup>();
    group.setPadding({0, 0, 0, 50});
    Node& holder = element("Holder", nullptr, {0, 0}, {10, 10});
    // The holder stays inactive while the three references are filled in, so they are in place
    // before the component first becomes active.
    holder.setActive(false);
    Node& own = element("Own", &holder, {0, 0}, {10, 10});
    own.rectTransform().setAnchoredPosition({0, -10});
    auto& a = own.addComponent<AutoHeight>();
    a.RectTransform = &own;
    a.ParentRectTransform = &other;
    a.ParentVerticalLayoutGroup = &group;
    holder.setActive(true);
    step.frames(1);
    // 300 - 10 - 50 = 240: the given parent counts, not the holder, which is only 10 high.
    EXPECT_FLOAT_EQ(own.rectTransform().height(), 240);
}

}  // namespace
