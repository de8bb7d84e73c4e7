#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/DateTime.h"

// Text operations shared by the data layer and the screens.
namespace StringUtil {

// Reads a stored or JSON date-time text: "." read as ":", the first 19 characters parsed
// exactly as "yyyy-MM-dd HH:mm:ss"; anything shorter or unreadable gives defaultValue.
std::optional<DateTime> ParseDateTime(const std::optional<std::string>& data,
                                      std::optional<DateTime> defaultValue = std::nullopt);

// The value in fixed-point notation with exactly `length` decimals and "." as separator
// (whatever the locale); an absent value gives zero in the same notation.
std::string GetDoubleStr(std::optional<double> value, int length);

// "{name} – {date}" with the en dash, and the date in the action-log form
// "MMMM dd,yyyy h:mm:ss tt" (English month, AM/PM).
std::string GetActionLogHeaderStr(const std::string& userName);
std::string GetActionLogDateStr();

// `count` dots; "" for 0 or less.
std::string GetPointStr(int count);

// Value lists of SQL IN conditions: each value a text literal with single quotes doubled,
// joined by the separator; "" for an empty list. A null text becomes ''.
std::string getStrWithSeparator(const std::vector<std::optional<std::string>>& values, const std::string& separator);
std::string getStrWithSeparator(const std::vector<std::string>& values, const std::string& separator);
// Absent numbers are skipped, repeats collected once (first occurrence keeps its place).
std::string getStrWithSeparator(const std::vector<std::optional<int64_t>>& values, const std::string& separator);

}  // namespace StringUtil
