#pragma once
#include <string>
#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/TextMetrics.h"

namespace platform::ui {

enum class HorizontalOverflow { Wrap, Overflow };
enum class VerticalOverflow { Truncate, Overflow };

// A text label. With rich text on (the default) the tags listed at parseRichText() style the
// text and are not shown; text() is the text as set, plainText() the text as shown.
class Text : public Graphic, public LayoutSource {
public:
    Text();

    const std::string& text() const { return text_; }
    void setText(std::string text) {
        if (text == text_) return;
        text_ = std::move(text);
        layoutChanged();
    }
    std::string plainText() const { return richText_ ? stripRichText(text_) : text_; }
    std::vector<TextRun> runs() const;

    int fontSize() const { return fontSize_; }
    void setFontSize(int size) { fontSize_ = size; layoutChanged(); }
    const std::string& font() const { return font_; }
    void setFont(std::string font) { font_ = std::move(font); layoutChanged(); }
    FontStyle fontStyle() const { return fontStyle_; }
    void setFontStyle(FontStyle s) { fontStyle_ = s; layoutChanged(); }
    bool richText() const { return richText_; }
    void setRichText(bool on) { richText_ = on; layoutChanged(); }
    TextAnchor alignment() const { return alignment_; }
    void setAlignment(TextAnchor a) { alignment_ = a; }
    HorizontalOverflow horizontalOverflow() const { return hOverflow_; }
    void setHorizontalOverflow(HorizontalOverflow o) { hOverflow_ = o; layoutChanged(); }
    VerticalOverflow verticalOverflow() const { return vOverflow_; }
    void setVerticalOverflow(VerticalOverflow o) { vOverflow_ = o; layoutChanged(); }
    float lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(float s) { lineSpacing_ = s; layoutChanged(); }

    // The width of the longest line, unwrapped.
    float preferredWidth() const;
    // The height of all lines, wrapped at the rectangle's width when wrapping is on.
    float preferredHeight() const;

    // Screen pixels per layout unit the glyphs are measured at: the scale factor of the canvas
    // it is on (1 outside a canvas), the size the renderer draws them at.
    float pixelScale() const;
    // The lines as drawn, in layout units: the same measure as preferredHeight() (or
    // preferredWidth() without wrapping), so what is drawn fits the size the layout gave.
    // Valid until the text is measured again.
    const TextLayout& layout() const;

    float minSize(int) const override { return 0; }
    float preferredSize(int axis) const override { return axis == 0 ? preferredWidth() : preferredHeight(); }
    float flexibleSize(int) const override { return -1; }

    Component& cloneOnto(Node& target) const override;
    const LayoutSource* asLayoutSource() const override { return this; }

private:
    const TextLayout& measure(float wrapWidth) const;
    float wrapWidth() const;
    TextStyle style() const { return {static_cast<float>(fontSize_), fontStyle_, font_, lineSpacing_}; }

    std::string text_;
    int fontSize_ = 14;
    std::string font_;
    FontStyle fontStyle_ = FontStyle::Normal;
    bool richText_ = true;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    HorizontalOverflow hOverflow_ = HorizontalOverflow::Wrap;
    VerticalOverflow vOverflow_ = VerticalOverflow::Truncate;
    float lineSpacing_ = 1;

    // The last measure, kept while nothing it depends on changed (layout asks every frame).
    struct Cached {
        std::string text;
        TextStyle style;
        bool rich = true;
        float wrap = -1;
        float pixelScale = 1;
        std::uint64_t measurer = 0;  // textMeasurerGeneration()
        TextLayout layout;
        bool valid = false;
    };
    mutable Cached cache_[2];
};

}  // namespace platform::ui
