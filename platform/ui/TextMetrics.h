#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Geometry.h"

namespace platform::ui {

// A stretch of text with one look, after the rich-text tags were read.
struct TextRun {
    std::u32string text;
    std::optional<Color> color;  // none: the label's own colour
    float size = 0;              // 0: the label's own font size
    bool bold = false;
    bool italic = false;
};

// Reads the rich-text tags <color=red>, <color='red'>, <color="red">, <color=#rrggbb>,
// <color=#rrggbbaa>, <size=30>, <b>, <i> and their closing tags. A tag that is not one of these,
// or a closing tag that does not close the innermost open one, is ordinary text; a tag still
// open at the end applies to the end.
std::vector<TextRun> parseRichText(std::string_view text);
// The text as shown: with the recognised tags taken out.
std::string stripRichText(std::string_view text);
// A colour by name (red, green, blue, black, white, yellow, cyan, magenta, grey, gray, orange,
// purple, brown, lime, navy, olive, silver, teal, maroon, aqua, fuchsia, lightblue, darkblue),
// #rrggbb or #rrggbbaa.
std::optional<Color> parseColor(std::string_view text);

// Glyph measures behind every text size: headless, a fixed metric; while a renderer lives, its
// fonts (platform/render), so what is laid out is measured with the faces it is drawn with.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual float advance(char32_t c, float fontSize, FontStyle style, const std::string& font) const = 0;
    virtual float lineHeight(float fontSize, const std::string& font) const = 0;
};

// The headless metric: every character advances half the font size, except East Asian wide
// characters (a full font size) and carriage returns, zero-width and combining marks
// (nothing); a line is 1.2 font sizes high. Style and font do not matter.
class FixedTextMeasurer : public TextMeasurer {
public:
    float advance(char32_t c, float fontSize, FontStyle style, const std::string& font) const override;
    float lineHeight(float fontSize, const std::string& font) const override;
};

// Null puts the fixed metric back.
void setTextMeasurer(std::shared_ptr<const TextMeasurer> measurer);
const TextMeasurer& textMeasurer();
std::shared_ptr<const TextMeasurer> sharedTextMeasurer();
// Changes with every setTextMeasurer. A size kept from an earlier number was measured with
// another metric; an address would not tell (a new measurer may reuse a freed one's).
std::uint64_t textMeasurerGeneration();

struct TextExtent {
    float width = 0;
    float height = 0;
    int lines = 0;
};

struct TextStyle {
    float size = 14;
    FontStyle style = FontStyle::Normal;
    std::string font;
    float lineSpacing = 1;
};

// The face a run is drawn with: its own size or the label's, its emphasis added to the label's.
float runFontSize(const TextRun& run, const TextStyle& style);
FontStyle runFontStyle(const TextRun& run, const TextStyle& style);

// One character as measured for line breaking: its advance and the height of a line it is on
// (line spacing already applied), and the run it belongs to.
struct MeasuredGlyph {
    char32_t c = 0;
    float advance = 0;
    float lineHeight = 0;
    std::size_t run = 0;
};

// A laid-out line: glyphs [start, end) are shown, trailing spaces and the break itself left out.
struct TextLine {
    std::size_t start = 0;
    std::size_t end = 0;
    float width = 0;
    float height = 0;
};

// The breaking behind measureText, shared with the renderer so drawn text breaks exactly where
// the layout measured it. A line with no glyph is emptyLineHeight high.
std::vector<TextLine> breakLines(std::span<const MeasuredGlyph> glyphs, float wrapWidth, float emptyLineHeight);

// Runs laid out in lines, in layout units: what the layout's sizes come from and what the
// renderer draws, so both see the same lines.
struct TextLayout {
    std::vector<TextRun> runs;
    std::vector<MeasuredGlyph> glyphs;
    std::vector<TextLine> lines;
    TextExtent extent;
};

// The runs laid out in lines: broken at "\n", and, when wrapWidth > 0, at the last space before
// a line would grow wider than wrapWidth (a word longer than a line is broken between
// characters). Spaces at the end of a line do not count to its width. A line is as high as its
// largest character's line height times the line spacing. An empty text has no line and no
// size.
//
// pixelScale is how many screen pixels a layout unit is drawn as. Glyphs are measured at the
// pixel size they are drawn at and given back in layout units: a hinted face's advances do not
// scale linearly, so a line measured at the unscaled size can come out wider on the screen and
// break where the layout did not.
TextLayout layoutText(const std::vector<TextRun>& runs, const TextStyle& style, float wrapWidth, float pixelScale = 1);
TextExtent measureText(const std::vector<TextRun>& runs, const TextStyle& style, float wrapWidth, float pixelScale = 1);

}  // namespace platform::ui
