/*
 * Turns property values into text and puts them in order. text() picks the form by the kind the
 * variant holds. compare() settles missing values first, then numbers of whatever kind, then
 * values of different kinds, and last two values of the same kind.
 */
#include "data/PropertyValue.h"

#include "data/ValueText.h"

namespace PropertyValues {

std::string text(const PropertyValue& value) {
    struct Visitor {
        std::string operator()(std::monostate) const { return ""; }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(int32_t v) const { return std::to_string(v); }
        std::string operator()(int64_t v) const { return std::to_string(v); }
        std::string operator()(float v) const { return ValueText::formatFloat(v); }
        std::string operator()(double v) const { return ValueText::formatDouble(v); }
        std::string operator()(bool v) const { return v ? "True" : "False"; }
        std::string operator()(const DateTime& v) const { return v.format("yyyy-MM-dd HH:mm:ss"); }
    };
    return std::visit(Visitor{}, value);
}

namespace {

// Only A to Z are folded. Bytes are compared unsigned, so those above 127 sort after ASCII whether
// or not char is signed. When one text begins the other, the shorter comes first: "Ab" against
// "abc" gives -1.
int compareText(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

template <class X>
int order(const X& a, const X& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

bool isNumber(const PropertyValue& v) {
    return std::holds_alternative<int32_t>(v) || std::holds_alternative<int64_t>(v) ||
           std::holds_alternative<float>(v) || std::holds_alternative<double>(v);
}

bool isWhole(const PropertyValue& v) { return std::holds_alternative<int32_t>(v) || std::holds_alternative<int64_t>(v); }

// Callers check isWhole() first; for another kind std::get throws std::bad_variant_access.
int64_t wholeOf(const PropertyValue& v) {
    return std::holds_alternative<int32_t>(v) ? std::get<int32_t>(v) : std::get<int64_t>(v);
}

double numberOf(const PropertyValue& v) {
    if (isWhole(v)) return static_cast<double>(wholeOf(v));
    return std::holds_alternative<float>(v) ? std::get<float>(v) : std::get<double>(v);
}

}  // namespace

int compare(const PropertyValue& a, const PropertyValue& b) {
    const bool noA = std::holds_alternative<std::monostate>(a), noB = std::holds_alternative<std::monostate>(b);
    if (noA || noB) return noA == noB ? 0 : (noA ? -1 : 1);
    if (isNumber(a) && isNumber(b)) {
        // Whole numbers are compared as int64_t because double is exact only up to 2^53:
        // 9007199254740993 and 9007199254740992 would come out equal.
        if (isWhole(a) && isWhole(b)) return order(wholeOf(a), wholeOf(b));
        return order(numberOf(a), numberOf(b));
    }
    // Different kinds sort by their place in the variant, so a text (1) comes before a number (2
    // to 5) and a bool (6) before a date-time (7). Reordering the alternatives would change the
    // sorting. Below this line both values are of the same kind.
    if (a.index() != b.index()) return order(a.index(), b.index());
    if (const auto* s = std::get_if<std::string>(&a)) return compareText(*s, std::get<std::string>(b));
    if (const auto* t = std::get_if<bool>(&a)) return order(*t, std::get<bool>(b));
    return order(std::get<DateTime>(a), std::get<DateTime>(b));
}

}  // namespace PropertyValues
