// The label that shortens its text with "..." until it fits. Without a renderer every character
// is half the font size wide: at size 20, ten characters are 100 units.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetTestSupport.h"
#include "platform/ui/Text.h"
#include "widgets/PointText.h"

using namespace platform;

namespace {

struct PointTextTest : widget_testing::WidgetFixture {
    Node* labelNode = nullptr;
    ui::Text* label = nullptr;
    PointText* fit = nullptr;

    // The initial text is set before PointText is added, so the component finds it there when it
    // wakes. The frame at the end lets it take that text in before a test changes it.
    void make(float width, const std::string& initial = "") {
        labelNode = &element("Name", nullptr, {0, 0}, {width, 30});
        label = &labelNode->addComponent<ui::Text>();
        label->setFontSize(20);
        label->setHorizontalOverflow(ui::HorizontalOverflow::Overflow);
        label->setText(initial);
        fit = &labelNode->addComponent<PointText>();
        step.frames(1);
    }
    // Setting the text does not shorten it yet; that happens in the frame that follows, so the
    // label is read back only after it.
    std::string show(const std::string& text) {
        label->setText(text);
        step.frames(1);
        return label->text();
    }
};

TEST_F(PointTextTest, ANewTextIsCutThreeCharactersAtATimeUntilItFits) {
    struct Case {
        const char* what;
        float width;
        const char* text;
        const char* expected;
    };
    // At ten units a character, width 80 holds eight. Ten letters do not fit; cutting three leaves
    // seven and the dots, 100 units; cutting three more leaves "ABCD...", 70 units. In the second
    // case 13 letters become ten and the dots, still 130 units, then seven and the dots, exactly
    // 100, which counts as fitting.
    const std::vector<Case> cases = {
        {"too narrow for seven letters and the dots, wide enough for four", 80, "ABCDEFGHIJ", "ABCD..."},
        {"the first cut is as long as the text: two cuts", 100, "ABCDEFGHIJKLM", "ABCDEFG..."},
        {"a text that fits stays whole", 100, "ABCDEFGHIJ", "ABCDEFGHIJ"},
        {"characters, not bytes, are cut", 60, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9..."},
        {"narrower than the dots: the dots alone", 20, "ABCDEFGHIJ", "..."},
        {"three characters that do not fit: the dots alone", 20, "ABC", "..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        make(c.width);
        EXPECT_EQ(show(c.text), c.expected);
        EXPECT_EQ(fit->sourceText(), c.text);
        // The request to fit must be used up by the single frame in show(), or the label would be
        // worked on again in later frames.
        EXPECT_FALSE(fit->shouldRelayout);
        // Nothing more happens in later frames.
        step.frames(2);
        EXPECT_EQ(label->text(), c.expected);
        // make() builds a new label for the next case, so the old one is removed first.
        labelNode->destroyNow();
    }
}

TEST_F(PointTextTest, EveryLaterTextIsFittedFromItselfNotFromAnEarlierCut) {
    make(80);
    ASSERT_EQ(show("ABCDEFGHIJ"), "ABCD...");
    // Twelve letters go to nine, six and then three: "KLM..." takes 60 of the 80 units, while six
    // letters and the dots would take 90.
    EXPECT_EQ(show("KLMNOPQRSTUV"), "KLM...");
    EXPECT_EQ(show("Hi"), "Hi");
    // The first text again is a new text too.
    EXPECT_EQ(show("ABCDEFGHIJ"), "ABCD...");
    EXPECT_EQ(fit->sourceText(), "ABCDEFGHIJ");
}

TEST_F(PointTextTest, TheTextTheLabelHasOnWakingIsLeftAsItIs) {
    make(80, "ABCDEFGHIJ");
    step.frames(2);
    // Ten letters need 100 units and the label has 80, yet nothing is cut: the waking text is
    // stored as _oldText and so does not count as a change.
    EXPECT_EQ(label->text(), "ABCDEFGHIJ");
    EXPECT_EQ(fit->_oldText, "ABCDEFGHIJ");
}

TEST_F(PointTextTest, FitsTheRectangleTheTemplateNames) {
    Node& holder = element("Holder", nullptr, {0, 0}, {10, 10});
    // While the holder is inactive the component does not wake, which leaves time to set its two
    // fields.
    holder.setActive(false);
    Node& box = element("Box", &holder, {0, 0}, {80, 30});
    Node& n = element("Label", &box, {0, 0}, {1000, 30});
    auto& t = n.addComponent<ui::Text>();
    t.setFontSize(20);
    t.setHorizontalOverflow(ui::HorizontalOverflow::Overflow);
    auto& p = box.addComponent<PointText>();
    p.text = &t;
    // The label itself is 1000 wide and would hold the whole text. Only measuring against the box,
    // 80 wide, leads to the cut expected below.
    p.TextRectTransform = &box;
    holder.setActive(true);
    step.frames(1);
    t.setText("ABCDEFGHIJ");
    step.frames(1);
    EXPECT_EQ(t.text(), "ABCD...");
}

}  // namespace
