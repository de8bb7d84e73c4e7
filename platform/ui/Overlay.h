#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Geometry.h"

namespace platform::ui {

class UiSystem;

// The look of an overlay label, button or text field.
struct OverlayStyle {
    RectOffset border;  // room between the rectangle and its text
    int fontSize = 0;   // 0: the overlay's default of 14
    FontStyle fontStyle = FontStyle::Normal;
    bool richText = false;
    TextAnchor alignment = TextAnchor::UpperLeft;
    Color textColor{0, 0, 0, 1};
    bool wordWrap = false;
    bool operator==(const OverlayStyle&) const = default;
};

// One thing drawn by the overlay in a frame. Rectangles are in screen pixels with the origin at
// the top-left corner, y down.
struct OverlayCommand {
    enum class Kind { Label, Button, TextField };
    Kind kind = Kind::Label;
    Rect rect;
    std::string text;
    OverlayStyle style;
    Color background;  // the background tint when it was drawn
    bool enabled = true;
    bool pressed = false;  // a button that reported a press this frame
    // The text as shown: without rich-text tags when the style reads them.
    std::string shownText() const;
};

// Immediate-mode drawing: components call these from immediatePass() each frame, in screen
// rectangles with a top-left origin. Nothing is kept between frames but the background tint,
// the enabled switch and which text field has the keyboard. Headless, the overlay records what
// was drawn (commands(), the last pass) and a test presses a button by a point or its
// rectangle; with a window, pointer releases press the same way. Outside the immediate pass
// the calls draw nothing and report nothing.
class Overlay {
public:
    explicit Overlay(UiSystem& ui) : ui_(ui) {}

    void label(Rect rect, std::string_view text, const OverlayStyle& style = {});
    // True in the frame a press lands on it (the first enabled button under the press takes it).
    bool button(Rect rect, std::string_view text, const OverlayStyle& style = {});
    // The text, with what was typed into the field this frame.
    std::string textField(Rect rect, std::string_view text, const OverlayStyle& style = {});

    Color backgroundColor() const { return background_; }
    void setBackgroundColor(Color c) { background_ = c; }
    // Disabled buttons and fields are drawn but take no presses or typing.
    bool enabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }

    const std::vector<OverlayCommand>& commands() const { return commands_; }

    // For the next immediate pass: a press at a top-left point (or the centre of a rectangle);
    // text that replaces the text of the field drawn with that rectangle.
    void pressAt(Vec2 topLeftPoint) { presses_.push_back(topLeftPoint); }
    void press(Rect rect) { pressAt(rect.center()); }
    void typeInto(Rect rect, std::string text) { typed_.emplace_back(rect, std::move(text)); }

    // Frame hooks: a pointer release from the input phase (bottom-left screen point), the
    // start of the drawing, the end of the immediate pass.
    void pointerReleased(Vec2 screenPoint);
    void beginFrame() { commands_.clear(); }
    void endPass();

private:
    bool drawing() const;
    bool takePress(const Rect& rect);

    UiSystem& ui_;
    std::vector<OverlayCommand> commands_;
    std::vector<Vec2> presses_;
    std::vector<std::pair<Rect, std::string>> typed_;
    std::optional<Rect> focusedField_;
    Color background_{1, 1, 1, 1};
    bool enabled_ = true;
};

}  // namespace platform::ui
