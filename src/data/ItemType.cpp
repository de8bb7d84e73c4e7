/*
 * Names an item type, given as a number or as a code text that is parsed first; whatever is not
 * recognised falls back to "Minor".
 */
#include "data/ItemType.h"

#include <charconv>
#include <cstdint>

namespace {

std::optional<int> parseInt(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (first < last && blank(*first)) ++first;
    while (last > first && blank(last[-1])) --last;
    // from_chars accepts a minus but no plus, so the plus is skipped here, and "+-1" is refused.
    if (first < last && *first == '+') {
        ++first;
        if (first < last && *first == '-') return std::nullopt;
    }
    int value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    // Requiring end == last rejects trailing characters, as in "2x".
    if (ec != std::errc() || end != last || first == last) return std::nullopt;
    return value;
}

}  // namespace

std::string ItemType::returnString(std::optional<int> type) {
    if (type == MAJOR) return "Major";
    if (type == MAINTENANCE) return "Maintenance";
    return "Minor";
}

std::string ItemType::returnString(const std::optional<std::string>& code) {
    if (!code) return "Minor";
    return returnString(parseInt(*code));
}
