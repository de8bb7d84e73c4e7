#include "data/StringUtil.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <regex>
#include <stdexcept>

#include "data/ConstVar.h"

namespace StringUtil {

namespace {

bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string literal(const std::optional<std::string>& value) {
    std::string out = "'";
    if (value) out += replaceAll(*value, "'", "''");
    out += '\'';
    return out;
}

// Identifiers are quoted in full, so a name can never end its quotes early.
std::string quotedName(const std::string& name, char quote) {
    std::string out(1, quote);
    for (char c : name) {
        out += c;
        if (c == quote) out += quote;
    }
    out += quote;
    return out;
}
std::string backquoted(const std::string& name) { return quotedName(name, '`'); }

// The operator is the one part of a condition that cannot be quoted, so only the comparison
// operators are let through.
std::string checkedOperator(const std::string& oper) {
    std::string upper;
    bool blank = false;
    for (char c : trimmed(oper)) {
        if (isBlank(c)) {
            blank = true;
            continue;
        }
        if (blank) upper += ' ';
        blank = false;
        upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    static const char* const allowed[] = {"=", "==", "<>", "!=", "<", "<=", ">", ">=",
                                          "LIKE", "NOT LIKE", "GLOB", "IS", "IS NOT"};
    for (const char* a : allowed)
        if (upper == a) return upper;
    throw std::invalid_argument("not a comparison operator: " + oper);
}

std::string conditionsText(const ConditionTable& conditions, bool isAnd) {
    std::string out;
    for (const auto& [column, condition] : conditions) {
        (void)column;
        if (!out.empty()) out += isAnd ? " AND " : " OR ";
        out += backquoted(condition.Key) + " " + checkedOperator(condition.Operator) + " " + literal(condition.Value);
    }
    return out;
}

std::string whereClause(const ConditionTable& conditions, bool isAnd) {
    if (conditions.empty()) return "";
    return " WHERE " + conditionsText(conditions, isAnd);
}

std::optional<double> parseDouble(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> parseInt(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// Fixed-point with `length` decimals, a value exactly half-way rounded away from zero.
std::string fixedText(double value, int length) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    length = std::clamp(length, 0, 340);
    // 25 further digits are enough to tell a value that lies exactly half-way from its
    // neighbours: no double lies closer to such a midpoint than that without being on it.
    const int extra = 25;
    std::string buf(320 + length + extra + 8, '\0');
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value), std::chars_format::fixed,
                                   length + extra);
    std::string digits(buf.data(), res.ptr);
    const size_t point = digits.find('.');
    std::string intPart = digits.substr(0, point);
    std::string frac = digits.substr(point + 1);
    const bool up = frac[static_cast<size_t>(length)] >= '5';
    frac.resize(static_cast<size_t>(length));
    std::string all = intPart + frac;
    if (up) {
        size_t i = all.size();
        while (i > 0) {
            --i;
            if (all[i] == '9') {
                all[i] = '0';
            } else {
                ++all[i];
                break;
            }
            if (i == 0) all.insert(all.begin(), '1');
        }
    }
    const size_t intDigits = all.size() - static_cast<size_t>(length);
    std::string out = std::signbit(value) ? "-" : "";
    out += all.substr(0, intDigits);
    if (length > 0) out += "." + all.substr(intDigits);
    return out;
}

std::string validUtf8(const std::string& bytes) {
    static const std::string replacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(bytes.size());
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        size_t len = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (c < 0x80) len = 1;
        else if (c >= 0xC2 && c <= 0xDF) len = 2;
        else if (c == 0xE0) len = 3, lo = 0xA0;
        else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) len = 3;
        else if (c == 0xED) len = 3, hi = 0x9F;
        else if (c == 0xF0) len = 4, lo = 0x90;
        else if (c >= 0xF1 && c <= 0xF3) len = 4;
        else if (c == 0xF4) len = 4, hi = 0x8F;
        if (len == 0) {
            out += replacement;
            ++i;
            continue;
        }
        // Each maximal start of a valid sequence that breaks off becomes one replacement.
        size_t k = 1;
        for (; k < len && i + k < n; ++k) {
            const unsigned char t = s[i + k];
            const unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
            if (t < l || t > h) break;
        }
        if (k == len) out.append(bytes, i, len);
        else out += replacement;
        i += k;
    }
    return out;
}

}  // namespace

namespace detail {

std::string doubleText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

void collectOnce(std::vector<std::string>& texts, std::unordered_set<std::string>& seen, std::string text) {
    if (seen.insert(text).second) texts.push_back(std::move(text));
}

}  // namespace detail

// ---- Operations in use ---------------------------------------------------------------------

std::optional<DateTime> ParseDateTime(const std::optional<std::string>& data, std::optional<DateTime> defaultValue) {
    if (!data || data->empty()) return defaultValue;
    std::string text = *data;
    std::replace(text.begin(), text.end(), '.', ':');
    if (text.size() <= 18) return defaultValue;
    if (auto parsed = DateTime::parseExact(std::string_view(text).substr(0, 19), "yyyy-MM-dd HH:mm:ss")) return parsed;
    return defaultValue;
}

std::string GetDoubleStr(std::optional<double> value, int length) { return fixedText(value.value_or(0.0), length); }

std::string GetActionLogHeaderStr(const std::string& userName) {
    return userName + " \u2013 " + GetActionLogDateStr();
}

std::string GetActionLogDateStr() {
    std::string text = DateTime::now().format("MMMM dd,yyyy h:mm:ss tt");
    text = replaceAll(std::move(text), "am", "AM");
    return replaceAll(std::move(text), "pm", "PM");
}

std::string GetPointStr(int count) { return count > 0 ? std::string(static_cast<size_t>(count), '.') : std::string(); }

std::string getStrWithSeparator(const std::vector<std::optional<std::string>>& values, const std::string& separator) {
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += separator;
        out += literal(values[i]);
    }
    return out;
}

std::string getStrWithSeparator(const std::vector<std::string>& values, const std::string& separator) {
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += separator;
        out += literal(values[i]);
    }
    return out;
}

std::string getStrWithSeparator(const std::vector<std::optional<int64_t>>& values, const std::string& separator) {
    std::vector<std::string> texts;
    std::unordered_set<std::string> seen;
    for (const auto& value : values)
        if (value) detail::collectOnce(texts, seen, std::to_string(*value));
    return getStrWithSeparator(texts, separator);
}

// ---- Statement builders --------------------------------------------------------------------

std::string GetSelectCountSql(const std::string& table, const ConditionTable& conditions, bool isAnd) {
    return "SELECT COUNT(*) FROM " + backquoted(table) + whereClause(conditions, isAnd);
}

std::string GetSelectSql(const std::vector<std::string>& columns, const std::string& table,
                         const ConditionTable& conditions, bool isAnd, const std::string& orderByColumn, bool isAsc,
                         std::optional<int> pageIndex, std::optional<int> pageSize) {
    std::string columnList;
    for (const std::string& column : columns) {
        if (!columnList.empty()) columnList += ',';
        columnList += backquoted(column);
    }
    if (columnList.empty()) columnList = "*";
    std::string sql = "SELECT " + columnList + " FROM " + backquoted(table) + whereClause(conditions, isAnd);
    if (!orderByColumn.empty()) sql += " ORDER BY " + backquoted(orderByColumn) + (isAsc ? " ASC" : " DESC");
    if (pageIndex && pageSize && *pageSize > 0) {
        const int64_t offset = static_cast<int64_t>(*pageIndex) * *pageSize;
        sql += " LIMIT " + std::to_string(*pageSize) + " OFFSET " + std::to_string(offset);
    }
    return sql;
}

std::string GetDeleteSql(const std::string& table, const ConditionTable& conditions, bool isAnd) {
    if (conditions.empty()) return "";
    return "DELETE FROM " + backquoted(table) + whereClause(conditions, isAnd);
}

std::string GetDeleteSql(const std::string& table, const std::vector<ConditionTable>& conditionTables, bool isTabsAnd,
                         bool isTabAnd) {
    std::string groups;
    for (const ConditionTable& conditions : conditionTables) {
        if (conditions.empty()) continue;
        if (!groups.empty()) groups += isTabsAnd ? " AND " : " OR ";
        groups += "(" + conditionsText(conditions, isTabAnd) + ")";
    }
    if (groups.empty()) return "";
    return "DELETE FROM " + backquoted(table) + " WHERE " + groups;
}

std::string GetCreateTableSql(const ColumnTypeTable& columnTypes, const std::string& table) {
    if (columnTypes.empty()) return "";
    std::string sql = "CREATE TABLE " + quotedName(table, '\'') + " (";
    for (size_t i = 0; i < columnTypes.size(); ++i) {
        if (i > 0) sql += ',';
        sql += quotedName(columnTypes[i].first, '\'') + " " + columnTypes[i].second;
    }
    return sql + ")";
}

std::string GetUpdateSql(const ValueTable& data, const std::string& table, const ConditionTable& conditions,
                         bool isAnd) {
    if (data.empty()) return "";
    std::string sql = "UPDATE " + backquoted(table) + " SET ";
    for (size_t i = 0; i < data.size(); ++i) {
        if (i > 0) sql += ',';
        sql += backquoted(data[i].first) + " = " + literal(data[i].second);
    }
    return sql + whereClause(conditions, isAnd);
}

std::string GetInsertSql(const ValueTable& data, const std::string& table) {
    if (data.empty()) return "";
    std::string columns, values;
    for (size_t i = 0; i < data.size(); ++i) {
        if (i > 0) {
            columns += ',';
            values += ',';
        }
        columns += backquoted(data[i].first);
        values += literal(data[i].second);
    }
    return "INSERT INTO " + backquoted(table) + " (" + columns + ") VALUES (" + values + ")";
}

// ---- Escaping, parsing and validation ------------------------------------------------------

namespace {
constexpr std::string_view kLikeSpecials = "[]%&_()";
}

std::string SqliteEscape(const std::string& word) {
    std::string out;
    out.reserve(word.size());
    for (char c : word) {
        if (c == '/') out += "//";
        else if (c == '\'') out += "''";
        else if (kLikeSpecials.find(c) != std::string_view::npos) (out += '/') += c;
        else out += c;
    }
    return out;
}

std::string SqliteUnEscape(const std::string& word) {
    std::string out;
    out.reserve(word.size());
    for (size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        const char next = i + 1 < word.size() ? word[i + 1] : '\0';
        if (c == '/' && next != '\0' && (next == '/' || kLikeSpecials.find(next) != std::string_view::npos)) {
            out += next;
            ++i;
        } else if (c == '\'' && next == '\'') {
            out += '\'';
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

int TryParseInt(const std::optional<std::string>& data, int nullValue, int defaultValue) {
    if (!data) return nullValue;
    if (data->empty()) return defaultValue;
    if (auto value = parseInt(*data)) return *value;
    throw std::invalid_argument("not an integer: " + *data);
}

namespace {
std::optional<bool> parseBool(std::string_view text) {
    text = trimmed(text);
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
    if (!data || data->empty()) return defaultValue;
    if (auto value = parseBool(*data)) return value;
    throw std::invalid_argument("not a boolean: " + *data);
}

bool TryParseBool(const std::string& data, bool defaultValue) {
    if (data.empty()) return defaultValue;
    if (auto value = parseBool(data)) return *value;
    throw std::invalid_argument("not a boolean: " + data);
}

DateTime TryParseDateTime(const std::optional<std::string>& data, DateTime defaultValue) {
    if (!data || data->empty()) return defaultValue;
    const std::string_view text = trimmed(*data);
    static const char* const patterns[] = {
        "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.fff", "yyyy-MM-dd HH:mm", "yyyy-MM-dd",
        "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-ddTHH:mm:ss.fff", "yyyy-MM-ddTHH:mm",
        "yyyy/MM/dd HH:mm:ss", "yyyy/MM/dd HH:mm:ss.fff", "yyyy/MM/dd HH:mm", "yyyy/MM/dd",
    };
    for (const char* pattern : patterns)
        if (auto parsed = DateTime::parseExact(text, pattern)) return *parsed;
    throw std::invalid_argument("not a date-time: " + *data);
}

std::map<std::string, std::string> StringToJson(const std::string& text) {
    std::string flat;
    flat.reserve(text.size());
    for (char c : text)
        if (c != '{' && c != '}') flat += c;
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
        start = end + 1;
    }
    return result;
}

namespace {
const char* const kDatePattern =
    "((20[0-3][0-9]-(0[13578]|1[02])-(0[1-9]|[12][0-9]|3[01]))|(20[0-3][0-9]-(0[2469]|11)-(0[1-9]|[12][0-9]|30)))";
const char* const kTimePattern = "(20|21|22|23|[0-1][0-9]):[0-5][0-9]:[0-5][0-9]";
}  // namespace

bool IsDate(const std::string& text) {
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

std::string GetDoubleStr(const std::string& text, int length) {
    if (auto value = parseDouble(text)) return fixedText(*value, length);
    return "0";
}

namespace {

// A non-negative decimal number as its digits and the count of them after the point.
struct Decimal {
    std::string digits;
    int scale = 0;
};

// Rounds the magnitude to `length` decimals; the sign stays with the caller, which is enough
// for both rules because they are symmetric around zero.
Decimal roundDecimal(Decimal d, int length, MidpointRounding mode) {
    if (d.scale <= length) return d;
    const size_t keep = d.digits.size() - static_cast<size_t>(d.scale - length);
    const std::string dropped = d.digits.substr(keep);
    std::string kept = d.digits.substr(0, keep);
    if (kept.empty()) kept = "0";
    bool up = false;
    if (dropped[0] > '5') {
        up = true;
    } else if (dropped[0] == '5') {
        const bool exactHalf = dropped.find_first_not_of('0', 1) == std::string::npos;
        if (!exactHalf || mode == MidpointRounding::AwayFromZero) up = true;
        else up = (kept.back() - '0') % 2 == 1;
    }
    if (up) {
        size_t i = kept.size();
        while (true) {
            if (i == 0) {
                kept.insert(kept.begin(), '1');
                break;
            }
            --i;
            if (kept[i] == '9') {
                kept[i] = '0';
            } else {
                ++kept[i];
                break;
            }
        }
    }
    return Decimal{kept, length};
}

}  // namespace

double GetDouble(std::optional<double> value, int length, MidpointRounding mode) {
    if (length < 0 || length > 28) throw std::out_of_range("decimals must lie between 0 and 28");
    constexpr double kDecimalMax = 79228162514264337593543950335.0;
    if (!value || !std::isfinite(*value) || std::fabs(*value) >= kDecimalMax) return 0.0;
    // The value as a decimal number keeps 15 significant digits, as a decimal type would.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(*value), std::chars_format::scientific, 14);
    const std::string sci(buf, res.ptr);
    const size_t e = sci.find('e');
    const int exponent = std::stoi(sci.substr(e + 1));
    std::string mantissa = sci.substr(0, 1) + sci.substr(2, e - 2);  // 15 digits
    Decimal d;
    if (exponent >= 14) {
        d.digits = mantissa + std::string(static_cast<size_t>(exponent - 14), '0');
        d.scale = 0;
    } else {
        d.scale = 14 - exponent;
        d.digits = mantissa;
        if (static_cast<int>(d.digits.size()) < d.scale + 1)
            d.digits.insert(0, static_cast<size_t>(d.scale + 1 - static_cast<int>(d.digits.size())), '0');
    }
    const Decimal r = roundDecimal(d, length, mode);
    std::string text = r.digits;
    if (r.scale > 0) text.insert(text.size() - static_cast<size_t>(r.scale), ".");
    double result = 0;
    std::from_chars(text.data(), text.data() + text.size(), result);
    if (result == 0.0) return 0.0;
    return std::signbit(*value) ? -result : result;
}

// ---- Compression ---------------------------------------------------------------------------

std::string Compress(const std::string& bytes) {
    z_stream stream{};
    if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK) throw std::runtime_error("deflateInit failed");
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
    return out;
}

std::string GetCompressStr(const std::string& bytes) { return validUtf8(Compress(bytes)); }

std::string DeCompress(const std::string& bytes) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) throw std::runtime_error("inflateInit failed");
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    std::string out;
    char block[4096];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef*>(block);
        stream.avail_out = sizeof block;
        rc = inflate(&stream, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out.append(block, sizeof block - stream.avail_out);
        if (rc == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) {
            rc = Z_BUF_ERROR;  // the input ended before the stream did
            break;
        }
    }
    inflateEnd(&stream);
    if (rc != Z_STREAM_END) throw std::runtime_error("damaged or incomplete compressed data");
    return out;
}

std::string GetDeCompressStr(const std::string& bytes) { return validUtf8(DeCompress(bytes)); }

}  // namespace StringUtil
