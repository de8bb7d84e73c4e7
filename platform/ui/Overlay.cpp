// The immediate-mode overlay: what components draw during the immediate pass, and the presses
// its buttons claim.
#include "platform/ui/Overlay.h"

#include "platform/Application.h"
#include "platform/Engine.h"
#include "platform/ui/Input.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Utf.h"

namespace platform::ui {

std::string OverlayCommand::shownText() const { return style.richText ? stripRichText(text) : text; }

bool Overlay::drawing() const { return ui_.engine().phase() == FramePhase::ImmediatePass; }

// Input points count y up from the bottom while overlay rectangles count it down from the top, so
// on a 600-pixel-high screen a release at y 150 is stored as 450.
void Overlay::pointerReleased(Vec2 p) { presses_.push_back({p.x, static_cast<float>(screen().height()) - p.y}); }

// Consumes the oldest press inside the rectangle, one per call, so of two overlapping enabled
// buttons the one drawn first gets it.
bool Overlay::takePress(const Rect& rect) {
    for (auto it = presses_.begin(); it != presses_.end(); ++it) {
        if (rect.contains(*it)) {
            presses_.erase(it);
            return true;
        }
    }
    return false;
}

void Overlay::label(Rect rect, std::string_view text, const OverlayStyle& style) {
    if (!drawing()) return;
    commands_.push_back({OverlayCommand::Kind::Label, rect, std::string(text), style, background_, enabled_, false});
}

bool Overlay::button(Rect rect, std::string_view text, const OverlayStyle& style) {
    if (!drawing()) return false;
    // Testing enabled_ first leaves the press in the list, so a disabled button does not swallow
    // it from a control drawn later.
    const bool pressed = enabled_ && takePress(rect);
    commands_.push_back({OverlayCommand::Kind::Button, rect, std::string(text), style, background_, enabled_, pressed});
    return pressed;
}

std::string Overlay::textField(Rect rect, std::string_view text, const OverlayStyle& style) {
    if (!drawing()) return std::string(text);
    std::string result(text);
    if (enabled_) {
        // A field has no identity but its rectangle: drawn elsewhere next frame, it no longer
        // matches and loses the keyboard.
        if (takePress(rect)) focusedField_ = rect;
        // Queued text replaces the caller's text before keystrokes are applied, so those edit the
        // replacement.
        for (auto it = typed_.begin(); it != typed_.end(); ++it) {
            if (it->first == rect) {
                result = it->second;
                typed_.erase(it);
                break;
            }
        }
        if (focusedField_ && *focusedField_ == rect) {
            const std::u32string& typed = ui_.input().unclaimedText();
            for (char32_t c : typed) {
                if (c == '\b') {
                    // Decoding first makes a backspace remove a whole code point rather than one
                    // byte of it.
                    std::u32string all = decodeUtf8(result);
                    if (!all.empty()) all.pop_back();
                    result = encodeUtf8(all);
                } else if (c >= 0x20) {
                    appendUtf8(result, c);
                }
            }
        }
    }
    commands_.push_back({OverlayCommand::Kind::TextField, rect, result, style, background_, enabled_, false});
    // The edit lives only in this return value; a caller that passes its old text next frame loses
    // it.
    return result;
}

void Overlay::endPass() {
    // A press that landed on nothing this frame is gone; so is the keyboard of a field that
    // was not drawn.
    bool fieldDrawn = false;
    // Disabled fields are recorded too, so disabling a focused field keeps its focus.
    for (const auto& c : commands_)
        if (c.kind == OverlayCommand::Kind::TextField && focusedField_ && c.rect == *focusedField_) fieldDrawn = true;
    if (!fieldDrawn) focusedField_.reset();
    presses_.clear();
    typed_.clear();
}

}  // namespace platform::ui
