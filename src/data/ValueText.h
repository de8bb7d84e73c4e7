#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The invariant number and bool texts of the model base: what a row's JSON members and
// columns are written as and read from, whatever the process locale.
namespace ValueText {

// General format with up to 15 (double) or 7 (float) significant digits, an upper-case
// exponent ("1E+15", "1E-05") where that format needs one, "0" for negative zero.
std::string formatDouble(double value);
std::string formatFloat(float value);

// Whole texts only, surrounding white space allowed, one leading sign. Throw
// std::runtime_error with the message the row readers log.
int64_t parseInt64(std::string_view text);
int32_t parseInt32(std::string_view text);
double parseDouble(std::string_view text);
float parseFloat(std::string_view text);
// "true" or "false" in any letter case.
bool parseBool(std::string_view text);

bool equalsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace ValueText
