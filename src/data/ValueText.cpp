/*
 * Converts numbers and booleans to and from text independently of the locale, which to_chars and
 * from_chars ignore. The parsers trim blanks, require the whole remaining text to match and throw
 * std::runtime_error on failure. parseInt32 builds on parseInt64, the floating-point parsers share
 * one template, and the formatters share one routine with different precisions.
 */
#include "data/ValueText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <system_error>

namespace ValueText {
namespace {

// parseInt32 compares what() with this text to tell malformed input from overflow, so parseInt64
// must throw exactly it for format failures.
const char* const kFormatError = "Input string was not in a correct format.";

std::string_view trim(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

std::string formatGeneral(double value, int precision) {
    if (value == 0) return "0";  // also -0
    if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
    char buffer[64];
    // The precision counts significant digits and trailing zeros are dropped: with 15, 0.1 + 0.2
    // gives "0.3", and 1e20 gives "1E+20" after the loop below.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
    std::string text(buffer, end);
    for (char& c : text)
        if (c == 'e') c = 'E';
    return text;
}

template <class F>
F parseFloating(std::string_view text) {
    std::string_view s = trim(text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    F value{};
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    // An out-of-range number still moves ptr past its text, so "1e999" passes here and gets the
    // range message, while "1e999x" is malformed. Empty text needs its own test because ptr then
    // equals the end.
    if (s.empty() || ptr != s.data() + s.size()) throw std::runtime_error(kFormatError);
    if (ec == std::errc::result_out_of_range) throw std::runtime_error("Value was either too large or too small.");
    return value;
}

}  // namespace

std::string formatDouble(double value) { return formatGeneral(value, 15); }
// Widening 0.1f gives about 0.10000000149; seven digits bring it back to "0.1".
std::string formatFloat(float value) { return formatGeneral(static_cast<double>(value), 7); }

int64_t parseInt64(std::string_view text) {
    std::string_view s = trim(text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+') throw std::runtime_error(kFormatError);
    int64_t value = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value, 10);
    if (ec == std::errc::result_out_of_range) throw std::runtime_error("Value was either too large or too small for an Int64.");
    if (ec != std::errc() || ptr != s.data() + s.size()) throw std::runtime_error(kFormatError);
    return value;
}

int32_t parseInt32(std::string_view text) {
    int64_t value;
    try {
        value = parseInt64(text);
    } catch (const std::runtime_error& e) {
        // Overflow of 64 bits, as with "99999999999999999999", is reworded for Int32; "3000000000"
        // parses and fails the range check below instead.
        if (std::string_view(e.what()) == kFormatError) throw;
        throw std::runtime_error("Value was either too large or too small for an Int32.");
    }
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        throw std::runtime_error("Value was either too large or too small for an Int32.");
    return static_cast<int32_t>(value);
}

double parseDouble(std::string_view text) { return parseFloating<double>(text); }
float parseFloat(std::string_view text) { return parseFloating<float>(text); }

bool parseBool(std::string_view text) {
    std::string_view s = trim(text);
    if (equalsIgnoreCase(s, "true")) return true;
    if (equalsIgnoreCase(s, "false")) return false;
    throw std::runtime_error("String was not recognized as a valid Boolean.");
}

// Folds only A to Z; other bytes, such as those of UTF-8 letters, must match exactly.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace ValueText
