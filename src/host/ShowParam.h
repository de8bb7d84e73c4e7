#pragma once
#include <any>
#include <cstdint>
#include <optional>
#include <string>

// The boxed values of a panel's show parameters as the panels read them: ints as nullable
// ints (an int, a nullable int or a 64-bit number), texts as they are (a text, a nullable text
// or a C string); any other value, or none, gives no value.
namespace ShowParam {

inline std::optional<int> intParam(const std::any& value) {
    if (const auto* plain = std::any_cast<int>(&value)) return *plain;
    if (const auto* optional = std::any_cast<std::optional<int>>(&value)) return *optional;
    if (const auto* wide = std::any_cast<std::int64_t>(&value)) return static_cast<int>(*wide);
    return std::nullopt;
}

inline std::optional<std::string> optionalTextParam(const std::any& value) {
    if (const auto* text = std::any_cast<std::string>(&value)) return *text;
    if (const auto* optional = std::any_cast<std::optional<std::string>>(&value)) return *optional;
    if (const auto* chars = std::any_cast<const char*>(&value)) return std::string(*chars ? *chars : "");
    return std::nullopt;
}

// The text, "" for none.
inline std::string textParam(const std::any& value) { return optionalTextParam(value).value_or(""); }

}  // namespace ShowParam
