// The row that takes the height of its tallest part times a line height.
#include <gtest/gtest.h>

#include <vector>

#include "WidgetTestSupport.h"
#include "widgets/HorizontalContainerPanel.h"

using namespace platform;

namespace {

struct HorizontalContainerPanelTest : widget_testing::WidgetFixture {};

TEST_F(HorizontalContainerPanelTest, TheRowTakesItsTallestPartTimesTheLineHeight) {
    enum class Lists { None, IgnoreTallest, UseShortest, UseNothingPositive };
    struct Case {
        const char* what;
        Lists lists;
        bool useChildrenHeight;
        float expected;
    };
    // The children are 30, 50 and 80 high and the line height is 1.2: 80 * 1.2 = 96, without the
    // tallest 50 * 1.2 = 60, and with only the shortest 30 * 1.2 = 36. The row itself starts at
    // 10, which stays when nothing is measured.
    const std::vector<Case> cases = {
        {"every child", Lists::None, true, 96},
        {"the ignored tallest left out", Lists::IgnoreTallest, true, 60},
        {"a used list ignores every other child, even taller ones", Lists::UseShortest, true, 36},
        {"no positive height: the row keeps its own", Lists::UseNothingPositive, true, 10},
        {"switched off", Lists::None, false, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Node& row = element("Row", nullptr, {0, 0}, {600, 10});
        Node& a = element("A", &row, {0, 0}, {100, 30});
        element("B", &row, {100, 0}, {100, 50});
        Node& tallest = element("C", &row, {200, 0}, {100, 80});
        // This node has height 0 and lies outside the row, so a used list may also name nodes that
        // are not children.
        Node& flat = element("Flat", nullptr, {0, 0}, {100, 0});
        auto& panel = row.addComponent<HorizontalContainerPanel>();
        // The switch and the lists are set before the first frame, in which the panel sets the
        // height.
        panel.UseChildrenHeight = c.useChildrenHeight;
        if (c.lists == Lists::IgnoreTallest) panel.IgnoreList = {&tallest};
        if (c.lists == Lists::UseShortest) panel.UsedList = {&a};
        if (c.lists == Lists::UseNothingPositive) panel.UsedList = {&flat};
        step.frames(1);
        EXPECT_FLOAT_EQ(row.rectTransform().height(), c.expected);
        EXPECT_FLOAT_EQ(row.rectTransform().width(), 600);
        row.destroyNow();
        // Not a child of the row, so it has to be destroyed separately before the next case.
        flat.destroyNow();
    }
}

}  // namespace
