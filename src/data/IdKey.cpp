/*
 * Turns id texts into keys that hold a number where the text parses as one and the exact text
 * otherwise.
 */
#include "data/IdKey.h"

#include <exception>

#include "data/StringUtil.h"
#include "data/ValueText.h"

std::optional<int64_t> WholeNumberOf(std::string_view text) {
    try {
        return ValueText::parseInt64(StringUtil::Trimmed(text));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

IdKey IdKey::of(const std::string& id) {
    IdKey key;
    key.number = WholeNumberOf(id);
    if (!key.number) key.text = id;
    return key;
}

// Numbers sort before texts, giving 9, 10, "abc".
bool IdKey::operator<(const IdKey& other) const {
    if (number.has_value() != other.number.has_value()) return number.has_value();
    return number ? *number < *other.number : text < other.text;
}
