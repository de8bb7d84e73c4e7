/*
 * Parses date-time texts, writes the stamp of action log headers and tests texts against date and
 * time patterns. The two parsers differ on bad input: ParseDateTime falls back to its default,
 * while TryParseDateTime throws unless the text is missing or empty.
 */
#include <algorithm>
#include <regex>
#include <stdexcept>

#include "data/ConstVar.h"
#include "data/StringUtil.h"
#include "data/StringUtil+Internal.h"

namespace StringUtil {

using namespace internal;

std::optional<DateTime> ParseDateTime(const std::optional<std::string>& data, std::optional<DateTime> defaultValue) {
    if (!data || data->empty()) return defaultValue;
    std::string text = *data;
    // Times written with dots parse too: "2024-01-02 03.04.05" becomes "2024-01-02 03:04:05". A
    // fraction of a second lies past the first 19 characters and is cut off below.
    std::replace(text.begin(), text.end(), '.', ':');
    if (text.size() <= 18) return defaultValue;
    if (auto parsed = DateTime::parseExact(std::string_view(text).substr(0, 19), "yyyy-MM-dd HH:mm:ss")) return parsed;
    return defaultValue;
}

std::string GetActionLogHeaderStr(const std::string& userName) {
    return userName + " \u2013 " + GetActionLogDateStr();
}

std::string GetActionLogDateStr() {
    std::string text = DateTime::now().format("MMMM dd,yyyy h:mm:ss tt");
    // Replacing across the whole text is enough, as no English month name contains "am" or "pm".
    text = replaceAll(std::move(text), "am", "AM");
    return replaceAll(std::move(text), "pm", "PM");
}

DateTime TryParseDateTime(const std::optional<std::string>& data, DateTime defaultValue) {
    if (!data || data->empty()) return defaultValue;
    // Trimmed only after the test for empty, so a text of blanks alone does not get the default.
    const std::string_view text = trimmed(*data);
    static const char* const patterns[] = {
        "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.fff", "yyyy-MM-dd HH:mm", "yyyy-MM-dd",
        "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-ddTHH:mm:ss.fff", "yyyy-MM-ddTHH:mm",
        "yyyy/MM/dd HH:mm:ss", "yyyy/MM/dd HH:mm:ss.fff", "yyyy/MM/dd HH:mm", "yyyy/MM/dd",
    };
    // The first pattern that parses decides the result.
    for (const char* pattern : patterns)
        if (auto parsed = DateTime::parseExact(text, pattern)) return *parsed;
    throw std::invalid_argument("not a date-time: " + *data);
}

namespace {
// Years 2000 to 2039, with days up to 31 in months 01, 03, 05, 07, 08, 10 and 12 and up to 30 in
// the others.
const char* const kDatePattern =
    "((20[0-3][0-9]-(0[13578]|1[02])-(0[1-9]|[12][0-9]|3[01]))|(20[0-3][0-9]-(0[2469]|11)-(0[1-9]|[12][0-9]|30)))";
const char* const kTimePattern = "(20|21|22|23|[0-1][0-9]):[0-5][0-9]:[0-5][0-9]";
}  // namespace

bool IsDate(const std::string& text) {
    // Static, so the expression is compiled once, on the first call.
    static const std::regex pattern(std::string("^") + kDatePattern + "$");
    return std::regex_match(text, pattern);
}

bool IsTime(const std::string& text) {
    static const std::regex pattern(std::string("^") + kTimePattern + "$");
    return std::regex_match(text, pattern);
}

bool IsDateTime(const std::string& text) {
    static const std::regex pattern{std::string(ConstVar::DatetimeFormatStr0)};
    return std::regex_match(text, pattern);
}

}  // namespace StringUtil
