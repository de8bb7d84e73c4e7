// The button that shows a mask while it cannot be pressed.
#include <gtest/gtest.h>

#include <vector>

#include "WidgetTestSupport.h"
#include "widgets/VeskButton.h"

using namespace platform;

namespace {

// The mask is a child with the button's own size at its lower-left corner, so it covers the button
// exactly.
struct VeskButtonTest : widget_testing::WidgetFixture {
    Node* node = nullptr;
    Node* mask = nullptr;
    VeskButton* button = nullptr;

    void SetUp() override {
        node = &box("SaveBtn", nullptr, {100, 100}, {300, 100});
        mask = &box("Mask", node, {0, 0}, {300, 100});
        button = &node->addComponent<VeskButton>();
        button->setTargetGraphic(node->getComponent<ui::Image>());
        button->Mask = mask;
        step.frames(1);
    }
};

// Both flags are set anew for each row and a frame runs before the check, as the mask follows the
// button's state by the next frame. The final row repeats the first to show that the mask also
// goes away again after having been shown.
TEST_F(VeskButtonTest, TheMaskShowsExactlyWhileTheButtonIsNotBothInteractableAndEnabled) {
    struct Case {
        bool interactable;
        bool enabled;
        bool masked;
    };
    const std::vector<Case> cases = {
        {true, true, false},
        {false, true, true},
        {true, false, true},
        {false, false, true},
        {true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "interactable " << c.interactable << ", enabled " << c.enabled);
        button->setInteractable(c.interactable);
        button->setEnabled(c.enabled);
        step.frames(1);
        EXPECT_EQ(mask->activeSelf(), c.masked);
    }
}

// The same point is tapped in both states, so the click count of 0 and then 1 depends on
// interactable alone.
TEST_F(VeskButtonTest, AMaskedButtonIsNotPressedAndOneWithoutAMaskChangesNothing) {
    int clicks = 0;
    button->onClick().connect([&] { ++clicks; });
    button->setInteractable(false);
    step.frames(1);
    EXPECT_TRUE(mask->activeSelf());
    ui.tapAt(centre(*node));
    EXPECT_EQ(clicks, 0);
    button->setInteractable(true);
    step.frames(1);
    EXPECT_FALSE(mask->activeSelf());
    ui.tap(*node);
    EXPECT_EQ(clicks, 1);

    Node& other = box("OtherBtn", nullptr, {500, 100}, {300, 100});
    // An unrelated element that must stay active: a button whose Mask is null has nothing to
    // switch, and two frames give it time to go wrong.
    Node& loose = box("Loose", nullptr, {500, 500}, {10, 10});
    auto& plain = other.addComponent<VeskButton>();
    plain.setInteractable(false);
    step.frames(2);
    EXPECT_TRUE(loose.activeSelf());
    EXPECT_EQ(plain.Mask, nullptr);
}

}  // namespace
