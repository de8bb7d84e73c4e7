/*
 * Converts between numbers and text and rounds to a number of decimals. Rounding works on strings
 * of decimal digits, with carries done by hand, so no floating-point arithmetic disturbs a
 * half-way case. GetDoubleStr rounds the exact binary value, whereas GetDouble first reduces it to
 * 15 significant digits: 1.005 at two decimals gives "1.00" from the former and 1.01 from the
 * latter when rounding away from zero.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "data/StringUtil.h"
#include "data/StringUtil+Internal.h"

namespace StringUtil {

using namespace internal;

namespace {

// std::from_chars takes no leading "+", so it is removed here, and "+-5" is refused because the
// rest would parse as -5. The whole text must be consumed ("12px" fails), and infinities and NaN
// count as no number.
std::optional<double> parseDouble(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Same sign handling as parseDouble; a value outside the range of int gives nullopt too.
std::optional<int> parseInt(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// Fixed-point with `length` decimals, a value exactly half-way rounded away from zero.
std::string fixedText(double value, int length) {
    // Handled first, because the digit work below relies on a decimal point being present.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    length = std::clamp(length, 0, 340);
    // 25 further digits are enough to tell a value that lies exactly half-way from its
    // neighbours: no double lies closer to such a midpoint than that without being on it.
    const int extra = 25;
    // Room for the up to 309 integer digits of a double, the point and the decimals.
    std::string buf(320 + length + extra + 8, '\0');
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value), std::chars_format::fixed,
                                   length + extra);
    std::string digits(buf.data(), res.ptr);
    const size_t point = digits.find('.');
    std::string intPart = digits.substr(0, point);
    std::string frac = digits.substr(point + 1);
    // The first dropped digit alone decides, since a half goes up whatever follows it.
    const bool up = frac[static_cast<size_t>(length)] >= '5';
    frac.resize(static_cast<size_t>(length));
    std::string all = intPart + frac;
    if (up) {
        // Carries through trailing nines: 9.96 at one decimal has the digits "99", which become
        // "00" and then "100". The integer digits are counted after this, so the result is "10.0".
        size_t i = all.size();
        while (i > 0) {
            --i;
            if (all[i] == '9') {
                all[i] = '0';
            } else {
                ++all[i];
                break;
            }
            if (i == 0) all.insert(all.begin(), '1');
        }
    }
    const size_t intDigits = all.size() - static_cast<size_t>(length);
    // The sign is kept even when the digits round to zero: -0.001 at two decimals gives "-0.00".
    std::string out = std::signbit(value) ? "-" : "";
    out += all.substr(0, intDigits);
    if (length > 0) out += "." + all.substr(intDigits);
    return out;
}

}  // namespace

namespace detail {

// Without a precision, std::to_chars writes the shortest text that reads back as the same double,
// in exponent form where that is shorter.
std::string doubleText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

}  // namespace detail

std::string GetDoubleStr(std::optional<double> value, int length) { return fixedText(value.value_or(0.0), length); }

// Text that is no number gives a plain "0" whatever the length, while a missing value in the
// overload above is formatted like zero ("0.00" at two decimals).
std::string GetDoubleStr(const std::string& text, int length) {
    if (auto value = parseDouble(text)) return fixedText(*value, length);
    return "0";
}

// Missing and empty texts have separate fallbacks; any other text that is not a whole int, blanks
// included, throws.
int TryParseInt(const std::optional<std::string>& data, int nullValue, int defaultValue) {
    if (!data) return nullValue;
    if (data->empty()) return defaultValue;
    if (auto value = parseInt(*data)) return *value;
    throw std::invalid_argument("not an integer: " + *data);
}

namespace {

// A non-negative decimal number as its digits and the count of them after the point.
struct Decimal {
    // The number is digits divided by 10 to the power of scale: "12345" with scale 2 is 123.45.
    std::string digits;
    int scale = 0;
};

// Rounds the magnitude to `length` decimals; the sign stays with the caller, which is enough
// for both rules because they are symmetric around zero.
Decimal roundDecimal(Decimal d, int length, MidpointRounding mode) {
    // Nothing to drop; the result then keeps its smaller scale and is not padded to length.
    if (d.scale <= length) return d;
    // Needs at least scale - length digits, or the subtraction wraps around; GetDouble pads its
    // digits to guarantee this.
    const size_t keep = d.digits.size() - static_cast<size_t>(d.scale - length);
    const std::string dropped = d.digits.substr(keep);
    std::string kept = d.digits.substr(0, keep);
    if (kept.empty()) kept = "0";
    // Only an exact half depends on the mode: to no decimals, 2.5 becomes 3 away from zero but 2
    // otherwise, and 3.5 becomes 4 either way. 2.51 is past the half and goes up in both.
    bool up = false;
    if (dropped[0] > '5') {
        up = true;
    } else if (dropped[0] == '5') {
        const bool exactHalf = dropped.find_first_not_of('0', 1) == std::string::npos;
        if (!exactHalf || mode == MidpointRounding::AwayFromZero) up = true;
        else up = (kept.back() - '0') % 2 == 1;
    }
    if (up) {
        size_t i = kept.size();
        while (true) {
            if (i == 0) {
                kept.insert(kept.begin(), '1');
                break;
            }
            --i;
            if (kept[i] == '9') {
                kept[i] = '0';
            } else {
                ++kept[i];
                break;
            }
        }
    }
    return Decimal{kept, length};
}

}  // namespace

double GetDouble(std::optional<double> value, int length, MidpointRounding mode) {
    // Checked before the value, so a bad length throws even when the value is missing.
    if (length < 0 || length > 28) throw std::out_of_range("decimals must lie between 0 and 28");
    constexpr double kDecimalMax = 79228162514264337593543950335.0;
    // A missing, non-finite or too large value gives 0 rather than an error.
    if (!value || !std::isfinite(*value) || std::fabs(*value) >= kDecimalMax) return 0.0;
    // The value as a decimal number keeps 15 significant digits, as a decimal type would.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(*value), std::chars_format::scientific, 14);
    const std::string sci(buf, res.ptr);
    const size_t e = sci.find('e');
    const int exponent = std::stoi(sci.substr(e + 1));
    std::string mantissa = sci.substr(0, 1) + sci.substr(2, e - 2);  // 15 digits
    Decimal d;
    // All 15 digits lie before the point, so zeros fill up the integer and no decimals remain to
    // round.
    if (exponent >= 14) {
        d.digits = mantissa + std::string(static_cast<size_t>(exponent - 14), '0');
        d.scale = 0;
    } else {
        d.scale = 14 - exponent;
        d.digits = mantissa;
        // Leading zeros keep at least one digit before the point: 0.05 has exponent -2 and scale
        // 16, so its 15 digits are padded to 17.
        if (static_cast<int>(d.digits.size()) < d.scale + 1)
            d.digits.insert(0, static_cast<size_t>(d.scale + 1 - static_cast<int>(d.digits.size())), '0');
    }
    const Decimal r = roundDecimal(d, length, mode);
    std::string text = r.digits;
    if (r.scale > 0) text.insert(text.size() - static_cast<size_t>(r.scale), ".");
    double result = 0;
    std::from_chars(text.data(), text.data() + text.size(), result);
    // Avoids a negative zero when a small negative value rounds away.
    if (result == 0.0) return 0.0;
    return std::signbit(*value) ? -result : result;
}

}  // namespace StringUtil
