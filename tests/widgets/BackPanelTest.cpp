// The back image behind a title and an icon, sized to the icon's aspect at the title's height.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "WidgetTestSupport.h"
#include "platform/ui/Texture.h"
#include "widgets/BackPanel.h"

using namespace platform;

namespace {

struct BackPanelTest : widget_testing::WidgetFixture {};

TEST_F(BackPanelTest, TheBackImageFollowsTheIconsAspectAndTheTitlesHeight) {
    struct Case {
        const char* what;
        bool sprite;
        float w, h;
        bool fitIconHeight;
        // This is sizeDelta, which is relative to the anchors: while the image is stretched, -40
        // means 40 narrower than the panel and 0 means as wide as it. It equals right minus left,
        // as in -20 - 20 = -40.
        Vec2 expectedSize;
        float expectedLeft, expectedRight;
    };
    // The back image starts stretched across its parent, 20 in from each side, 40 high; the title
    // is 50 high, the factor 1.2.
    const std::vector<Case> cases = {
        {"an icon twice as wide as high", true, 200, 100, false, {120, 60}, -60, 60},
        {"no sprite: left alone", false, 0, 0, false, {-40, 40}, 20, -20},
        {"no sprite with the fit: across the parent at the title's height", false, 0, 0, true, {0, 60}, 0, 0},
        {"a width without a height: left alone", true, 100, 0, false, {-40, 40}, 20, -20},
        {"a width without a height, with the fit: left alone", true, 100, 0, true, {-40, 40}, 20, -20},
    };
    // For the 200 x 100 icon the height is 50 * 1.2 = 60 and the width 60 * 200 / 100 = 120,
    // centred, hence -60 and 60. An icon of height 0 has no aspect to divide by, so the image
    // keeps its start values even with the fit on.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Node& panel = element("Panel", nullptr, {0, 0}, {1000, 200});
        Node& back = element("Back", &panel, {0, 0}, {0, 40});
        back.rectTransform().setAnchors({0, 0.5f}, {1, 0.5f});
        back.rectTransform().setPivot({0.5f, 0.5f});
        back.rectTransform().setAnchoredPosition({0, 0});
        back.rectTransform().setSizeDelta({-40, 40});
        Node& title = element("Title", &panel, {0, 0}, {300, 50});
        auto& icon = *box("Icon", &panel, {0, 0}, {10, 10}).getComponent<ui::Image>();
        if (c.sprite) {
            auto s = std::make_shared<ui::Sprite>();
            s->rect = {0, 0, c.w, c.h};
            icon.setSprite(s);
        }
        // The fields are filled in after the component is added but before the frame is stepped,
        // and the new size is expected after that single frame.
        auto& bp = panel.addComponent<BackPanel>();
        bp.Icon = &icon;
        bp.BackImageRectTransform = &back;
        bp.BacTitleRectTransform = &title;
        bp.FitIconHeight = c.fitIconHeight;
        step.frames(1);
        EXPECT_FLOAT_EQ(back.rectTransform().sizeDelta().x, c.expectedSize.x);
        EXPECT_FLOAT_EQ(back.rectTransform().sizeDelta().y, c.expectedSize.y);
        EXPECT_FLOAT_EQ(back.rectTransform().offsetMin().x, c.expectedLeft);
        EXPECT_FLOAT_EQ(back.rectTransform().offsetMax().x, c.expectedRight);
        // Each case builds its own panel, so a size left by one case cannot reach the next.
        panel.destroyNow();
    }
}

}  // namespace
