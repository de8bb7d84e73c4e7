#pragma once
#include <string>

#include "platform/ui/Text.h"

// What users typed (notes, names, accounts) is shown exactly as typed: a label that shows user
// text has its rich-text reading turned off, so "<color=red>" or "<b>" in a note appear as
// those characters instead of restyling the label. Every screen that shows stored or typed user
// text sets it through here. Main thread only.
namespace UserText {

// Turns the label's rich text off and shows the text; nothing for a null label.
void Show(platform::ui::Text* label, const std::string& text);
// For notes, which drivers and the office write with the label mark-up ("<b>...</b>") to stress
// a part: the text without the tags the labels read, never restyling the label. Nothing for a
// null label.
void ShowWithoutMarkup(platform::ui::Text* label, const std::string& text);

}  // namespace UserText
