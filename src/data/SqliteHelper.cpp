/*
 * Runs SQL text on one SQLite connection and masks the literals of statements it logs.
 * ExecuteQuery hands the first statement with result columns to a reader, and the table methods
 * build their SQL and go through it. ExecuteQueryWithTransaction runs a batch as one write
 * transaction and reuses prepared statements from the connection's cache, while RunInTransaction
 * gives the raw handle to a callback. Methods that use the connection hold lock_, but a returned
 * reader steps its rows after the lock is released. Without an open connection a query returns
 * null, a batch returns false and RunInTransaction throws.
 */
#include "data/SqliteHelper.h"

#include <sqlite3.h>

#include <iterator>
#include <stdexcept>
#include <string_view>

#include "data/QorSqliteTool.h"
#include "data/QorVar.h"
#include "data/SqliteColumn.h"
#include "platform/EngineLog.h"

namespace {

constexpr std::string_view kUriPrefix = "URI = file://";
// Long enough for the merge of a large table on another connection to commit.
constexpr int kBusyTimeoutMs = 10000;

void logError(const std::string& text) { platform::engineLog(platform::LogType::Error, text); }

std::string pathOf(const std::string& connectionString) {
    std::string_view s = connectionString;
    if (s.substr(0, kUriPrefix.size()) == kUriPrefix) s.remove_prefix(kUriPrefix.size());
    return std::string(s);
}

void exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // The message is copied before it is freed, as SQLite allocated it and sqlite3_free ends
        // it. When SQLite supplied none, the connection's last error is used.
        std::string text = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw std::runtime_error(text);
    }
}

using PreparedStatement = SqliteStatementCache::Statement;

// Rows are thrown away, so a SELECT inside a batch is allowed and simply runs to its end. The
// error text is read at once, before a later call on the connection can replace it.
void stepToEnd(sqlite3* db, sqlite3_stmt* stmt) {
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
}

// Binds and runs one statement of a batch. The texts are bound without a copy: the batch's
// parameter lists outlive this call, the statement steps only here, and the bindings are
// cleared before it returns (or throws), so no statement in the cache points into a list.
void runBound(sqlite3* db, const PreparedStatement& statement, const SqliteParameters& parameters) {
    try {
        SqliteColumn::bindAll(statement.stmt, parameters, statement.names, SqliteColumn::BoundTexts::Borrowed);
        stepToEnd(db, statement.stmt);
    } catch (...) {
        // The exception already carries its own copy of the message, so the reset cannot disturb
        // it. The reset is needed before the next use, because SQLite refuses to bind to a
        // statement that is still part-way through its rows.
        sqlite3_reset(statement.stmt);
        sqlite3_clear_bindings(statement.stmt);
        throw;
    }
    sqlite3_reset(statement.stmt);
    sqlite3_clear_bindings(statement.stmt);
}

// Runs every statement of one command text with the parameters. A text of one statement is
// run with the connection's statement of that text, and kept for its next use.
void runCommand(sqlite3* db, const std::string& text, const SqliteParameters& parameters,
                SqliteStatementCache& cache) {
    // A hit means the text holds exactly one statement, since no other text is put into the cache,
    // so running the cached statement runs the whole command. While it is taken out the cache
    // cannot hand it out again.
    if (std::optional<PreparedStatement> cached = cache.take(text)) {
        // Kept whether it ran or failed: runBound leaves it reset either way.
        try {
            runBound(db, *cached, parameters);
        } catch (...) {
            cache.putBack(text, std::move(*cached));
            throw;
        }
        return cache.putBack(text, std::move(*cached));
    }
    std::string_view rest = text;
    bool first = true;
    while (!rest.empty()) {
        sqlite3_stmt* stmt = nullptr;
        const char* end = nullptr;
        // Each statement is prepared only after the one before it has run, so a script can create
        // a table and use it in the next statement.
        if (sqlite3_prepare_v2(db, rest.data(), static_cast<int>(rest.size()), &stmt, &end) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        rest.remove_prefix(static_cast<size_t>(end - rest.data()));
        if (!stmt) continue;
        // True only for the first statement with nothing but blanks and semicolons behind it. In
        // "DELETE FROM a; DELETE FROM b" the first has text left and the second is no longer
        // first, so neither is kept; caching either under the whole text would make the next run
        // skip the other. A trailing comment also prevents caching.
        const bool single = first && rest.find_first_not_of(" \t\r\n;") == std::string_view::npos;
        first = false;
        PreparedStatement statement{stmt, SqliteColumn::parameterNames(stmt)};
        try {
            runBound(db, statement, parameters);
        } catch (...) {
            // A statement that fails on its first run is not cached, while one that came from the
            // cache is put back even after a failure.
            sqlite3_finalize(stmt);
            throw;
        }
        if (single) cache.putBack(text, std::move(statement));
        else sqlite3_finalize(stmt);
    }
}

// SQLite's identifier characters: letters, digits, "_", "$" and every byte of a UTF-8 sequence.
bool isNameChar(char c) {
    // char may be signed, and the bytes of a UTF-8 sequence would then be negative and miss the
    // test for 0x80 and above.
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '$' ||
           u >= 0x80;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The end of the quoted run opening at begin, a doubled closing quote standing for one (not
// in [...], which has no escape); the text's end when the run never closes.
size_t pastQuoted(std::string_view s, size_t begin, char close) {
    // In 'it''s' the quotes at positions 3 and 4 are a pair and are skipped, the one at 6 closes
    // the run, and 7 is returned.
    for (size_t i = begin + 1; i < s.size(); ++i) {
        if (s[i] != close) continue;
        if (close != ']' && i + 1 < s.size() && s[i + 1] == close) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return s.size();
}

// The end of the number starting at begin: digits, "_" separators, a point, an exponent
// with its sign, or a hexadecimal number.
size_t pastNumber(std::string_view s, size_t begin) {
    const bool hex = s[begin] == '0' && begin + 1 < s.size() && (s[begin + 1] == 'x' || s[begin + 1] == 'X');
    size_t i = begin;
    while (i < s.size()) {
        const char c = s[i];
        // A sign belongs to the number only right after an exponent letter, so 1e+5 is taken
        // whole. In a hexadecimal number E is a digit, so 0xE+1 ends before the plus.
        const bool sign = (c == '+' || c == '-') && !hex && i > begin && (s[i - 1] == 'e' || s[i - 1] == 'E');
        if (!isNameChar(c) && c != '.' && !sign) break;
        ++i;
    }
    return i;
}

void logStatementError(std::string_view statement, const char* message) {
    logError(SqlText::maskedLiterals(statement));
    logError(SqlText::maskedMessage(message));
}

}  // namespace

namespace SqlText {

// With a double quote as the quote, the name a"b becomes "a""b", so a quote inside a name cannot
// end the identifier early.
std::string quotedName(std::string_view name, char quote) {
    std::string out(1, quote);
    for (char c : name) {
        out += c;
        if (c == quote) out += quote;
    }
    out += quote;
    return out;
}

// Puts "?" in place of each string, number and blob literal and keeps names, keywords and
// parameters, so the statement stays recognizable in a log. INSERT INTO t1 VALUES('it''s', -4.5,
// x'0A') becomes INSERT INTO t1 VALUES(?, -?, ?). The scan moves token by token, and i is at the
// start of a token on each pass.
std::string maskedLiterals(std::string_view sql) {
    std::string out;
    out.reserve(sql.size());
    const size_t n = sql.size();
    size_t i = 0;
    while (i < n) {
        const char c = sql[i];
        const char next = i + 1 < n ? sql[i + 1] : '\0';
        size_t end = i + 1;
        bool literal = false;
        if (c == '\'') {
            // A string that never closes is masked up to the end of the text, which matters for
            // statements that failed to parse for that very reason.
            end = pastQuoted(sql, i, '\'');
            literal = true;
        } else if (c == '"' || c == '`') {
            end = pastQuoted(sql, i, c);
        } else if (c == '[') {
            end = pastQuoted(sql, i, ']');
        } else if (c == '-' && next == '-') {
            // Comments are skipped as a unit, because the apostrophe in "-- it's" would otherwise
            // open a string and shift the masking of everything after it.
            end = sql.find('\n', i);
            end = end == std::string_view::npos ? n : end + 1;
        } else if (c == '/' && next == '*') {
            end = sql.find("*/", i + 2);
            end = end == std::string_view::npos ? n : end + 2;
        } else if (isDigit(c) || (c == '.' && isDigit(next))) {
            end = pastNumber(sql, i);
            literal = true;
        } else if (isNameChar(c) || c == '?' || c == '@' || c == ':') {
            // A name, keyword or parameter is taken whole, so the digits in it are no number.
            while (end < n && isNameChar(sql[end])) ++end;
            // Only a name that is exactly one x directly before a quote starts a blob literal. The
            // search begins at that quote, and the x is masked along with the content.
            if (end == i + 1 && (c == 'x' || c == 'X') && next == '\'') {
                end = pastQuoted(sql, i + 1, '\'');
                literal = true;
            }
        }
        if (literal) out += '?';
        else out.append(sql.substr(i, end - i));
        i = end;
    }
    return out;
}

// SQLite quotes the offending token in its message: near "'abc'": syntax error becomes near "?":
// syntax error. Text outside the outer quotes is left as it is.
std::string maskedMessage(std::string_view message) {
    // The token is printed raw between the first and the last double quote; it may hold quotes.
    const size_t open = message.find('"');
    const size_t close = message.rfind('"');
    // No double quote at all, or a single one, encloses nothing, so the message is returned
    // unchanged.
    if (open == std::string_view::npos || close == open) return std::string(message);
    std::string out(message.substr(0, open + 1));
    out += maskedLiterals(message.substr(open + 1, close - open - 1));
    out += message.substr(close);
    return out;
}

}  // namespace SqlText

// Ownership passes to the caller, who must give the statement to putBack or finalize it. The
// search compares the exact text, so a difference in spacing alone is a miss.
std::optional<SqliteStatementCache::Statement> SqliteStatementCache::take(const std::string& text) {
    // Newest first: a batch runs the same text many times in a row.
    for (auto it = idle_.rbegin(); it != idle_.rend(); ++it) {
        if (it->text.size() != text.size() || it->text != text) continue;
        Statement statement = std::move(it->statement);
        // The base of a reverse iterator points one element behind the one it names, so the next
        // iterator's base is this entry. The statement was moved out beforehand, and the loop ends
        // here because the erase invalidates it.
        idle_.erase(std::next(it).base());
        return statement;
    }
    return std::nullopt;
}

// Takes ownership of the statement in each case: it is either kept or finalized, and the caller
// must not use it afterwards. Reset and cleared bindings are ensured here again, so an idle
// statement holds neither a place in its rows nor old values.
void SqliteStatementCache::putBack(const std::string& text, Statement statement) {
    if (!statement.stmt) return;
    sqlite3_reset(statement.stmt);
    sqlite3_clear_bindings(statement.stmt);
    if (capacity_ == 0) {
        sqlite3_finalize(statement.stmt);
        return;
    }
    // Entries are ordered by when they were put back, so the front is the one unused for longest.
    // With a capacity of 2 and A and B idle, putting back C finalizes A.
    if (idle_.size() >= capacity_) {
        sqlite3_finalize(idle_.front().statement.stmt);
        idle_.erase(idle_.begin());
    }
    idle_.push_back({text, std::move(statement)});
}

void SqliteStatementCache::clear() {
    for (Entry& e : idle_) sqlite3_finalize(e.statement.stmt);
    idle_.clear();
}

SqliteHelper::SqliteHelper(const std::string& connectionString) { OpenConnection(connectionString); }

SqliteHelper::~SqliteHelper() { CloseConnection(); }

void SqliteHelper::OpenConnection(const std::string& connectionString) {
    std::lock_guard guard(lock_);
    // Opening the same connection string again keeps the connection and its cached statements; a
    // different one closes the old connection first, even if the new one then fails to open.
    if (open_ && connectionString == connectionString_) return;
    // CloseConnection takes lock_ again on the same thread, so lock_ has to be a recursive mutex.
    CloseConnection();
    connectionString_ = connectionString;
    const std::string path = pathOf(connectionString);
    sqlite3* db = nullptr;
    // Without the create flag a missing file is an error here, instead of becoming a new empty
    // database.
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        logError(std::string("unable to open database file: ") + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) +
                 " (" + path + ")");
        // SQLite usually hands out a handle even when opening fails, and it must be closed as
        // well; closing a null handle does nothing.
        sqlite3_close_v2(db);
        return;
    }
    // Set before the first statement, so that switching the journal mode already waits for a busy
    // file.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    try {
        // Also the first read of the file: a file that is not a database fails here.
        exec(db, "PRAGMA journal_mode=WAL");
    } catch (const std::exception& e) {
        logError(std::string("unable to open database file: ") + e.what() + " (" + path + ")");
        sqlite3_close_v2(db);
        return;
    }
    // The members are set only after everything succeeded, so each failed path above leaves the
    // helper closed.
    _dbConnection = db;
    open_ = true;
}

bool SqliteHelper::IsOpen() const { return open_; }

void SqliteHelper::CloseConnection() {
    std::lock_guard guard(lock_);
    // The cached statements belong to this connection and are finalized first; sqlite3_close_v2
    // would otherwise keep the connection alive for them.
    statements_.clear();
    if (_dbConnection) sqlite3_close_v2(_dbConnection);
    _dbConnection = nullptr;
    open_ = false;
}

// Returns null after any error, which is logged with the masked statement, so callers must test
// the result before reading.
std::unique_ptr<SqliteDataReader> SqliteHelper::ExecuteQuery(const std::string& queryString,
                                                             const SqliteParameters& sqlParamsList) {
    std::lock_guard guard(lock_);
    try {
        if (!open_) throw std::runtime_error("The database connection is not open.");
        std::string_view rest = queryString;
        // For "CREATE TABLE a(x); SELECT * FROM a; DROP TABLE a" the CREATE runs and is finalized,
        // the SELECT goes to the reader, and the DROP stays in rest for the reader's Close().
        while (true) {
            sqlite3_stmt* stmt = nullptr;
            const char* end = nullptr;
            if (sqlite3_prepare_v2(_dbConnection, rest.data(), static_cast<int>(rest.size()), &stmt, &end) != SQLITE_OK)
                throw std::runtime_error(sqlite3_errmsg(_dbConnection));
            rest.remove_prefix(static_cast<size_t>(end - rest.data()));
            if (!stmt) {
                // A text of blanks or comments alone is no error: the caller gets a reader that is
                // already closed and whose Read() returns false.
                if (rest.empty()) return std::make_unique<SqliteDataReader>(_dbConnection, nullptr, 0, "", SqliteParameters{});
                continue;
            }
            int rc;
            try {
                SqliteColumn::bindAll(stmt, sqlParamsList);
                // The first step happens here, so errors at the start of execution are reported by
                // this call, and a plain INSERT or DELETE has done its work before the reader is
                // returned.
                rc = sqlite3_step(stmt);
                if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(_dbConnection));
            } catch (...) {
                sqlite3_finalize(stmt);
                throw;
            }
            // The first statement with result columns is the one read; those before it have
            // run, those after it run when the reader closes.
            if (sqlite3_column_count(stmt) > 0 || rest.find_first_not_of(" \t\r\n;") == std::string_view::npos)
                return std::make_unique<SqliteDataReader>(_dbConnection, stmt, rc, std::string(rest), sqlParamsList);
            // This one has no result columns and more text follows it, so its single step was the
            // whole of its work.
            sqlite3_finalize(stmt);
        }
    } catch (const std::exception& e) {
        logStatementError(queryString, e.what());
        return nullptr;
    }
}

// All or nothing: false means that the error was logged and no statement of a transaction still
// open at that point stays in effect. An empty batch begins, commits and returns true.
bool SqliteHelper::ExecuteQueryWithTransaction(const std::vector<std::string>& queryStrings,
                                               const std::vector<SqliteParameters>& sqlParamsList,
                                               const std::function<void(int, const std::string&)>& refreshProgress) {
    std::lock_guard guard(lock_);
    if (!open_) {
        logError("The database connection is not open.");
        return false;
    }
    bool begun = false;
    try {
        // IMMEDIATE takes the write lock at the start, so a busy file is waited for here
        // instead of failing half-way when a read turns into a write.
        exec(_dbConnection, "BEGIN IMMEDIATE");
        // Set only once BEGIN succeeded, so a failure to get the write lock leads to no rollback.
        begun = true;
        static const SqliteParameters none;
        for (size_t i = 0; i < queryStrings.size(); ++i) {
            // Parameters are matched to statements by position; statements beyond the end of the
            // parameter list run with none.
            runCommand(_dbConnection, queryStrings[i], i < sqlParamsList.size() ? sqlParamsList[i] : none,
                       statements_);
            // The callback runs after its statement but before COMMIT, with lock_ and the file's
            // write lock held, so a slow one delays other writers. An exception from it rolls the
            // batch back. The index counts from 0.
            if (refreshProgress && QorVar::isAsyncing && !QorSqliteTool::_cancelSync)
                refreshProgress(static_cast<int>(i), queryStrings[i]);
        }
        exec(_dbConnection, "COMMIT");
        return true;
    } catch (const std::exception& e) {
        // After some errors, such as a full disk, SQLite may have rolled back by itself.
        // Autocommit is then on again, and a second ROLLBACK would only fail.
        if (begun && !sqlite3_get_autocommit(_dbConnection)) sqlite3_exec(_dbConnection, "ROLLBACK", nullptr, nullptr, nullptr);
        logError(SqlText::maskedMessage(e.what()));
        return false;
    } catch (...) {
        if (begun && !sqlite3_get_autocommit(_dbConnection)) sqlite3_exec(_dbConnection, "ROLLBACK", nullptr, nullptr, nullptr);
        logError("unknown error in a statement batch");
        return false;
    }
}

// Unlike the batch method this logs nothing: the exception reaches the caller after the rollback.
// The callback must neither begin nor end a transaction, as BEGIN fails inside one and the COMMIT
// here needs one open.
void SqliteHelper::RunInTransaction(const std::function<void(sqlite3* db)>& work) {
    std::lock_guard guard(lock_);
    if (!open_) throw std::runtime_error("The database connection is not open.");
    // Outside the try block, because a BEGIN that fails leaves nothing to roll back.
    exec(_dbConnection, "BEGIN IMMEDIATE");
    try {
        work(_dbConnection);
        // Inside the try block, so a COMMIT that fails is rolled back too and does not leave the
        // transaction open for the next caller.
        exec(_dbConnection, "COMMIT");
    } catch (...) {
        if (!sqlite3_get_autocommit(_dbConnection)) sqlite3_exec(_dbConnection, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void SqliteHelper::ExecuteZipDataBase() {
    std::lock_guard guard(lock_);
    try {
        if (!open_) throw std::runtime_error("The database connection is not open.");
        // VACUUM cannot run inside a transaction or while a statement is part-way through its
        // rows, so an open reader on this connection makes it fail. Idle cached statements are
        // reset and do not block it. A failure is only logged.
        exec(_dbConnection, "VACUUM");
    } catch (const std::exception& e) {
        logError(e.what());
    }
}

std::unique_ptr<SqliteDataReader> SqliteHelper::ReadFullTableCount(const std::string& tableName,
                                                                   const StringUtil::ConditionTable& condtionTable,
                                                                   bool isAnd) {
    return ExecuteQuery(StringUtil::GetSelectCountSql(tableName, condtionTable, isAnd));
}

std::unique_ptr<SqliteDataReader> SqliteHelper::ReadFullTable(const std::string& tableName,
                                                              const std::string& orderByClomun, bool isAsc,
                                                              std::optional<int> pageIndex,
                                                              std::optional<int> pageSize) {
    std::string sql = "SELECT * FROM " + SqlText::quotedName(tableName);
    // Backquoted: an unknown column in double quotes would be read as a text and sort nothing.
    if (!orderByClomun.empty())
        sql += " ORDER BY " + SqlText::quotedName(orderByClomun, '`') + (isAsc ? " ASC" : " DESC");
    // Pages count from 0: index 2 with size 50 gives LIMIT 50 OFFSET 100. The product is computed
    // in 64 bits, since index 50000 with size 50000 already exceeds an int. If either value is
    // absent, or the size is below 1, all rows are read.
    if (pageIndex && pageSize && *pageSize >= 1)
        sql += " LIMIT " + std::to_string(*pageSize) + " OFFSET " + std::to_string(int64_t{*pageIndex} * *pageSize);
    return ExecuteQuery(sql);
}

std::unique_ptr<SqliteDataReader> SqliteHelper::ReadTable(const std::string& tableName,
                                                          const std::vector<std::string>& selectClomns,
                                                          const StringUtil::ConditionTable& condtionTable, bool isAnd,
                                                          const std::string& orderByClomun, bool isAsc,
                                                          std::optional<int> pageIndex, std::optional<int> pageSize) {
    // No parameter list is passed, so the built text has to be complete with its condition values.
    // The same holds for the delete, update and insert methods below.
    return ExecuteQuery(StringUtil::GetSelectSql(selectClomns, tableName, condtionTable, isAnd, orderByClomun, isAsc,
                                                 pageIndex, pageSize));
}

std::unique_ptr<SqliteDataReader> SqliteHelper::DeleteFromTable(const std::string& tableName,
                                                                const StringUtil::ConditionTable& condtionTable,
                                                                bool isAnd) {
    return ExecuteQuery(StringUtil::GetDeleteSql(tableName, condtionTable, isAnd));
}

std::unique_ptr<SqliteDataReader> SqliteHelper::CreatNewTable(const std::string& tableName,
                                                              const StringUtil::ColumnTypeTable& dataTable) {
    return ExecuteQuery(StringUtil::GetCreateTableSql(dataTable, tableName));
}

std::unique_ptr<SqliteDataReader> SqliteHelper::CreatNewClomun(const std::string& tableName, const std::string& colName,
                                                               const std::string& colType) {
    // An empty name or type gives null, the same result as a failed statement.
    if (colName.empty() || colType.empty()) {
        platform::consoleEcho("字段或类型为空，取消创建");
        return nullptr;
    }
    // The column name is quoted, but colType goes in as SQL, so it can carry a constraint, as in
    // INTEGER DEFAULT 0.
    return ExecuteQuery("ALTER TABLE " + SqlText::quotedName(tableName) + " ADD COLUMN " +
                        SqlText::quotedName(colName) + " " + colType);
}

std::unique_ptr<SqliteDataReader> SqliteHelper::UpdateTableClomun(const std::string& tableName,
                                                                  const std::string& colName,
                                                                  const std::optional<std::string>& colValue,
                                                                  const StringUtil::ConditionTable& condtionTable,
                                                                  bool isAnd) {
    // The column and its value form a table of one pair, so the general update builder serves here
    // too.
    return ExecuteQuery(StringUtil::GetUpdateSql({{colName, colValue}}, tableName, condtionTable, isAnd));
}

std::unique_ptr<SqliteDataReader> SqliteHelper::InsertTableRow(const std::string& tableName,
                                                               const StringUtil::ValueTable& dataTable) {
    return ExecuteQuery(StringUtil::GetInsertSql(dataTable, tableName));
}
