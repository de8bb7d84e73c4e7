// The label whose element takes its text's height in the same frame the text changes.
#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "platform/ui/Layout.h"
#include "widgets/ContentSizeText.h"

using namespace platform;

namespace {

struct ContentSizeTextTest : widget_testing::WidgetFixture {
    Node* node = nullptr;
    ContentSizeText* text = nullptr;

    void SetUp() override {
        // 100 wide at size 20: ten characters a line, lines 24 high.
        node = &element("Note", nullptr, {0, 0}, {100, 10});
        node->addComponent<ui::ContentSizeFitter>().setVerticalFit(ui::ContentSizeFitter::Fit::PreferredSize);
        text = &node->addComponent<ContentSizeText>();
        text->setFontSize(20);
    }
    float height() const { return node->rectTransform().height(); }
};

TEST_F(ContentSizeTextTest, ANewTextRefitsAtOnceTheSameTextNot) {
    ASSERT_EQ(text->contentSizeFitter, node->getComponent<ui::ContentSizeFitter>());
    text->setText("one two three");
    EXPECT_FLOAT_EQ(height(), 48) << "two lines, without a frame";
    EXPECT_EQ(text->text(), "one two three");

    // Squeezed by hand: the same text again does not fit it back.
    node->rectTransform().setSizeDelta({100, 5});
    text->setText("one two three");
    EXPECT_FLOAT_EQ(height(), 5);

    text->setText("one two three four");
    EXPECT_FLOAT_EQ(height(), 48);
    text->setText("one");
    EXPECT_FLOAT_EQ(height(), 24);
}

}  // namespace
