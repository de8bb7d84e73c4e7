#pragma once
#include <optional>
#include <string>

#include "platform/Component.h"
#include "platform/Node.h"
#include "platform/ui/Text.h"

// Shortens a label's text with "..." until it fits its rectangle: whenever the label is given a
// new text, three characters at a time are cut from its end, at the end of that frame. The
// full text is kept, so a text set later (or the same full text set again) is fitted from
// itself, never from a cut of the text before. When three characters or fewer are left the
// label shows "..." alone and the cutting stops, whether it fits or not. A text the label has
// when the component wakes is left as it is. Main thread only.
class PointText : public platform::Component {
public:
    // The rectangle to fit in; the label's own when the template sets none.
    platform::Node* TextRectTransform = nullptr;
    // The label; the own one when the template sets none.
    platform::ui::Text* text = nullptr;
    // The text last taken up or last cut, without the dots; null before the label is known.
    std::optional<std::string> _oldText;
    bool shouldRelayout = false;

    static constexpr const char* Dots = "...";

    // The full text the label was last given (what the shortening started from).
    const std::string& sourceText() const { return source_; }

protected:
    void awake() override;
    void update() override;
    void lateUpdate() override;

private:
    bool fits() const;
    void takeUp(const std::string& label);

    std::string source_;
    // The text this component last put on the label; a label showing anything else was given
    // a new text.
    std::optional<std::string> shown_;
};
