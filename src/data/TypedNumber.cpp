/*
 * Turns typed text into a double by trimming it, unifying the decimal sign and screening every
 * character before conversion, so the caller gets either a finite number or nothing.
 */
#include "data/TypedNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "data/StringUtil.h"

std::optional<double> ParseTypedNumber(std::string_view text) {
    const std::string_view trimmed = StringUtil::Trimmed(text);
    if (trimmed.empty()) return 0.0;
    std::string plain(trimmed);
    std::replace(plain.begin(), plain.end(), ',', '.');
    bool digit = false, point = false;
    // Starts after a leading minus. "-" or "." passes the loop but is refused for having no digit;
    // "1,234.5" fails at its second point.
    for (std::size_t i = plain.front() == '-' ? 1 : 0; i < plain.size(); ++i) {
        if (plain[i] >= '0' && plain[i] <= '9') digit = true;
        else if (plain[i] == '.' && !point) point = true;
        else return std::nullopt;
    }
    if (!digit) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value, std::chars_format::fixed);
    if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}
