#pragma once
#include <optional>
#include <string>

#include "platform/ui/InputField.h"

// Small helpers of the date-time entry dialogs for the texts of their fields.
namespace EditFieldText {

// The field's text; "" for no field.
inline std::string Of(const platform::ui::InputField* field) { return field ? field->text() : std::string(); }

// Writes the text as it is, past the field's keystroke validator (whose rules are for typing:
// "00" can be a padded value though no one can type it), notifying the field's listeners.
inline void Set(platform::ui::InputField* field, const std::string& text) {
    if (!field) return;
    auto validator = field->validator();
    field->setValidator(nullptr);
    field->setText(text);
    field->setValidator(std::move(validator));
}

// The text as a whole number when it is one to nine digits, else none.
inline std::optional<int> Number(const std::string& text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// A number shorter than width written with leading zeros to width digits; any other text as
// it is.
inline std::string Pad(const std::string& text, int width) {
    if (static_cast<int>(text.size()) >= width) return text;
    const auto n = Number(text);
    if (!n) return text;
    std::string digits = std::to_string(*n);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return digits;
}

}  // namespace EditFieldText
