// Labels: rich-text runs, the measured layout cached by wrap width and pixel scale, and the sizes
// a label asks of a layout.
#include "platform/ui/Text.h"

#include <cmath>
#include <limits>

#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Utf.h"

namespace platform::ui {

Text::Text() { setColor({0.2f, 0.2f, 0.2f, 1}); }

std::vector<TextRun> Text::runs() const {
    if (richText_) return parseRichText(text_);
    TextRun r;
    r.text = decodeUtf8(text_);
    return {r};
}

const TextLayout& Text::measure(float wrapWidth) const {
    // Wrapped and unwrapped measures have a slot each, so asking for the preferred width and then
    // the height in the same frame does not make them evict each other.
    Cached& c = cache_[wrapWidth > 0 ? 1 : 0];
    const TextStyle s = style();
    const std::uint64_t m = textMeasurerGeneration();
    const float scale = pixelScale();
    if (c.valid && c.text == text_ && c.rich == richText_ && c.wrap == wrapWidth && c.pixelScale == scale &&
        c.measurer == m && c.style.size == s.size && c.style.style == s.style && c.style.font == s.font &&
        c.style.lineSpacing == s.lineSpacing)
        return c.layout;
    std::vector<TextRun> r = runs();
    // An empty label is laid out from no runs at all rather than from one empty run.
    if (r.size() == 1 && r[0].text.empty()) r.clear();
    c = {text_, s, richText_, wrapWidth, scale, m, layoutText(r, s, wrapWidth, scale), true};
    return c.layout;
}

float Text::wrapWidth() const {
    // Zero means no wrapping to measure(), so a rectangle of zero width is raised to a tiny
    // positive one and still wraps.
    return hOverflow_ == HorizontalOverflow::Wrap ? std::max(rectTransform().width(), 1e-3f) : 0.f;
}

float Text::pixelScale() const {
    const Canvas* canvas = node().getComponentInParent<Canvas>();
    const float s = canvas ? canvas->scaleFactor() : 1.f;
    // A zero, negative, infinite or NaN scale falls back to 1, so the layout never gets an
    // unusable one.
    return s > 0 && std::isfinite(s) ? s : 1.f;
}

float Text::preferredWidth() const { return measure(0).extent.width; }

float Text::preferredHeight() const { return measure(wrapWidth()).extent.height; }

// Shares its cached result with preferredHeight(), so drawing after layout measures nothing again
// while the inputs stay the same.
const TextLayout& Text::layout() const { return measure(wrapWidth()); }

Component& Text::cloneOnto(Node& target) const {
    // The cache is not copied; the clone starts with invalid slots and measures on first use.
    auto& c = target.addComponent<Text>();
    c.copyGraphic(*this);
    c.text_ = text_;
    c.fontSize_ = fontSize_;
    c.font_ = font_;
    c.fontStyle_ = fontStyle_;
    c.richText_ = richText_;
    c.alignment_ = alignment_;
    c.hOverflow_ = hOverflow_;
    c.vOverflow_ = vOverflow_;
    c.lineSpacing_ = lineSpacing_;
    return c;
}

}  // namespace platform::ui
