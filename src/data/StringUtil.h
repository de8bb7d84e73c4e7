#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "data/DateTime.h"
#include "data/KeyOperatorValue.h"

// Text operations shared by the data layer and the screens.
namespace StringUtil {

// ---- Dates (StringUtil+Dates.cpp) ----------------------------------------------------------
// Reads a stored or JSON date-time text: "." read as ":", the first 19 characters parsed
// exactly as "yyyy-MM-dd HH:mm:ss"; anything shorter or unreadable gives defaultValue.
std::optional<DateTime> ParseDateTime(const std::optional<std::string>& data,
                                      std::optional<DateTime> defaultValue = std::nullopt);

// The text without the white space (in the C locale's sense) at either end.
std::string_view Trimmed(std::string_view text);
// The text with its ASCII letters in lower case; accounts and file names compare this way.
std::string ToLower(std::string text);
// Every piece between the separators, empty ones included: "a,,b" is "a", "", "b" and "" is "".
std::vector<std::string> Split(std::string_view text, char separator);

// "{name} – {date}" with the en dash, and the date in the action-log form
// "MMMM dd,yyyy h:mm:ss tt" (English month, AM/PM).
std::string GetActionLogHeaderStr(const std::string& userName);
std::string GetActionLogDateStr();

// defaultValue for an absent or empty text, else the text read as "yyyy-MM-dd" or
// "yyyy/MM/dd", optionally followed by a blank or "T" and "HH:mm", "HH:mm:ss" or
// "HH:mm:ss.fff". Throws std::invalid_argument for any other text.
DateTime TryParseDateTime(const std::optional<std::string>& data, DateTime defaultValue);

// A date "yyyy-MM-dd" of the years 2000 to 2039 (day limits by month group, as in
// ConstVar::DatetimeFormatStr0), a time "HH:mm:ss", and the two joined by one blank.
bool IsDate(const std::string& text);
bool IsTime(const std::string& text);
bool IsDateTime(const std::string& text);

// ---- Numbers (StringUtil+Numbers.cpp) ------------------------------------------------------
// The value in fixed-point notation with exactly `length` decimals and "." as separator
// (whatever the locale); an absent value gives zero in the same notation.
std::string GetDoubleStr(std::optional<double> value, int length);

// The text read as a number ("." as the separator) and shown with `length` decimals; "0" when
// it is not a number.
std::string GetDoubleStr(const std::string& text, int length);

// nullValue for an absent value, defaultValue for an empty text, else the text as an integer
// (blanks around it and a sign allowed). Throws std::invalid_argument when it is none.
int TryParseInt(const std::optional<std::string>& data, int nullValue, int defaultValue);

// How GetDouble rounds a value that lies exactly half-way.
enum class MidpointRounding { ToEven, AwayFromZero };
// The value taken as a decimal number of 15 significant digits and rounded to `length`
// (0 to 28) decimals; 0 when absent, not finite or beyond the decimal range. Throws
// std::out_of_range for another length.
double GetDouble(std::optional<double> value, int length, MidpointRounding mode);

// ---- SQL texts (StringUtil+Sql.cpp) --------------------------------------------------------
// Value lists of SQL IN conditions: each value a text literal with single quotes doubled,
// joined by the separator; "" for an empty list. A null text becomes ''.
std::string getStrWithSeparator(const std::vector<std::optional<std::string>>& values, const std::string& separator);
std::string getStrWithSeparator(const std::vector<std::string>& values, const std::string& separator);
// Absent numbers are skipped, repeats collected once (first occurrence keeps its place).
std::string getStrWithSeparator(const std::vector<std::optional<int64_t>>& values, const std::string& separator);

// Any other sequence of values: absent ones skipped, each text form (decimal for numbers)
// collected once, first occurrence keeping its place.
template <class T>
std::string getStrWithSeparator(const std::vector<T>& values, const std::string& separator);

// Statement builders over column tables.
// Tables keep the order they are given in, and that is the order of the statement. Names are
// quoted as identifiers and values written as text literals, quotes inside doubled; a
// condition's operator must be a comparison operator (=, <>, !=, <, <=, >, >=, LIKE, NOT LIKE,
// GLOB, IS, IS NOT; any case), anything else throws std::invalid_argument.

// Column name to condition; the condition's own Key is the column written.
using ConditionTable = std::vector<std::pair<std::string, KeyOperatorValue>>;
// Column name to value (an absent value is written as '').
using ValueTable = std::vector<std::pair<std::string, std::optional<std::string>>>;
// Column name to its SQL type, written as given.
using ColumnTypeTable = std::vector<std::pair<std::string, std::string>>;

std::string GetSelectCountSql(const std::string& table, const ConditionTable& conditions = {}, bool isAnd = true);
// No columns select *. The order column is quoted like the others; paging needs both values
// and a page size above 0.
std::string GetSelectSql(const std::vector<std::string>& columns, const std::string& table,
                         const ConditionTable& conditions = {}, bool isAnd = true,
                         const std::string& orderByColumn = "", bool isAsc = true,
                         std::optional<int> pageIndex = std::nullopt, std::optional<int> pageSize = std::nullopt);
// "" without conditions: a builder never deletes a whole table.
std::string GetDeleteSql(const std::string& table, const ConditionTable& conditions, bool isAnd = true);
// Each table's conditions joined by isTabAnd in parentheses, the groups joined by isTabsAnd;
// empty tables are left out, and "" when nothing is left.
std::string GetDeleteSql(const std::string& table, const std::vector<ConditionTable>& conditionTables,
                         bool isTabsAnd, bool isTabAnd);
std::string GetCreateTableSql(const ColumnTypeTable& columnTypes, const std::string& table);
std::string GetUpdateSql(const ValueTable& data, const std::string& table, const ConditionTable& conditions = {},
                         bool isAnd = true);
std::string GetInsertSql(const ValueTable& data, const std::string& table);

// Escapes a text for a LIKE pattern with "/" as the escape character (ESCAPE '/'), and doubles
// single quotes; SqliteUnEscape is its exact inverse.
std::string SqliteEscape(const std::string& word);
std::string SqliteUnEscape(const std::string& word);

// ---- Other texts (StringUtil.cpp) ----------------------------------------------------------
// `count` dots; "" for 0 or less.
std::string GetPointStr(int count);

// defaultValue for an absent or empty text, else "true" or "false" in any case (blanks around
// allowed). Throws std::invalid_argument for any other text.
std::optional<bool> TryParseBool(const std::optional<std::string>& data, std::optional<bool> defaultValue);
bool TryParseBool(const std::string& data, bool defaultValue);
// A flat JSON object text to its keys and texts, the quick way: braces and quotes dropped,
// pairs split at "," and at the ":" between quotes. Pieces without a value are skipped, a
// repeated key keeps its last value. Texts that contain "," or quotes do not survive.
std::map<std::string, std::string> StringToJson(const std::string& text);

// ---- Compression (StringUtil+Compression.cpp) ----------------------------------------------
// zlib streams in memory. The Str forms hand back the result as UTF-8 text, each invalid
// sequence replaced by U+FFFD. DeCompress throws std::runtime_error on a damaged or
// incomplete stream.
std::string Compress(const std::string& bytes);
std::string GetCompressStr(const std::string& bytes);
std::string DeCompress(const std::string& bytes);
std::string GetDeCompressStr(const std::string& bytes);

// ---- Implementation of the template above --------------------------------------------------
namespace detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

std::string doubleText(double value);
// Collects text unless it is there already; keeps the order of first occurrence.
void collectOnce(std::vector<std::string>& texts, std::unordered_set<std::string>& seen, std::string text);

template <class T>
std::optional<std::string> objectText(const T& value) {
    if constexpr (IsOptional<T>::value) {
        if (!value) return std::nullopt;
        return objectText(*value);
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? "True" : "False";
    } else if constexpr (std::is_same_v<T, char>) {
        return std::string(1, value);
    } else if constexpr (std::is_integral_v<T>) {
        return std::to_string(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        return doubleText(static_cast<double>(value));
    } else if constexpr (std::is_pointer_v<T>) {
        static_assert(std::is_convertible_v<T, std::string_view>, "a pointer must be a C string");
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    } else {
        return std::string(value);
    }
}

}  // namespace detail

template <class T>
std::string getStrWithSeparator(const std::vector<T>& values, const std::string& separator) {
    std::vector<std::string> texts;
    std::unordered_set<std::string> seen;
    for (const T& value : values)
        if (std::optional<std::string> text = detail::objectText(value)) detail::collectOnce(texts, seen, std::move(*text));
    return getStrWithSeparator(texts, separator);
}

}  // namespace StringUtil
