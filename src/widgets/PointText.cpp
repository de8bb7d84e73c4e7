/*
 * Splits the work over a frame: update spots a text that this component did not set, and
 * lateUpdate measures and cuts until it fits. The label is both input and output, so shown_ is
 * what tells a cut made here from a text given by others.
 */
#include "widgets/PointText.h"

#include "platform/ui/RectTransform.h"
#include "platform/ui/Utf.h"

namespace {
// The text without its last n characters (whole characters, never part of one).
std::string cutEnd(const std::string& s, std::size_t n) {
    std::u32string chars = platform::ui::decodeUtf8(s);
    chars.resize(chars.size() > n ? chars.size() - n : 0);
    return platform::ui::encodeUtf8(chars);
}
}  // namespace

void PointText::awake() {
    if (!text) {
        text = getComponent<platform::ui::Text>();
        if (!TextRectTransform) TextRectTransform = &node();
    }
    if (!text) return;
    if (!TextRectTransform) TextRectTransform = &text->node();
    _oldText = text->text();
    source_ = *_oldText;
}

bool PointText::fits() const {
    const auto& rect = TextRectTransform->rectTransform();
    return text->preferredWidth() <= rect.width() && text->preferredHeight() <= rect.height();
}

void PointText::takeUp(const std::string& label) {
    _oldText = label;
    source_ = label;
    shown_.reset();
    shouldRelayout = true;
}

void PointText::update() {
    if (!text || !_oldText) return;
    const std::string& label = text->text();
    // After a cut, _oldText lacks the dots and would differ from the label each frame, so the
    // comparison then uses shown_.
    if (shown_ ? label != *shown_ : label != *_oldText) takeUp(label);
    if (shouldRelayout && fits()) shouldRelayout = false;
}

void PointText::lateUpdate() {
    if (!text || !_oldText || !shouldRelayout) return;
    while (!fits()) {
        // If nothing fits, "abcdefgh" goes to "abcde...", "ab..." and then "...". The break ends
        // the loop even if the dots are too wide.
        if (platform::ui::decodeUtf8(*_oldText).size() <= 3) {
            _oldText = "";
            shown_ = Dots;
            text->setText(Dots);
            break;
        }
        _oldText = cutEnd(*_oldText, 3);
        shown_ = *_oldText + Dots;
        text->setText(*shown_);
    }
    shouldRelayout = false;
}
