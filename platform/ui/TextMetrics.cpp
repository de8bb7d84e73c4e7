// Rich-text tags, the installed text measurer, and line breaking and layout of measured glyphs.
#include "platform/ui/TextMetrics.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/MainThread.h"
#include "platform/ui/Utf.h"

namespace platform::ui {
namespace {

// Turns tagged text into runs of one look each, measures their characters with the installed
// measurer and breaks them into lines. parseRichText keeps a stack of the open tags and folds it
// into a look for each character it emits. layoutText measures those characters one by one and
// hands the glyphs to breakLines, which sees only advances and heights and knows nothing of tags
// or fonts. The measurer and its generation count are shared by the whole process, and
// setTextMeasurer changes both together, so results kept from before it are stale.
struct Open {
    enum Kind { Bold, Italic, Colour, Size } kind;
    Color color;
    float size = 0;
};

// One character above 0x7F empties the whole result. parseRichText takes an empty body as "not a
// tag", so a body with such a character stays visible text.
std::string ascii(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) {
        if (c > 0x7F) return {};
        out.push_back(static_cast<char>(c));
    }
    return out;
}

// The quotes must be a matching pair: 'red" comes back unchanged and then fails as a colour. The
// size check keeps a lone quote from counting as both ends.
std::string_view unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '\'' || v.front() == '"') && v.back() == v.front()) return v.substr(1, v.size() - 2);
    return v;
}

// Reads one tag body (between < and >); false when it is not a tag we know.
bool readTag(const std::string& body, std::vector<Open>& stack) {
    // Only the top of the stack can be closed. In "<b><i>x</b>" the </b> meets Italic on top, so
    // it is refused, the stack stays as it was and the characters of </b> are shown.
    auto closes = [&](Open::Kind k) {
        if (stack.empty() || stack.back().kind != k) return false;
        stack.pop_back();
        return true;
    };
    if (body == "b") return stack.push_back({Open::Bold, {}, 0}), true;
    if (body == "i") return stack.push_back({Open::Italic, {}, 0}), true;
    if (body == "/b") return closes(Open::Bold);
    if (body == "/i") return closes(Open::Italic);
    if (body == "/color") return closes(Open::Colour);
    if (body == "/size") return closes(Open::Size);
    if (body.rfind("color=", 0) == 0) {
        auto c = parseColor(unquote(std::string_view(body).substr(6)));
        if (!c) return false;
        stack.push_back({Open::Colour, *c, 0});
        return true;
    }
    if (body.rfind("size=", 0) == 0) {
        const std::string_view v = unquote(std::string_view(body).substr(5));
        float n = 0;
        auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
        // The number has to use up the whole value, so "30px" is refused. Writing the test as !(n
        // > 0) turns away NaN along with zero and negative sizes; zero in a run means "the label's
        // own size" and must not come from a tag.
        if (ec != std::errc() || end != v.data() + v.size() || !(n > 0)) return false;
        stack.push_back({Open::Size, {}, n});
        return true;
    }
    return false;
}

// Walks from the outermost tag to the innermost, so an inner colour or size replaces an outer one
// while bold and italic add up. With <size=20><b><size=30> open, the look is bold at 30.
TextRun styleOf(const std::vector<Open>& stack) {
    TextRun r;
    for (const Open& o : stack) {
        switch (o.kind) {
            case Open::Bold: r.bold = true; break;
            case Open::Italic: r.italic = true; break;
            case Open::Colour: r.color = o.color; break;
            case Open::Size: r.size = o.size; break;
        }
    }
    return r;
}

// Compares the look alone and leaves the text out, since parseRichText uses it to decide whether a
// character may join the last run.
bool sameLook(const TextRun& a, const TextRun& b) {
    return a.color == b.color && a.size == b.size && a.bold == b.bold && a.italic == b.italic;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

bool isZeroWidth(char32_t c) {
    return c == '\r' || (c >= 0x0300 && c <= 0x036F) || c == 0x200B || c == 0x200C || c == 0x200D || c == 0xFEFF;
}

// A static inside a function is built at first use, so a measurer is there even for calls made
// during static initialisation. The slot holds no null: setTextMeasurer swaps a null for the fixed
// metric before storing it.
std::shared_ptr<const TextMeasurer>& measurerSlot() {
    static std::shared_ptr<const TextMeasurer> m = std::make_shared<FixedTextMeasurer>();
    return m;
}

std::uint64_t& generationSlot() {
    static std::uint64_t g = 0;
    return g;
}

}  // namespace

std::optional<Color> parseColor(std::string_view t) {
    if (!t.empty() && t.front() == '#') {
        const std::string_view hex = t.substr(1);
        // Both accepted lengths are even, which the loop below relies on when it reads hex[i + 1].
        if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
        // Alpha starts at 1 and is overwritten only by an eight-digit colour. "#ff8000" fills
        // three channels with 1, 128 / 255 (about 0.5) and 0, and stays opaque.
        float ch[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i < hex.size(); i += 2) {
            const int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            ch[i / 2] = (hi * 16 + lo) / 255.f;
        }
        return Color{ch[0], ch[1], ch[2], ch[3]};
    }
    struct Named {
        const char* name;
        unsigned rgb;
    };
    static constexpr Named names[] = {
        {"red", 0xFF0000},     {"green", 0x008000},  {"blue", 0x0000FF},      {"black", 0x000000},
        {"white", 0xFFFFFF},   {"yellow", 0xFFFF00}, {"cyan", 0x00FFFF},      {"aqua", 0x00FFFF},
        {"magenta", 0xFF00FF}, {"fuchsia", 0xFF00FF}, {"grey", 0x808080},     {"gray", 0x808080},
        {"orange", 0xFFA500},  {"purple", 0x800080}, {"brown", 0xA52A2A},     {"lime", 0x00FF00},
        {"navy", 0x000080},    {"olive", 0x808000},  {"silver", 0xC0C0C0},    {"teal", 0x008080},
        {"maroon", 0x800000},  {"lightblue", 0xADD8E6}, {"darkblue", 0x0000A0},
    };
    // Names match exactly, case included, so "Red" finds nothing.
    for (const Named& n : names)
        if (t == n.name)
            return Color{((n.rgb >> 16) & 0xFF) / 255.f, ((n.rgb >> 8) & 0xFF) / 255.f, (n.rgb & 0xFF) / 255.f, 1};
    return std::nullopt;
}

std::vector<TextRun> parseRichText(std::string_view text) {
    const std::u32string s = decodeUtf8(text);
    std::vector<TextRun> runs;
    std::vector<Open> stack;
    // A run starts only when a character arrives with a new look. Tags around nothing therefore
    // leave no empty run, and "a<b></b>b" gives the single run "ab".
    auto emit = [&](char32_t c) {
        TextRun look = styleOf(stack);
        if (runs.empty() || !sameLook(runs.back(), look)) runs.push_back(std::move(look));
        runs.back().text.push_back(c);
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '<') {
            // Stopping at either bracket keeps a stray "<" from swallowing a later tag: in "1 < 2
            // <b>x" the first "<" meets another "<" before any ">", so it is text and the <b> is
            // still read.
            const std::size_t close = s.find_first_of(U"<>", i + 1);
            if (close != std::u32string::npos && s[close] == '>') {
                const std::string body = ascii(std::u32string_view(s).substr(i + 1, close - i - 1));
                if (!body.empty() && readTag(body, stack)) {
                    // Jumps to the ">", and the loop's own step moves past it. A refused tag does
                    // not jump; its "<" is emitted and the rest follows character by character.
                    i = close;
                    continue;
                }
            }
        }
        emit(s[i]);
    }
    return runs;
}

std::string stripRichText(std::string_view text) {
    std::string out;
    for (const TextRun& r : parseRichText(text)) out += encodeUtf8(r.text);
    return out;
}

float FixedTextMeasurer::advance(char32_t c, float fontSize, FontStyle, const std::string&) const {
    // A newline is measured too, because layoutText keeps it among the glyphs for breakLines to
    // find.
    if (isZeroWidth(c) || c == '\n') return 0;
    return isWide(c) ? fontSize : fontSize * 0.5f;
}

float FixedTextMeasurer::lineHeight(float fontSize, const std::string&) const { return fontSize * 1.2f; }

void setTextMeasurer(std::shared_ptr<const TextMeasurer> m) {
    VI_ASSERT_MAIN_THREAD();
    measurerSlot() = m ? std::move(m) : std::make_shared<FixedTextMeasurer>();
    // Counts up even when the same measurer is set again, so anything cached under the old number
    // is measured afresh.
    ++generationSlot();
}

// The reference lasts only while the measurer stays installed or someone else owns it. A caller
// that keeps it across a setTextMeasurer should hold sharedTextMeasurer instead.
const TextMeasurer& textMeasurer() { return *measurerSlot(); }

std::shared_ptr<const TextMeasurer> sharedTextMeasurer() { return measurerSlot(); }

std::uint64_t textMeasurerGeneration() { return generationSlot(); }

float runFontSize(const TextRun& r, const TextStyle& base) { return r.size > 0 ? r.size : base.size; }

// Bold and italic are joined separately, so a tag can add emphasis but not remove it: an <i> run
// in a bold label becomes BoldAndItalic.
FontStyle runFontStyle(const TextRun& r, const TextStyle& base) {
    const bool bold = r.bold || base.style == FontStyle::Bold || base.style == FontStyle::BoldAndItalic;
    const bool italic = r.italic || base.style == FontStyle::Italic || base.style == FontStyle::BoldAndItalic;
    return bold && italic ? FontStyle::BoldAndItalic
           : bold         ? FontStyle::Bold
           : italic       ? FontStyle::Italic
                          : FontStyle::Normal;
}

std::vector<TextLine> breakLines(std::span<const MeasuredGlyph> glyphs, float wrapWidth, float emptyLineHeight) {
    std::vector<TextLine> lines;
    const std::size_t n = glyphs.size();
    if (n == 0) return lines;
    // A zero, negative, infinite or NaN width means no wrapping; only newlines break lines then.
    const bool wrap = wrapWidth > 0 && std::isfinite(wrapWidth);
    // One line per pass: [start, end) shown, `next` where the following line starts.
    std::size_t start = 0;
    do {
        float width = 0;
        std::size_t end = start;
        std::size_t lastBreak = std::string::npos;  // index just after a space
        std::size_t next = n;
        bool broke = false;
        for (std::size_t i = start; i < n; ++i) {
            const MeasuredGlyph& g = glyphs[i];
            if (g.c == '\n') {
                end = i;
                next = i + 1;
                broke = true;
                break;
            }
            // Spaces may hang over the edge, so a break comes only at the next visible character.
            // The small tolerance keeps rounding in the sum from wrapping a text into exactly the
            // width it was measured at. Requiring i > start puts at least one glyph on each line;
            // without it a glyph wider than wrapWidth would be tried for ever.
            if (wrap && g.c != ' ' && width + g.advance > wrapWidth + 1e-3f && i > start) {
                // With advances of 7 and a width of 50, "hello world" reaches 49 at "w" and would
                // reach 56 at "o". The last break is 6, so the first line covers [0, 6), is shown
                // as [0, 5) and is 35 wide, and the next starts at "w". Without a space on the
                // line, the cut falls before the glyph that did not fit.
                if (lastBreak != std::string::npos && lastBreak > start) {
                    end = lastBreak;
                    next = lastBreak;
                } else {
                    end = i;
                    next = i;
                }
                broke = true;
                break;
            }
            width += g.advance;
            if (g.c == ' ') lastBreak = i + 1;
        }
        if (!broke) end = n;
        // The width without trailing spaces, the height from the tallest character.
        std::size_t shownEnd = end;
        while (shownEnd > start && glyphs[shownEnd - 1].c == ' ') --shownEnd;
        float w = 0, h = 0;
        for (std::size_t k = start; k < end; ++k) {
            if (k < shownEnd) w += glyphs[k].advance;
            // Trailing spaces still count for the height, though not for the width, so a large
            // space at the end makes its line taller.
            h = std::max(h, glyphs[k].lineHeight);
        }
        lines.push_back({start, shownEnd, w, h == 0 ? emptyLineHeight : h});
        if (!broke) break;
        start = next;
        // A wrap leaves the spaces it broke at behind.
        if (start < n && glyphs[start - (start > 0 ? 1 : 0)].c != '\n')
            while (start < n && glyphs[start].c == ' ') ++start;
        // A text that ends in a newline goes round once more with start equal to n. That pass
        // finds no glyph and adds an empty line, so "a\n" has two lines.
        if (start >= n && glyphs[n - 1].c != '\n') break;
    } while (true);
    return lines;
}

TextLayout layoutText(const std::vector<TextRun>& runs, const TextStyle& base, float wrapWidth, float pixelScale) {
    // The scale is a divisor below, so zero, negative, infinite and NaN values fall back to 1.
    if (!(pixelScale > 0) || !std::isfinite(pixelScale)) pixelScale = 1;
    const TextMeasurer& m = textMeasurer();
    TextLayout out;
    // The runs are copied into the result because each glyph refers to its run by index, and the
    // two lists have to stay together.
    out.runs = runs;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const TextRun& r = runs[i];
        // At size 14 and scale 1.5 the measurer is asked for 21. The fixed metric answers 10.5 for
        // a narrow character, and dividing by the scale gives 7 layout units again.
        const float size = runFontSize(r, base) * pixelScale;
        const FontStyle style = runFontStyle(r, base);
        const float lh = m.lineHeight(size, base.font) / pixelScale * base.lineSpacing;
        for (char32_t c : r.text) out.glyphs.push_back({c, m.advance(c, size, style, base.font) / pixelScale, lh, i});
    }
    // An empty line (between two breaks) is as high as the label's own size makes it.
    const float emptyLine = m.lineHeight(base.size * pixelScale, base.font) / pixelScale * base.lineSpacing;
    out.lines = breakLines(out.glyphs, wrapWidth, emptyLine);
    for (const TextLine& line : out.lines) {
        out.extent.width = std::max(out.extent.width, line.width);
        out.extent.height += line.height;
        ++out.extent.lines;
    }
    return out;
}

// Costs as much as a full layout, since it builds one and keeps only the extent. A caller that
// needs the lines as well should call layoutText once.
TextExtent measureText(const std::vector<TextRun>& runs, const TextStyle& base, float wrapWidth, float pixelScale) {
    return layoutText(runs, base, wrapWidth, pixelScale).extent;
}

}  // namespace platform::ui
