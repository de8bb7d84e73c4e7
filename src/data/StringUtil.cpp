/*
 * Provides the basic text operations: case, splitting, trimming, replacing, reading booleans and
 * taking a flat JSON text apart. The helpers in the internal namespace also serve the SQL
 * builders. Trimming exists in two forms: one asks the C library what white space is, the other
 * uses a fixed set of characters, and the boolean readers rely on the fixed one.
 */
#include "data/StringUtil.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "data/StringUtil+Internal.h"

namespace StringUtil {

std::string ToLower(std::string text) {
    // tolower() is undefined for negative values, which a plain char can hold for bytes above 127,
    // hence the cast to unsigned char first.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    while (true) {
        const std::size_t at = text.find(separator);
        // When no separator is left, at is npos and substr() takes the whole rest, so the last
        // piece is stored before the return. "a," gives "a" and "".
        parts.emplace_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

// The result points into the caller's characters and must not outlive them.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

namespace internal {

// The range covers tab, line feed, vertical tab, form feed and carriage return, whatever locale is
// set.
bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    // The search resumes behind the inserted text, so replacing ' by '' does not meet its own
    // output again. from must not be empty, because an empty text is found at every position and
    // the loop would not end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace internal

using namespace internal;

std::string GetPointStr(int count) { return count > 0 ? std::string(static_cast<size_t>(count), '.') : std::string(); }

namespace {
std::optional<bool> parseBool(std::string_view text) {
    text = trimmed(text);
    // Only the first text is folded to lower case, so the second has to be given in lower case.
    auto equalsNoCase = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return (x >= 'A' && x <= 'Z' ? x - 'A' + 'a' : x) == y;
               });
    };
    if (equalsNoCase(text, "true")) return true;
    if (equalsNoCase(text, "false")) return false;
    return std::nullopt;
}
}  // namespace

std::optional<bool> TryParseBool(const std::optional<std::string>& data, std::optional<bool> defaultValue) {
    // A text of blanks alone is not empty: it gets past this test, matches neither word and
    // throws.
    if (!data || data->empty()) return defaultValue;
    if (auto value = parseBool(*data)) return value;
    throw std::invalid_argument("not a boolean: " + *data);
}

bool TryParseBool(const std::string& data, bool defaultValue) {
    if (data.empty()) return defaultValue;
    if (auto value = parseBool(data)) return *value;
    throw std::invalid_argument("not a boolean: " + data);
}

std::map<std::string, std::string> StringToJson(const std::string& text) {
    std::string flat;
    flat.reserve(text.size());
    for (char c : text)
        if (c != '{' && c != '}') flat += c;
    // This has to run before the quotes are erased, since they tell a separating colon from one
    // inside a text. {"t":"10:30","b":"2"} becomes t~10:30,b~2. A value without quotes, such as a
    // number, gets no "~" and its piece is skipped below.
    flat = replaceAll(std::move(flat), "\":\"", "~");
    flat.erase(std::remove(flat.begin(), flat.end(), '"'), flat.end());
    std::map<std::string, std::string> result;
    size_t start = 0;
    while (start <= flat.size()) {
        size_t end = flat.find(',', start);
        if (end == std::string::npos) end = flat.size();
        const std::string piece = flat.substr(start, end - start);
        const size_t tilde = piece.find('~');
        if (tilde != std::string::npos) {
            const size_t next = piece.find('~', tilde + 1);
            result[piece.substr(0, tilde)] = piece.substr(tilde + 1, next == std::string::npos ? next : next - tilde - 1);
        }
        // After the last piece start is one past the size, which ends the loop.
        start = end + 1;
    }
    return result;
}

}  // namespace StringUtil
