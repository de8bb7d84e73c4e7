/*
 * Builds SQLite statements by joining text, not by binding parameters, so quoting happens here:
 * values go through literal(), names through quotedName() and operators through an allow list. The
 * SELECT, COUNT, UPDATE and DELETE builders share conditionsText() for their conditions. The
 * builders for DELETE, CREATE TABLE, UPDATE and INSERT return an empty text when they have nothing
 * to work on, so the result needs a test before it is run. The LIKE escaping pair at the end
 * stands apart: no builder calls it.
 */
#include <cstdint>
#include <stdexcept>

#include "data/StringUtil.h"
#include "data/StringUtil+Internal.h"

namespace StringUtil {

using namespace internal;

namespace {

// An absent value gives the same '' as an empty one, never NULL. The text it's becomes 'it''s'.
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
        // A quote inside the name is written twice: a`b in backquotes becomes `a``b`.
        if (c == quote) out += quote;
    }
    out += quote;
    return out;
}
std::string backquoted(const std::string& name) { return quotedName(name, '`'); }

// The operator is the one part of a condition that cannot be quoted, so only the comparison
// operators are let through.
std::string checkedOperator(const std::string& oper) {
    // The operator is rebuilt in a normal form and that form is returned, not the caller's text: "
    // not   like " becomes "NOT LIKE". An empty operator matches no entry of the list and so
    // throws.
    std::string upper;
    bool blank = false;
    for (char c : trimmed(oper)) {
        if (isBlank(c)) {
            blank = true;
            continue;
        }
        // A run of blanks is held back until the next character arrives, so it shrinks to one
        // space. The trimming above means the text can neither start nor end with one.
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

// Adds no parentheses, so a caller that mixes AND with OR has to group the result itself. The name
// in the pair is ignored in favour of condition.Key, which lets two entries test one column, as in
// `a` >= '1' AND `a` <= '5'. An absent value compares with '' and is no NULL test.
std::string conditionsText(const ConditionTable& conditions, bool isAnd) {
    std::string out;
    for (const auto& [column, condition] : conditions) {
        (void)column;
        if (!out.empty()) out += isAnd ? " AND " : " OR ";
        out += backquoted(condition.Key) + " " + checkedOperator(condition.Operator) + " " + literal(condition.Value);
    }
    return out;
}

// The leading blank belongs to the clause, so callers append it directly. Without conditions
// nothing is added and the statement covers the whole table.
std::string whereClause(const ConditionTable& conditions, bool isAnd) {
    if (conditions.empty()) return "";
    return " WHERE " + conditionsText(conditions, isAnd);
}

}  // namespace

namespace detail {

void collectOnce(std::vector<std::string>& texts, std::unordered_set<std::string>& seen, std::string text) {
    // insert() copies the text into the set and reports whether it was new. The move into the list
    // has to come after that copy.
    if (seen.insert(text).second) texts.push_back(std::move(text));
}

}  // namespace detail

// ---- Value lists ---------------------------------------------------------------------------

std::string getStrWithSeparator(const std::vector<std::optional<std::string>>& values, const std::string& separator) {
    // An absent entry keeps its place as '', so {a, absent} with "," gives 'a',''. The overload
    // for numbers skips it instead.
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
    // The numbers end up as quoted text too: {3, absent, 3, 1} with "," gives '3','1'.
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
        // Testing the list for emptiness works as a "first column" test because even an empty name
        // adds its two quotes.
        if (!columnList.empty()) columnList += ',';
        columnList += backquoted(column);
    }
    if (columnList.empty()) columnList = "*";
    std::string sql = "SELECT " + columnList + " FROM " + backquoted(table) + whereClause(conditions, isAnd);
    if (!orderByColumn.empty()) sql += " ORDER BY " + backquoted(orderByColumn) + (isAsc ? " ASC" : " DESC");
    if (pageIndex && pageSize && *pageSize > 0) {
        // Pages count from 0: index 2 with size 50 gives LIMIT 50 OFFSET 100. The index is widened
        // before the multiplication, so a large page number cannot overflow int.
        const int64_t offset = static_cast<int64_t>(*pageIndex) * *pageSize;
        sql += " LIMIT " + std::to_string(*pageSize) + " OFFSET " + std::to_string(offset);
    }
    return sql;
}

std::string GetDeleteSql(const std::string& table, const ConditionTable& conditions, bool isAnd) {
    // whereClause() would add nothing here, and the statement would then delete every row.
    if (conditions.empty()) return "";
    return "DELETE FROM " + backquoted(table) + whereClause(conditions, isAnd);
}

std::string GetDeleteSql(const std::string& table, const std::vector<ConditionTable>& conditionTables, bool isTabsAnd,
                         bool isTabAnd) {
    std::string groups;
    for (const ConditionTable& conditions : conditionTables) {
        // Skipping an empty table avoids both a "()" that SQL cannot parse and a joiner with
        // nothing beside it. With isTabsAnd false and isTabAnd true, two tables give (`a` = '1'
        // AND `b` = '2') OR (`c` = '3').
        if (conditions.empty()) continue;
        if (!groups.empty()) groups += isTabsAnd ? " AND " : " OR ";
        groups += "(" + conditionsText(conditions, isTabAnd) + ")";
    }
    if (groups.empty()) return "";
    return "DELETE FROM " + backquoted(table) + " WHERE " + groups;
}

std::string GetCreateTableSql(const ColumnTypeTable& columnTypes, const std::string& table) {
    if (columnTypes.empty()) return "";
    // Names stand in single quotes here, which SQLite accepts as identifiers in this position. The
    // type is not quoted, so it can carry constraints such as INTEGER PRIMARY KEY.
    std::string sql = "CREATE TABLE " + quotedName(table, '\'') + " (";
    for (size_t i = 0; i < columnTypes.size(); ++i) {
        if (i > 0) sql += ',';
        sql += quotedName(columnTypes[i].first, '\'') + " " + columnTypes[i].second;
    }
    return sql + ")";
}

std::string GetUpdateSql(const ValueTable& data, const std::string& table, const ConditionTable& conditions,
                         bool isAnd) {
    // Empty data would leave SET without an assignment. Empty conditions are allowed, and then
    // every row is updated.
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
    // Both lists grow in the same pass, which keeps each value at the position of its column.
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

// ---- Escaping ------------------------------------------------------------------------------

namespace {
// Shared by both functions below: a character added here is escaped and unescaped alike, which
// keeps them inverse. The escape character "/" is handled separately in each.
constexpr std::string_view kLikeSpecials = "[]%&_()";
}

std::string SqliteEscape(const std::string& word) {
    std::string out;
    out.reserve(word.size());
    for (char c : word) {
        // "/" has to be doubled as well, or the reader could not tell it from an escape: 50%/a
        // becomes 50/%//a.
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
        // Pairs are consumed from left to right, and the extra ++i keeps the second half of a pair
        // from starting another. So "///%" is read as "//" and "/%", giving "/%". A slash before
        // an ordinary character or at the end is kept as it is.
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

}  // namespace StringUtil
