// The fixed-ratio panel that holds the signature image: its height follows its width when it
// wakes.
#include <gtest/gtest.h>

#include <vector>

#include "WidgetTestSupport.h"
#include "widgets/ScalePanel.h"

using namespace platform;

namespace {

struct ScalePanelTest : widget_testing::WidgetFixture {};

TEST_F(ScalePanelTest, HeightIsWidthOverRatioOnWaking) {
    struct Case {
        const char* what;
        float width;
        float ratio;  // 0: the default
        float expected;
    };
    // The first two rows fix the default ratio at 4.75: 570 / 4.75 is 120 and 950 / 4.75 is 200.
    // The last one sets its own ratio, and 600 / 2 is 300.
    const std::vector<Case> cases = {
        {"a signature's 570 wide at the default ratio", 570, 0, 120},
        {"another width at the default ratio", 950, 0, 200},
        {"a ratio of the template's", 600, 2, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Node& holder = element("Holder", nullptr, {0, 0}, {100, 100});
        // The height is worked out on waking, so the holder stays inactive until the ratio is set.
        holder.setActive(false);
        Node& sign = element("Sign", &holder, {0, 0}, {c.width, 40});
        auto& panel = sign.addComponent<ScalePanel>();
        if (c.ratio != 0) panel.ScaleW_H = c.ratio;
        holder.setActive(true);
        // With no element named, the panel takes its own node.
        EXPECT_EQ(panel.RectTransform, &sign);
        EXPECT_FLOAT_EQ(sign.rectTransform().height(), c.expected);
        EXPECT_FLOAT_EQ(sign.rectTransform().width(), c.width);
        holder.destroyNow();
    }
}

TEST_F(ScalePanelTest, SizesTheElementTheTemplateNamesAndOnlyOnce) {
    Node& holder = element("Holder", nullptr, {0, 0}, {100, 100});
    holder.setActive(false);
    Node& image = element("Image", &holder, {0, 0}, {570, 10});
    auto& panel = element("Panel", &holder, {0, 0}, {300, 10}).addComponent<ScalePanel>();
    // Named before waking, so the image gets 570 / 4.75 = 120 and the panel's own height stays at
    // 10.
    panel.RectTransform = &image;
    holder.setActive(true);
    EXPECT_FLOAT_EQ(image.rectTransform().height(), 120);
    EXPECT_FLOAT_EQ(panel.node().rectTransform().height(), 10);

    // Later changes of the width are not followed.
    image.rectTransform().setSizeDelta({950, 120});
    // If the width were still followed, 950 would give a height of 200 after these frames.
    step.frames(2);
    EXPECT_FLOAT_EQ(image.rectTransform().height(), 120);
}

}  // namespace
