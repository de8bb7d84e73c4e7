#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "host/UiTool.h"
#include "host/VeskTrigger.h"
#include "host/VeskViewApi.h"
#include "platform/ui/Text.h"
#include "widgets/MessageView.h"

using namespace platform;
using platform::ui::EventData;
using VarnuEnum::ActionEventType;

namespace {

struct MessageViewTest : widget_testing::WidgetFixture {
    Node* root = nullptr;
    int behindTaps = 0;

    void SetUp() override {
        root = &element("Root", nullptr, {0, 0}, {1000, 2000});
        Node& behind = box("Behind", root, {0, 0}, {1000, 2000});
        VeskTrigger::BindEvent(&behind, ActionEventType::OnClick, [this](Node*, EventData&) { ++behindTaps; });
    }
    Node* toastNode() const { return root->findChild("MessageView"); }
    MessageView& toast() const { return *toastNode()->getComponent<MessageView>(); }
    bool showing() const { return toastNode() && toastNode()->activeInHierarchy(); }

    // Fixed ticks from the end of the relayout until the toast hides; -1 when it is still up
    // after 200.
    int lifeInTicks() {
        while (toast()._isRelayout) step.frames(1);
        const int64_t start = engine.time().fixedTicks();
        for (int i = 0; i < 400 && showing(); ++i) step.frames(1);
        return showing() ? -1 : static_cast<int>(engine.time().fixedTicks() - start);
    }
};

TEST_F(MessageViewTest, TheLifeIsCountedInFixedTicks) {
    struct Case {
        std::string message;
        bool autoTime;
        int showTime;
        int ticks;
    };
    const std::vector<Case> cases = {
        {"Saved", true, 80, 20},
        {std::string(10, 'a'), true, 80, 20},
        {std::string(19, 'a'), true, 80, 20},
        {std::string(25, 'a'), true, 80, 30},
        {std::string(69, 'a'), true, 80, 70},
        {std::string(100, 'a'), true, 80, 80},
        {"Saved", false, 80, 80},
        {std::string(100, 'a'), false, 80, 80},
        {"Saved", false, 20, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.message.size()) + (c.autoTime ? " auto" : " fixed"));
        VeskViewApi::MessageView(c.message, root, c.autoTime, c.showTime);
        EXPECT_TRUE(showing());
        EXPECT_EQ(lifeInTicks(), c.ticks);
    }
}

TEST_F(MessageViewTest, TheAutomaticLengthCountsUtf16Units) {
    EXPECT_EQ(MessageView::AutoShowTime(""), 20);
    EXPECT_EQ(MessageView::AutoShowTime("\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"
                                        "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"),
              30);  // 20 two-byte characters are 20 units
    // Ten characters beyond the basic plane are 20 units.
    std::string wide;
    for (int i = 0; i < 10; ++i) wide += "\U0001F69A";
    EXPECT_EQ(MessageView::AutoShowTime(wide), 30);
}

TEST_F(MessageViewTest, ASecondNoticeReplacesTheFirstAndStartsItsLifeAgain) {
    VeskViewApi::MessageView("First notice", root, false, 80);
    step.frames(10);
    VeskViewApi::MessageView("Second notice", root, false, 30);
    EXPECT_TRUE(toast()._isRelayout);
    EXPECT_EQ(toast().MessageText->text(), "Second notice");
    EXPECT_EQ(lifeInTicks(), 30);
    int toasts = 0;
    for (Node* n : root->children()) toasts += n->name() == "MessageView";
    EXPECT_EQ(toasts, 1);
}

TEST_F(MessageViewTest, AToastUnderAnotherParentClosesTheOneShownBefore) {
    // The host's overlay and a scene each have a toast; shown together they overlap.
    Node& overlay = element("Overlay", nullptr, {0, 0}, {1000, 2000});
    VeskViewApi::MessageView("Please check the network", &overlay, true, 80);
    step.frames(2);
    VeskViewApi::MessageView("Save success", root, true, 80);
    EXPECT_FALSE(overlay.findChild("MessageView")->activeSelf());
    EXPECT_TRUE(showing());
    // The same parent again keeps its one toast; the other parent's stays closed.
    VeskViewApi::MessageView("Saved again", root, true, 80);
    EXPECT_TRUE(showing());
    EXPECT_FALSE(overlay.findChild("MessageView")->activeSelf());
    // The overlay's newer toast closes the scene's in turn; once the overlay is gone (a scene
    // change), the next toast is shown as usual.
    VeskViewApi::MessageView("Back online", &overlay, true, 80);
    EXPECT_FALSE(showing());
    overlay.destroyNow();
    VeskViewApi::MessageView("After", root, true, 80);
    EXPECT_TRUE(showing());
    EXPECT_EQ(toast().MessageText->text(), "After");
}

TEST_F(MessageViewTest, AnEmptyMessageClosesTheToastAtOnce) {
    VeskViewApi::MessageView("Showing", root, true, 80);
    step.frames(2);
    VeskViewApi::MessageView("", root, true, 80);
    EXPECT_FALSE(showing());
    EXPECT_EQ(toast()._showtime, 0);
}

TEST_F(MessageViewTest, TheBoxIsSizedToItsTextAndCentred) {
    VeskViewApi::MessageView("Saved", root, true, 80);
    while (toast()._isRelayout) step.frames(1);
    const auto& text = *toast().MessageText;
    auto boxRect = toastNode()->findChild("Box")->rectTransform().screenRect();
    EXPECT_NEAR(boxRect.width, text.preferredWidth() + 20, 0.5);
    EXPECT_NEAR(boxRect.center().x, 500, 0.5);
    EXPECT_NEAR(boxRect.center().y, 1000, 0.5);
    const float oneLine = boxRect.height;

    // Wider than the parent less 40: the box spans it less 10 a side and the text wraps.
    VeskViewApi::MessageView(std::string(300, 'w'), root, true, 80);
    while (toast()._isRelayout) step.frames(1);
    boxRect = toastNode()->findChild("Box")->rectTransform().screenRect();
    EXPECT_NEAR(boxRect.x, 10, 0.5);
    EXPECT_NEAR(boxRect.width, 980, 0.5);
    EXPECT_GT(boxRect.height, oneLine * 2);
    EXPECT_NEAR(boxRect.center().y, 1000, 0.5);
}

TEST_F(MessageViewTest, ATapHidesTheToastAndGoesNoFurther) {
    VeskViewApi::MessageView("Tap me", root, false, 80);
    while (toast()._isRelayout) step.frames(1);
    ui.tap(*toastNode()->findChild("Box"));
    EXPECT_FALSE(showing());
    EXPECT_EQ(behindTaps, 0);
    // Outside the box the toast lets taps through to the view below.
    VeskViewApi::MessageView("Tap beside me", root, false, 80);
    while (toast()._isRelayout) step.frames(1);
    ui.tapAt({500, 100});
    step.frames(2);
    EXPECT_EQ(behindTaps, 1);
    EXPECT_TRUE(showing());
}

TEST_F(MessageViewTest, HidingTheToastDuringItsRelayoutStopsIt) {
    VeskViewApi::MessageView("Going", root, false, 80);
    step.frames(1);
    toast().CloseMessage();
    step.frames(10);
    EXPECT_FALSE(showing());
    EXPECT_TRUE(toast()._isRelayout);  // the relayout never finished
    VeskViewApi::MessageView("Back", root, false, 5);
    EXPECT_EQ(lifeInTicks(), 5);
}

// The second toast, which nothing opens, on a box built here as the toast's template has it.
struct MessageView1Test : MessageViewTest {
    Node* toastRoot = nullptr;
    MessageView1* toast1 = nullptr;

    void SetUp() override {
        MessageViewTest::SetUp();
        toastRoot = &platform::createNode("Toast", root);
        toastRoot->setActive(false);
        toastRoot->rectTransform().setAnchors({0, 0}, {1, 1});
        Node& boxNode = platform::createNode("Box", toastRoot);
        auto& b = boxNode.rectTransform();
        b.setAnchors({0, 1}, {1, 1});
        b.setPivot({0.5f, 1});
        b.setOffsetMin({10, -120});
        b.setOffsetMax({-10, 0});
        boxNode.addComponent<platform::ui::Image>();
        Node& textNode = platform::createNode("Text", &boxNode);
        textNode.rectTransform().setAnchors({0, 0}, {1, 1});
        textNode.rectTransform().setOffsetMin({5, 5});
        textNode.rectTransform().setOffsetMax({-5, -5});
        auto& text = textNode.addComponent<platform::ui::Text>();
        text.setFontSize(36);
        text.setRaycastTarget(false);
        toast1 = &toastRoot->addComponent<MessageView1>();
        toast1->RootRectTransform = &boxNode;
        toast1->TextRectTransform = &textNode;
        toast1->MessageText = &text;
        toastRoot->setActive(true);
        toastRoot->setActive(false);
    }
    bool shown() const { return toastRoot->activeInHierarchy(); }
};

TEST_F(MessageView1Test, TheSecondToastPlacesItsBoxItsOwnWayAndLivesAsTheFirst) {
    EXPECT_EQ(toastRoot->name(), "MessageView");
    Node& boxNode = *toast1->RootRectTransform;
    toast1->BindMessage("Saved", true, 80);
    EXPECT_TRUE(shown());
    // The provisional step: the box 20 above the top edge, 10 to the right; the text left as it was.
    const Vec2 before = boxNode.rectTransform().offsetMin();
    for (int i = 0; i < 10 && boxNode.rectTransform().offsetMin() == before; ++i) step.frames(1);
    EXPECT_EQ(boxNode.rectTransform().offsetMin(), (Vec2{10, -20}));
    EXPECT_EQ(boxNode.rectTransform().offsetMax(), (Vec2{10, -20}));
    EXPECT_EQ(toast1->TextRectTransform->rectTransform().offsetMin(), (Vec2{5, 5}));
    // Sized to the text with 20 more width against the provisional box (the parent's width), so
    // 20 wider than the text, and centred.
    while (toast1->_isRelayout) step.frames(1);
    const auto rect = boxNode.rectTransform().screenRect();
    EXPECT_NEAR(rect.width, toast1->MessageText->preferredWidth() + 20, 0.5);
    EXPECT_NEAR(rect.center().x, 500, 0.5);
    EXPECT_NEAR(rect.center().y, 1000, 0.5);
    // The same life: 20 ticks for a short text.
    const int64_t start = engine.time().fixedTicks();
    while (shown() && engine.time().fixedTicks() - start < 200) step.frames(1);
    EXPECT_EQ(engine.time().fixedTicks() - start, 20);

    // A tap hides it; CloseMessage too.
    toast1->BindMessage(std::string(100, 'a'), false, 80);
    while (toast1->_isRelayout) step.frames(1);
    ui.tap(boxNode);
    EXPECT_FALSE(shown());
    toast1->BindMessage("Again", false, 80);
    toast1->CloseMessage();
    EXPECT_FALSE(shown());
    EXPECT_EQ(toast1->_showtime, 0);
}

}  // namespace
