/*
 * Turns the values of a statement's current row into C++ types, binds parameters by name, and
 * wraps both in a reader that walks a query's rows. The reader gets a statement that was stepped
 * once, so the first Read() hands out that stored result and later calls step. The getters check
 * the statement, the ordinal and NULL before they call the conversions, which rely on that check.
 * Close(), which the destructor also calls, finalizes the query and then runs the rest of the
 * command text with the same parameters, so dropping a reader can still change the database. The
 * connection is used but not owned.
 */
#include "data/SqliteDataReader.h"

#include <sqlite3.h>

#include <cmath>
#include <stdexcept>

#include "data/SqliteColumn.h"
#include "data/SqliteHelper.h"
#include "data/ValueText.h"
#include "platform/EngineLog.h"

namespace SqliteColumn {
namespace {

const char* const kFormatError = "Input string was not in a correct format.";

// The text is asked for before its length, because sqlite3_column_text may convert the value and
// sqlite3_column_bytes then counts the converted bytes. The view points into memory of the
// statement and ends with the next step or finalize, so it must be copied to be kept. NULL gives
// an empty view.
std::string_view textOf(sqlite3_stmt* stmt, int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    return p ? std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(stmt, col))) : std::string_view();
}

}  // namespace

bool isNull(sqlite3_stmt* stmt, int col) { return sqlite3_column_type(stmt, col) == SQLITE_NULL; }

std::optional<int64_t> toInt64(sqlite3_stmt* stmt, int col) {
    switch (sqlite3_column_type(stmt, col)) {
        case SQLITE_INTEGER: return sqlite3_column_int64(stmt, col);
        case SQLITE_FLOAT: {
            const double d = sqlite3_column_double(stmt, col);
            // Only whole numbers in range pass: 3.0 gives 3 and 3.5 throws. The upper bound is
            // exclusive because it is 2^63, one more than int64_t holds, while -2^63 still fits.
            // Infinity equals its own floor and is stopped by the range test. Casting such a value
            // would be undefined.
            if (d != std::floor(d) || !(d >= -9.2233720368547758e18 && d < 9.2233720368547758e18))
                throw std::runtime_error(kFormatError);
            return static_cast<int64_t>(d);
        }
        case SQLITE_NULL: return std::nullopt;
        default: {
            const std::string_view text = textOf(stmt, col);
            if (text.empty()) return std::nullopt;
            return ValueText::parseInt64(text);
        }
    }
}

std::optional<int32_t> toInt32(sqlite3_stmt* stmt, int col) {
    // Texts and blobs are parsed as 32-bit numbers directly; integers, floats and NULL take the
    // toInt64 path and are narrowed below.
    if (sqlite3_column_type(stmt, col) == SQLITE_TEXT || sqlite3_column_type(stmt, col) == SQLITE_BLOB) {
        const std::string_view text = textOf(stmt, col);
        if (text.empty()) return std::nullopt;
        return ValueText::parseInt32(text);
    }
    const std::optional<int64_t> v = toInt64(stmt, col);
    // A stored 2147483648 is one past INT32_MAX and throws here instead of wrapping to a negative
    // number.
    if (v && (*v < INT32_MIN || *v > INT32_MAX))
        throw std::runtime_error("Value was either too large or too small for an Int32.");
    if (!v) return std::nullopt;
    return static_cast<int32_t>(*v);
}

double toDouble(sqlite3_stmt* stmt, int col) {
    switch (sqlite3_column_type(stmt, col)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: return sqlite3_column_double(stmt, col);
        // NULL lands here too, as an empty text for the parser, which is why callers test for it
        // first.
        default: return ValueText::parseDouble(textOf(stmt, col));
    }
}

float toFloat(sqlite3_stmt* stmt, int col) {
    switch (sqlite3_column_type(stmt, col)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: return static_cast<float>(sqlite3_column_double(stmt, col));
        default: return ValueText::parseFloat(textOf(stmt, col));
    }
}

// Stored bools are 1 and 0; texts "True"/"False" (any case) and whole-number texts read too.
bool toBool(sqlite3_stmt* stmt, int col) {
    switch (sqlite3_column_type(stmt, col)) {
        case SQLITE_INTEGER: return sqlite3_column_int64(stmt, col) != 0;
        case SQLITE_FLOAT: return sqlite3_column_double(stmt, col) != 0;
        default: {
            const std::string_view text = textOf(stmt, col);
            // The bool reading is tried first and the number reading second, so a text such as "2"
            // still counts as true.
            try {
                return ValueText::parseBool(text);
            } catch (const std::runtime_error&) {
                try {
                    return ValueText::parseInt64(text) != 0;
                } catch (const std::runtime_error&) {
                }
                // The inner handler has ended by now, so this rethrows the first error, the one
                // from parseBool, and not the failed number parse.
                throw;
            }
        }
    }
}

std::string toText(sqlite3_stmt* stmt, int col) { return std::string(textOf(stmt, col)); }

std::optional<DateTime> toDateTime(sqlite3_stmt* stmt, int col) {
    std::string text(textOf(stmt, col));
    // A time written with dots, "2024-01-02 10.20.30", becomes "2024-01-02 10:20:30". Fractions of
    // a second, ".123" after the seconds, turn into ":123" and are cut off with everything past
    // character 19.
    for (char& c : text)
        if (c == '.') c = ':';
    if (text.size() >= 19) return DateTime::parseExact(std::string_view(text).substr(0, 19), "yyyy-MM-dd HH:mm:ss");
    if (auto t = DateTime::parseExact(text, "yyyy-MM-dd HH:mm")) return t;
    return DateTime::parseExact(text, "yyyy-MM-dd");
}

// SQLite counts parameters from 1, hence the extra element at the front. A statement without
// parameters gives a vector of one, which bindAll reads as a count of 0.
std::vector<std::string> parameterNames(sqlite3_stmt* stmt) {
    const int count = sqlite3_bind_parameter_count(stmt);
    std::vector<std::string> names(static_cast<size_t>(count) + 1);
    for (int k = 1; k <= count; ++k)
        if (const char* name = sqlite3_bind_parameter_name(stmt, k)) names[static_cast<size_t>(k)] = name;
    return names;
}

void bindAll(sqlite3_stmt* stmt, const SqliteParameters& parameters) {
    if (sqlite3_bind_parameter_count(stmt) == 0) return;
    // Copied, because a statement bound this way may be stepped by a reader after the caller's
    // list is gone.
    bindAll(stmt, parameters, parameterNames(stmt), BoundTexts::Copied);
}

void bindAll(sqlite3_stmt* stmt, const SqliteParameters& parameters, const std::vector<std::string>& names,
             BoundTexts texts) {
    const int count = static_cast<int>(names.size()) - 1;
    if (count <= 0) return;
    // Marks the indexes that received a value, so the loop at the end can find one that was left
    // out.
    std::vector<bool> bound(static_cast<size_t>(count) + 1, false);
    for (size_t i = 0; i < parameters.size(); ++i) {
        const SqliteParameter& p = parameters[i];
        // The builders list parameters in statement order, so the name at the same place is
        // tried first; the lookup by name is the fallback.
        int index = 0;
        const int guess = static_cast<int>(i) + 1;
        // (A nameless "?" has the name "" here; no parameter binds to it by name.)
        if (guess <= count && !p.name.empty() && names[static_cast<size_t>(guess)] == p.name) index = guess;
        if (index == 0) index = sqlite3_bind_parameter_index(stmt, p.name.c_str());
        // One list serves all statements of a command text, so an entry may belong to another of
        // them. When a name occurs twice in the list, the later value replaces the earlier one.
        if (index == 0) continue;
        int rc = SQLITE_OK;
        // The case numbers are the positions of the alternatives in the value's variant (null,
        // integer, double, text), so reordering that type would bind values wrongly.
        switch (p.value.index()) {
            case 0: rc = sqlite3_bind_null(stmt, index); break;
            case 1: rc = sqlite3_bind_int64(stmt, index, std::get<int64_t>(p.value)); break;
            case 2: rc = sqlite3_bind_double(stmt, index, std::get<double>(p.value)); break;
            default: {
                const std::string& s = std::get<std::string>(p.value);
                // data() of an empty string is not a null pointer, so an empty text is bound as a
                // text and does not turn into NULL.
                rc = sqlite3_bind_text(stmt, index, s.data(), static_cast<int>(s.size()),
                                       texts == BoundTexts::Borrowed ? SQLITE_STATIC : SQLITE_TRANSIENT);
            }
        }
        if (rc != SQLITE_OK) throw std::runtime_error(sqlite3_errstr(rc));
        bound[static_cast<size_t>(index)] = true;
    }
    for (int k = 1; k <= count; ++k) {
        if (!bound[static_cast<size_t>(k)]) {
            const std::string& name = names[static_cast<size_t>(k)];
            throw std::runtime_error(std::string("Insufficient parameters supplied to the command: ") +
                                     (name.empty() ? "?" : name));
        }
    }
}

}  // namespace SqliteColumn

SqliteDataReader::SqliteDataReader(sqlite3* db, sqlite3_stmt* stmt, int firstStep, std::string tail,
                                   SqliteParameters parameters)
    : db_(db), stmt_(stmt), pendingStep_(firstStep), tail_(std::move(tail)), parameters_(std::move(parameters)) {}

SqliteDataReader::~SqliteDataReader() { Close(); }

bool SqliteDataReader::Read() {
    if (!stmt_) return false;
    int rc;
    // 0 is SQLITE_OK, which a step does not return here, so it can stand for "nothing pending". A
    // query without rows arrives with SQLITE_DONE pending, and the first Read() returns false
    // without stepping.
    if (pendingStep_ != 0) {
        rc = pendingStep_;
        pendingStep_ = 0;
    } else {
        rc = sqlite3_step(stmt_);
    }
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw std::runtime_error(sqlite3_errmsg(db_));
}

int SqliteDataReader::FieldCount() const { return stmt_ ? sqlite3_column_count(stmt_) : 0; }

std::string SqliteDataReader::GetName(int ordinal) const {
    const char* name = stmt_ ? sqlite3_column_name(stmt_, ordinal) : nullptr;
    return name ? name : "";
}

// A closed reader has a field count of 0, so each lookup on it gives -1.
int SqliteDataReader::GetOrdinal(std::string_view name) const {
    const int count = FieldCount();
    for (int i = 0; i < count; ++i)
        if (ValueText::equalsIgnoreCase(sqlite3_column_name(stmt_, i), name)) return i;
    return -1;
}

namespace {
// The checks build on each other: the column count needs a live statement, and the NULL test needs
// an ordinal within that count. Without the last one a NULL would pass through toText as an empty
// string.
void requireValue(sqlite3_stmt* stmt, int ordinal) {
    if (!stmt) throw std::runtime_error("the reader is closed");
    if (ordinal < 0 || ordinal >= sqlite3_column_count(stmt)) throw std::runtime_error("no such column");
    if (SqliteColumn::isNull(stmt, ordinal)) throw std::runtime_error("Data is Null.");
}
}  // namespace

bool SqliteDataReader::IsDBNull(int ordinal) const { return SqliteColumn::isNull(stmt_, ordinal); }

int64_t SqliteDataReader::GetInt64(int ordinal) const {
    requireValue(stmt_, ordinal);
    const auto v = SqliteColumn::toInt64(stmt_, ordinal);
    // An empty text converts to no value, which a plain integer result cannot express, so it
    // becomes an error.
    if (!v) throw std::runtime_error("Input string was not in a correct format.");
    return *v;
}

int32_t SqliteDataReader::GetInt32(int ordinal) const {
    requireValue(stmt_, ordinal);
    const auto v = SqliteColumn::toInt32(stmt_, ordinal);
    if (!v) throw std::runtime_error("Input string was not in a correct format.");
    return *v;
}

double SqliteDataReader::GetDouble(int ordinal) const {
    requireValue(stmt_, ordinal);
    return SqliteColumn::toDouble(stmt_, ordinal);
}

bool SqliteDataReader::GetBoolean(int ordinal) const {
    requireValue(stmt_, ordinal);
    return SqliteColumn::toBool(stmt_, ordinal);
}

std::string SqliteDataReader::GetString(int ordinal) const {
    requireValue(stmt_, ordinal);
    return SqliteColumn::toText(stmt_, ordinal);
}

std::optional<DateTime> SqliteDataReader::GetDateTime(int ordinal) const {
    requireValue(stmt_, ordinal);
    // An empty result is passed on to the caller instead of throwing as the integer getters do.
    return SqliteColumn::toDateTime(stmt_, ordinal);
}

void SqliteDataReader::Close() {
    if (!stmt_) return;
    // The query ends before the following statements start; while it is still active, a DROP TABLE
    // among them would fail with a locked table.
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    // The statements after the query in its command text still run, as one command would
    // have run them all.
    std::string_view rest = tail_;
    while (!rest.empty()) {
        sqlite3_stmt* next = nullptr;
        const char* end = nullptr;
        if (sqlite3_prepare_v2(db_, rest.data(), static_cast<int>(rest.size()), &next, &end) != SQLITE_OK) {
            // Errors from here on are logged and end the run instead of being thrown, since the
            // destructor calls this method. Statements that already ran are not undone by it.
            platform::engineLog(platform::LogType::Error, SqlText::maskedMessage(sqlite3_errmsg(db_)));
            break;
        }
        rest.remove_prefix(static_cast<size_t>(end - rest.data()));
        // Blank text or a comment gives no statement, but the end pointer has moved on, so the
        // loop still advances.
        if (!next) continue;
        try {
            SqliteColumn::bindAll(next, parameters_);
            int rc;
            // Rows of these statements are discarded; stepping to the end is what makes each one
            // complete.
            while ((rc = sqlite3_step(next)) == SQLITE_ROW) {
            }
            if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
        } catch (const std::exception& e) {
            platform::engineLog(platform::LogType::Error, SqlText::maskedMessage(e.what()));
            sqlite3_finalize(next);
            break;
        }
        sqlite3_finalize(next);
    }
    // Cleared only after the loop, because rest is a view into this string.
    tail_.clear();
}
