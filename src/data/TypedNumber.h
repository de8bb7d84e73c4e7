#pragma once
#include <optional>
#include <string_view>

// A number the driver typed (an odometer, engine hours, a size): digits with at most one
// decimal point, written "." or "," (a phone's decimal key gives either), a leading "-" and
// blanks around it allowed; 0 for a blank text. None for anything else: "abc", "1e309",
// "1,234.5", a value beyond a double's range.
std::optional<double> ParseTypedNumber(std::string_view text);
