#include "data/v_vehicleinfoEx.h"

#include <cmath>
#include <exception>
#include <string_view>

#include "data/ValueText.h"

namespace {

// Where a unit number falls in the ascending order; the declaration order is that order.
enum class UnitNumberKind { Number, Text, Empty };

struct UnitNumberKey {
    UnitNumberKind kind = UnitNumberKind::Empty;
    float number = 0;
    std::string_view text;
};

UnitNumberKey keyOf(const std::optional<std::string>& unitnumber) {
    if (!unitnumber || unitnumber->empty()) return {};
    try {
        // Single precision, as the fleet's unit numbers have always been compared; "nan" and
        // "inf" read as numbers but have no place among them.
        const float number = ValueText::parseFloat(*unitnumber);
        if (std::isfinite(number)) return {UnitNumberKind::Number, number, *unitnumber};
    } catch (const std::exception&) {
    }
    return {UnitNumberKind::Text, 0, *unitnumber};
}

int sign(int value) { return (value > 0) - (value < 0); }

// -1, 0 or 1 inside one kind, ascending.
int compareWithinKind(const UnitNumberKey& a, const UnitNumberKey& b) {
    switch (a.kind) {
        case UnitNumberKind::Number: return (a.number > b.number) - (a.number < b.number);
        case UnitNumberKind::Text: return sign(a.text.compare(b.text));
        case UnitNumberKind::Empty: return 0;
    }
    return 0;
}

int compareAscending(const UnitNumberKey& a, const UnitNumberKey& b) {
    if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;
    return compareWithinKind(a, b);
}

}  // namespace

int v_vehicleinfoEx::CompareAsc(const v_vehicleinfoEx& other) const {
    return compareAscending(keyOf(unitnumber), keyOf(other.unitnumber));
}

int v_vehicleinfoEx::CompareDesc(const v_vehicleinfoEx& other) const {
    const UnitNumberKey a = keyOf(unitnumber);
    const UnitNumberKey b = keyOf(other.unitnumber);
    if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;
    return -compareWithinKind(a, b);
}

int v_vehicleinfoEx::Compare(const v_vehicleinfoEx& x, const v_vehicleinfoEx& y) const {
    return -compareAscending(keyOf(x.unitnumber), keyOf(y.unitnumber));
}
