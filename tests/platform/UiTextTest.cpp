/*
 * Follows text from markup to measured size: tags become styled runs, UTF-8 is decoded and
 * counted, and preferred sizes add up advances and line heights. The first three tests call free
 * functions and need no engine; the other two use the fixture because a Text lives on a node. The
 * installed measurer is state shared beyond one Text, so the test that replaces it also puts the
 * fixed metric back.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/Utf.h"

using namespace platform;
using namespace platform::ui;

namespace {
using UiTextTest = testing_support::UiFixture;
}

TEST(UiRichTextTest, TheRecognisedTagsAreTakenOutAndAnythingElseStaysText) {
    // A tag whose value cannot be read opens nothing, so its closing tag has nothing to close and
    // stays in the text as well.
    const std::pair<const char*, const char*> cases[] = {
        {"<color='red'>Error</color>", "Error"},
        {"<color=red>x</color>", "x"},
        {"<color=\"green\">g</color>", "g"},
        {"<color=#00ff00>ok</color>", "ok"},
        {"<size=30>Troubleshoot</size>", "Troubleshoot"},
        {"<color='red'><size=35>Network not available</size></color>", "Network not available"},
        {"View Notes <color='red'>(3)</color>", "View Notes (3)"},
        {"<b>Heading</b> text <i>it</i>", "Heading text it"},
        {"<b>left open", "left open"},
        {"a < b > c", "a < b > c"},
        {"<color=bogus>x</color>", "<color=bogus>x</color>"},
        {"<size=abc>x</size>", "<size=abc>x</size>"},
        {"<b><i>x</b></i>", "x</b>"},  // only the innermost open tag can close
        {"<u>x</u>", "<u>x</u>"},
    };
    for (const auto& [in, shown] : cases) EXPECT_EQ(stripRichText(in), shown) << in;
}

TEST(UiRichTextTest, RunsCarryColourSizeAndEmphasis) {
    const auto runs = parseRichText("<color='red'><size=35>Net</size></color><b>ok</b><color=#ff000080>!</color>");
    // Nested tags around the same text make one run, and tags that touch leave no empty run
    // between them.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].text, U"Net");
    EXPECT_EQ(runs[0].color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(runs[0].size, 35);
    EXPECT_EQ(runs[1].text, U"ok");
    EXPECT_TRUE(runs[1].bold);
    // The colour ended with its tag; a run outside any colour tag carries no value rather than a
    // default.
    EXPECT_FALSE(runs[1].color.has_value());
    ASSERT_TRUE(runs[2].color.has_value());
    EXPECT_NEAR(runs[2].color->a, 128 / 255.f, 1e-6);

    // The named green is half bright, 128 of 255, as in the web's colour names.
    EXPECT_EQ(parseColor("green"), (Color{0, 128 / 255.f, 0, 1}));
    EXPECT_EQ(parseColor("#0000FF"), (Color{0, 0, 1, 1}));
    EXPECT_FALSE(parseColor("#12345").has_value());
    EXPECT_FALSE(parseColor("Red").has_value()) << "names are lower case";
}

TEST(UiRichTextTest, LengthsCountUtf16CodeUnits) {
    // An accented letter is two bytes but one unit; a character beyond U+FFFF is four bytes and a
    // surrogate pair, hence two units.
    const std::pair<const char*, std::size_t> cases[] = {
        {"", 0}, {"abc", 3}, {"\xC3\xA9", 1}, {"\xE6\x97\xA5\xE6\x9C\xAC", 2}, {"\xF0\x9F\x98\x80", 2}, {"a\xF0\x9F\x98\x80z", 4},
    };
    for (const auto& [text, units] : cases) EXPECT_EQ(utf16Length(text), units) << text;
    EXPECT_EQ(utf16ToUtf8(utf8ToUtf16("a\xF0\x9F\x98\x80z")), "a\xF0\x9F\x98\x80z");
    // The literal is split because a hex escape would otherwise take the b as one more digit.
    EXPECT_EQ(decodeUtf8("a\xFF" "b"), (std::u32string{U'a', 0xFFFD, U'b'})) << "a stray byte reads as a replacement";
}

// Fixed metric at font size 20: 10 units a character, 24 a line.
TEST_F(UiTextTest, PreferredSizesFollowTheFixedMetric) {
    struct Case {
        const char* text;
        float rectWidth;
        HorizontalOverflow overflow;
        bool rich;
        float width, height;
    };
    // The width is that of the unwrapped line, the height that after wrapping: "abcdefgh" in 35
    // fits three characters a line, so three lines make 72 while the width stays 80. The two CJK
    // characters count 20 each, twice a Latin one. With a size tag, the larger run sets the line:
    // 2 x 20 + 2 x 10 wide and 48 high.
    const Case cases[] = {
        {"abcd", 1000, HorizontalOverflow::Wrap, true, 40, 24},
        {"", 1000, HorizontalOverflow::Wrap, true, 0, 0},
        {"ab\ncdef", 1000, HorizontalOverflow::Wrap, true, 40, 48},
        {"ab\r\ncd", 1000, HorizontalOverflow::Wrap, true, 20, 48},
        {"ab\n", 1000, HorizontalOverflow::Wrap, true, 20, 48},
        {"<size=40>ab</size>cd", 1000, HorizontalOverflow::Wrap, true, 60, 48},
        {"\xE6\x97\xA5\xE6\x9C\xAC", 1000, HorizontalOverflow::Wrap, true, 40, 24},
        {"aaa bbb", 45, HorizontalOverflow::Wrap, true, 70, 48},
        {"aaa bbb", 45, HorizontalOverflow::Overflow, true, 70, 24},
        {"abcdefgh", 35, HorizontalOverflow::Wrap, true, 80, 72},
        {"<b>ab</b>", 1000, HorizontalOverflow::Wrap, false, 90, 24},
    };
    Node& n = element("Label", nullptr, {0, 0}, {100, 100});
    auto& t = n.addComponent<Text>();
    t.setFontSize(20);
    for (const auto& c : cases) {
        // Each case sets all four inputs, so nothing carries over on the shared label.
        n.rectTransform().setSizeDelta({c.rectWidth, 100});
        t.setText(c.text);
        t.setHorizontalOverflow(c.overflow);
        t.setRichText(c.rich);
        EXPECT_FLOAT_EQ(t.preferredWidth(), c.width) << c.text << " in " << c.rectWidth;
        EXPECT_FLOAT_EQ(t.preferredHeight(), c.height) << c.text << " in " << c.rectWidth;
    }
    t.setRichText(false);
    t.setText("<b>x</b>");
    EXPECT_EQ(t.plainText(), "<b>x</b>") << "without rich text the tags are the text";
}

TEST_F(UiTextTest, AnInstalledMeasurerReplacesTheFixedMetric) {
    struct OnePerCharacter : TextMeasurer {
        float advance(char32_t, float, FontStyle, const std::string&) const override { return 1; }
        float lineHeight(float, const std::string&) const override { return 10; }
    };
    Node& n = element("Label", nullptr, {0, 0}, {100, 100});
    auto& t = n.addComponent<Text>();
    t.setText("abc");
    setTextMeasurer(std::make_shared<OnePerCharacter>());
    EXPECT_FLOAT_EQ(t.preferredWidth(), 3);
    EXPECT_FLOAT_EQ(t.preferredHeight(), 10);
    // The text itself has not changed since it measured 3, so a size kept from before would show
    // here. Leaving the measurer installed would also change the sizes later tests see.
    setTextMeasurer(nullptr);
    EXPECT_FLOAT_EQ(t.preferredWidth(), 21) << "back to half of font size 14 a character";
}
