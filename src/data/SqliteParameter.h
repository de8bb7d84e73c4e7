#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "data/DateTime.h"

// A value as it is bound to a statement: SQL NULL, a whole number, a floating-point number or
// a text.
using SqlValue = std::variant<std::nullptr_t, int64_t, double, std::string>;

// The bound form of a property's value: no value binds NULL, a bool 1 or 0, a date-time the
// text "yyyy-MM-dd HH:mm:ss" with ".fffffff" (trailing zeros dropped) when it has a fraction of
// a second, so every reader's first 19 characters are the plain stamp.
template <class V>
SqlValue toSqlValue(const V& v) {
    if constexpr (std::is_same_v<V, SqlValue>) {
        return v;
    } else if constexpr (std::is_same_v<V, std::nullptr_t> || std::is_same_v<V, std::nullopt_t>) {
        return nullptr;
    } else if constexpr (std::is_same_v<V, bool>) {
        return int64_t{v ? 1 : 0};
    } else if constexpr (std::is_enum_v<V>) {
        return static_cast<int64_t>(v);
    } else if constexpr (std::is_integral_v<V>) {
        return static_cast<int64_t>(v);
    } else if constexpr (std::is_floating_point_v<V>) {
        return static_cast<double>(v);
    } else if constexpr (std::is_same_v<V, DateTime>) {
        return v.format("yyyy-MM-dd HH:mm:ss.FFFFFFF");
    } else if constexpr (std::is_convertible_v<const V&, std::string_view>) {
        return std::string(std::string_view(v));
    } else {
        if (!v.has_value()) return nullptr;
        return toSqlValue(*v);
    }
}

// A named parameter of a statement ("@" and the column or placeholder name) and its value.
struct SqliteParameter {
    std::string name;
    SqlValue value;

    template <class V>
    SqliteParameter(std::string parameterName, const V& v) : name(std::move(parameterName)), value(toSqlValue(v)) {}
    // A value in its bound form already is taken over rather than copied.
    SqliteParameter(std::string parameterName, SqlValue&& v) : name(std::move(parameterName)), value(std::move(v)) {}
};

using SqliteParameters = std::vector<SqliteParameter>;
