/*
 * Drives the immediate-mode overlay frame by frame: a component draws controls in its immediate
 * pass, and the tests read the recorded commands or what the controls returned. Input given
 * between frames is answered by the controls drawn in the next one. Overlay rectangles count y
 * from the top of the screen, touches and the mouse from the bottom. The draw functions capture
 * test locals by reference, so no pass may run after the test body has ended.
 */
#include <gtest/gtest.h>

#include <functional>

#include <boost/json.hpp>

#include "UiTestSupport.h"
#include "platform/ui/Input.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/UiDriver.h"

using namespace platform;
using namespace platform::ui;

namespace {

using UiOverlayTest = testing_support::UiFixture;

struct Hud : Component {
    std::function<void()> draw;
    void immediatePass() override {
        // The component exists before draw is set, and calling an empty std::function would throw.
        if (draw) draw();
    }
};

}  // namespace

TEST_F(UiOverlayTest, WhatIsDrawnIsRecordedWithItsStyleAndTheTintOfTheMoment) {
    OverlayStyle style;
    style.border = {10, 10, 10, 10};
    style.fontSize = 30;
    style.fontStyle = FontStyle::BoldAndItalic;
    style.richText = true;
    style.alignment = TextAnchor::MiddleRight;
    const Color tint{0.2f, 0.4f, 0.6f, 1};
    auto& hud = createNode("Hud").addComponent<Hud>();
    hud.draw = [&] {
        // The tint belongs to the overlay and is recorded as each control is drawn, so putting it
        // back affects the button but not the label before it.
        const Color before = overlay().backgroundColor();
        overlay().setBackgroundColor(tint);
        const float h = static_cast<float>(screen().height());
        overlay().label({20, h - 55, 950, 50}, "<size=30>version:1.0</size>", style);
        overlay().setBackgroundColor(before);
        overlay().button({20, h - 110, 200, 50}, "<size=30>Troubleshoot</size>");
    };
    step.frames(1);
    const auto& drawn = overlay().commands();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].kind, OverlayCommand::Kind::Label);
    EXPECT_EQ(drawn[0].rect, (Rect{20, 1945, 950, 50}));
    EXPECT_EQ(drawn[0].style, style);
    EXPECT_EQ(drawn[0].background, tint);
    EXPECT_EQ(drawn[0].shownText(), "version:1.0");
    EXPECT_EQ(drawn[1].background, (Color{1, 1, 1, 1})) << "the tint was put back";
    EXPECT_EQ(drawn[1].shownText(), "<size=30>Troubleshoot</size>") << "a style without rich text shows the tags";

    step.frames(1);
    EXPECT_EQ(overlay().commands().size(), 2u) << "each frame draws anew";
    overlay().label({0, 0, 10, 10}, "between frames");
    EXPECT_FALSE(overlay().button({0, 0, 10, 10}, "between frames"));
    EXPECT_EQ(overlay().commands().size(), 2u) << "outside the immediate pass nothing is drawn";
}

// The point (75, 50) lies in all three buttons. The disabled one is passed over, First takes the
// press and Second, at the same place but drawn later, gets nothing. The second frame shows that
// the press is used up.
TEST_F(UiOverlayTest, APressReachesTheFirstEnabledButtonUnderItOnce) {
    int first = 0, second = 0, disabled = 0;
    auto& hud = createNode("Hud").addComponent<Hud>();
    hud.draw = [&] {
        overlay().setEnabled(false);
        if (overlay().button({0, 0, 100, 100}, "Off")) ++disabled;
        overlay().setEnabled(true);
        if (overlay().button({50, 0, 100, 100}, "First")) ++first;
        if (overlay().button({50, 0, 100, 100}, "Second")) ++second;
    };
    step.frames(1);
    overlay().pressAt({75, 50});
    step.frames(2);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    overlay().pressAt({25, 50});
    step.frames(1);
    EXPECT_EQ(disabled, 0) << "a disabled button takes no press";
    EXPECT_FALSE(overlay().commands()[0].enabled);

    UiDriver driver(step);
    // The driver finds the button by its text and runs the frames itself, so the count has gone up
    // when the call returns.
    driver.pressOverlay("First");
    EXPECT_EQ(first, 2);
    EXPECT_THROW(driver.pressOverlay("Off"), UiDriverError);
    EXPECT_THROW(driver.pressOverlay(std::string_view("Nowhere")), UiDriverError);
}

TEST_F(UiOverlayTest, PointerReleasesPressInTopLeftCoordinates) {
    int pressed = 0;
    auto& hud = createNode("Hud").addComponent<Hud>();
    hud.draw = [&] {
        if (overlay().button({20, 1945, 200, 50}, "Troubleshoot")) ++pressed;
    };
    input().touchDown(0, {100, 30});  // 30 up from the bottom is 1970 down from the top
    step.frames(1);
    EXPECT_EQ(pressed, 0) << "a press counts on release";
    input().touchUp(0);
    step.frames(1);
    EXPECT_EQ(pressed, 1);
    // 500 up from the bottom is 1500 down from the top, outside the button's 1945 to 1995.
    input().pressMouse({100, 500});
    input().releaseMouse({100, 500});
    step.frames(1);
    EXPECT_EQ(pressed, 1);
}

TEST_F(UiOverlayTest, TextFieldsTakeTypedTextAndStylesComeFromTemplates) {
    std::string text = "42";
    auto& hud = createNode("Hud").addComponent<Hud>();
    // The field returns the edited text, and storing it is what carries the edit into the next
    // frame.
    hud.draw = [&] { text = overlay().textField({200, 10, 300, 80}, text); };
    step.frames(1);
    overlay().typeInto({200, 10, 300, 80}, "7");
    step.frames(1);
    EXPECT_EQ(text, "7");
    // 1950 up from the bottom is 50 down from the top, inside the field's 10 to 90.
    input().touchDown(0, {300, 1950});
    input().touchUp(0);
    step.frames(1);
    // Both take effect in the same frame and in order: 7 becomes 712, then Backspace leaves 71.
    input().typeText("12");
    input().tapKey(Key::Backspace);
    step.frames(1);
    EXPECT_EQ(text, "71") << "a tapped field takes the keyboard";

    const boost::json::value json = boost::json::parse(
        R"({"border": 10, "fontSize": 30, "fontStyle": "BoldAndItalic", "richText": true,
            "alignment": "MiddleLeft", "textColor": "#ff0000"})");
    const OverlayStyle s = readOverlayStyle(TemplateValue(json, hud.node()));
    // A single number in the template sets all four sides.
    EXPECT_EQ(s.border, (RectOffset{10, 10, 10, 10}));
    EXPECT_EQ(s.fontSize, 30);
    EXPECT_EQ(s.fontStyle, FontStyle::BoldAndItalic);
    EXPECT_TRUE(s.richText);
    EXPECT_EQ(s.alignment, TextAnchor::MiddleLeft);
    EXPECT_EQ(s.textColor, (Color{1, 0, 0, 1}));
    const boost::json::value bad = boost::json::parse(R"({"font": 3})");
    EXPECT_THROW(readOverlayStyle(TemplateValue(bad, hud.node())), TemplateError);
}
