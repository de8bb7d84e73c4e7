// The app's input field: its colours, set when it wakes, and typing as on any field.
#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "platform/ui/Text.h"
#include "widgets/VeskInputField.h"

using namespace platform;

namespace {

// Adds nothing to the shared fixture; the type gives these tests a suite name of their own.
struct VeskInputFieldTest : widget_testing::WidgetFixture {};

TEST_F(VeskInputFieldTest, ItsColoursAreSetWhenItWakesAndTheGraphicKeepsItsOwn) {
    Node& holder = element("Holder", nullptr, {0, 0}, {1000, 2000});
    // The field wakes only when the holder is activated, so SelectColor, set in between, is
    // already in place when the colours are built from it.
    holder.setActive(false);
    Node& n = box("Odometer", &holder, {100, 100}, {400, 100});
    n.getComponent<ui::Image>()->setColor({0.9f, 0.9f, 0.9f, 1});
    Node& t = element("Text", &n, {0, 0}, {400, 100});
    auto& field = n.addComponent<VeskInputField>();
    field.setTargetGraphic(n.getComponent<ui::Image>());
    field.setTextComponent(&t.addComponent<ui::Text>());
    field.SelectColor = {0, 0, 1, 1};
    holder.setActive(true);

    // Only SelectColor was changed, so the normal colour is still the default transparent orange.
    EXPECT_EQ(field.colors().normal, (ui::Color{1, 0.5f, 0, 0}));
    EXPECT_EQ(field.colors().highlighted, (ui::Color{0, 0, 1, 1}));
    EXPECT_EQ(field.colors().pressed, (ui::Color{0, 0, 1, 1}));
    EXPECT_EQ(field.colors().selected, (ui::Color{0, 0, 1, 1}));
    EXPECT_EQ(field.colors().disabled, ui::ColorBlock{}.disabled);
    // Unlike the dropdown, waking does not tint the graphic: the grey given above must survive.
    EXPECT_EQ(n.getComponent<ui::Image>()->color(), (ui::Color{0.9f, 0.9f, 0.9f, 1}));

    ui.type(n, "123456");
    EXPECT_EQ(field.text(), "123456");
}

}  // namespace
