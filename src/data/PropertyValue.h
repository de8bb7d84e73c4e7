#pragma once
#include <cstdint>
#include <string>
#include <variant>

#include "data/DateTime.h"

// One property's value when a row is read or written by property name: no value
// (std::monostate) or one of the scalar kinds a row holds. An enumeration travels as its int.
using PropertyValue = std::variant<std::monostate, std::string, int32_t, int64_t, float, double, bool, DateTime>;

namespace PropertyValues {

// The text a value stands for in a statement or a key list: decimal numbers (15 significant
// digits for double, 7 for float), "True"/"False", "yyyy-MM-dd HH:mm:ss"; "" for no value.
std::string text(const PropertyValue& value);

// The sorting order of row comparers: no value before any value, texts alphabetically without
// regard to letter case, numbers, bools and date-times by their natural order. A strict weak
// order, so it is safe for std::sort.
int compare(const PropertyValue& a, const PropertyValue& b);

}  // namespace PropertyValues
