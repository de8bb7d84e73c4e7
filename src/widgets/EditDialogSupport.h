#pragma once
#include <optional>
#include <string>

#include "platform/Component.h"
#include "platform/Node.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Text.h"

// What the single-line and date-time entry dialogs share: the format tip under the field, the
// pattern check, and the toast they raise on the current scene.
namespace EditDialogSupport {

// The tip's normal (200/255 grey) and error (red) colours.
inline constexpr platform::ui::Color kNormalTipColor{200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 1};
inline constexpr platform::ui::Color kErrorTipColor{1, 0, 0, 1};

// After the current frame the tips' content size fitter, a frame later the panel's fitter and
// vertical layout are recomputed; the waits run on the host (the dialog itself without one).
void RefreshLayout(platform::Component* dialog, platform::ui::Text* tips, platform::Node* panel);

// Whether the text holds a match of the pattern anywhere (a search, not a whole-text match).
// A pattern that is not a valid regular expression is logged and checks nothing.
bool ContainsMatch(const std::string& text, const std::string& pattern);

// A toast on the current scene (self-closing, 80 ticks); with no scene up (a dialog on a bare
// canvas) it shows over the dialog's parent.
void Toast(platform::Component* dialog, const std::string& message);

}  // namespace EditDialogSupport
