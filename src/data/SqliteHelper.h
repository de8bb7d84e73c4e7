#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/SqliteDataReader.h"
#include "data/SqliteParameter.h"
#include "data/StringUtil.h"

struct sqlite3;
struct sqlite3_stmt;

// Texts of statements made safe to write into another statement or into the log.
namespace SqlText {

// name as a quoted identifier, quote characters inside doubled, so that any text stays one
// name. Double quotes by default; a column in an expression takes backquotes instead, as
// SQLite reads an unknown "name" there as a text and would not fail.
std::string quotedName(std::string_view name, char quote = '"');
// The statement with each literal (text '...', blob X'...', number) written as "?", for the
// log: a failing statement may carry a password hash or any other row value. Identifiers
// (quoted or not), parameter names, keywords and comments stay as they are; a literal left
// open runs to the end.
std::string maskedLiterals(std::string_view sql);
// An error message of SQLite with the literals in its quoted part masked the same way: a
// syntax error names the token it stopped at (near "'...'": syntax error), which may be a
// literal of the statement.
std::string maskedMessage(std::string_view message);

}  // namespace SqlText

// Prepared statements of one connection kept by their text, so that a text run again (the
// insert of every row of a batch, the statements of every report save) is prepared once per
// connection. A statement is taken out while it runs and put back reset, its bindings cleared,
// so a text in use twice at once gets a second statement of its own. Past the capacity the
// statement put back longest ago is finalized; all are finalized when the cache is cleared or
// goes, which its owner does before the connection closes. Statements are prepared with
// sqlite3_prepare_v2, so each prepares itself again after a change of the schema.
class SqliteStatementCache {
public:
    struct Statement {
        sqlite3_stmt* stmt = nullptr;
        // The parameter names by index (index 0 unused), read once at preparation.
        std::vector<std::string> names;
    };
    static constexpr size_t kCapacity = 32;

    explicit SqliteStatementCache(size_t capacity = kCapacity) : capacity_(capacity) {}
    ~SqliteStatementCache() { clear(); }
    SqliteStatementCache(const SqliteStatementCache&) = delete;
    SqliteStatementCache& operator=(const SqliteStatementCache&) = delete;

    // An idle statement of the text, taken out of the cache; nullopt when none is idle.
    std::optional<Statement> take(const std::string& text);
    // Keeps a statement prepared from text for the next use of the text.
    void putBack(const std::string& text, Statement statement);
    // Finalizes every idle statement.
    void clear();
    size_t size() const { return idle_.size(); }

private:
    struct Entry {
        std::string text;
        Statement statement;
    };
    size_t capacity_;
    std::vector<Entry> idle_;  // put back longest ago first
};

// One connection to the app's SQLite file. Its lock is held by each of its operations and, by
// the data-access primitives, across a whole primitive call (a batch transaction included),
// so threads sharing the connection never interleave statements and a statement of one thread
// never lands inside another thread's open transaction.
class SqliteHelper {
public:
    // Opens the connection at once.
    explicit SqliteHelper(const std::string& connectionString);
    ~SqliteHelper();
    SqliteHelper(const SqliteHelper&) = delete;
    SqliteHelper& operator=(const SqliteHelper&) = delete;

    // Keeps an open connection on the same string; otherwise closes and opens anew. The file
    // is opened read-write and never created: a missing file fails like any file that cannot
    // be opened, so no empty database appears in place of the seed. WAL journal mode and a
    // busy time-out let several connections share the file. Errors are logged, not raised.
    void OpenConnection(const std::string& connectionString);
    bool IsOpen() const;
    void CloseConnection();

    // The reader of one query, or nullptr (after logging the statement and the error).
    std::unique_ptr<SqliteDataReader> ExecuteQuery(const std::string& queryString,
                                                   const SqliteParameters& sqlParamsList = {});
    // Runs the statements in one transaction, each with the parameter list at its index
    // (statements past the end of sqlParamsList have none). True when all ran and the commit
    // succeeded; otherwise everything is rolled back and the error logged. refreshProgress
    // gets (index, statement) after each statement while a synchronisation runs and no cancel
    // is pending.
    bool ExecuteQueryWithTransaction(const std::vector<std::string>& queryStrings,
                                     const std::vector<SqliteParameters>& sqlParamsList = {},
                                     const std::function<void(int, const std::string&)>& refreshProgress = {});
    // Runs work with the raw connection inside BEGIN IMMEDIATE .. COMMIT, holding the lock
    // throughout: for code that prepares and steps its own statements (the row merge). When
    // work throws or the commit fails, everything is rolled back and the exception (SQLite's
    // message, unmasked and not logged) goes on to the caller; a closed connection throws
    // std::runtime_error. work must leave no statement of its own unfinished.
    void RunInTransaction(const std::function<void(sqlite3* db)>& work);
    // Compacts the file ("VACUUM").
    void ExecuteZipDataBase();

    // Operations no flow calls. Their statements come from the string utilities' builders,
    // which write values as quoted literals; table and column names are quoted identifiers.
    std::unique_ptr<SqliteDataReader> ReadFullTableCount(const std::string& tableName,
                                                         const StringUtil::ConditionTable& condtionTable, bool isAnd);
    std::unique_ptr<SqliteDataReader> ReadFullTable(const std::string& tableName, const std::string& orderByClomun = "",
                                                    bool isAsc = true, std::optional<int> pageIndex = std::nullopt,
                                                    std::optional<int> pageSize = std::nullopt);
    std::unique_ptr<SqliteDataReader> ReadTable(const std::string& tableName, const std::vector<std::string>& selectClomns,
                                                const StringUtil::ConditionTable& condtionTable, bool isAnd,
                                                const std::string& orderByClomun = "", bool isAsc = true,
                                                std::optional<int> pageIndex = std::nullopt,
                                                std::optional<int> pageSize = std::nullopt);
    std::unique_ptr<SqliteDataReader> DeleteFromTable(const std::string& tableName,
                                                      const StringUtil::ConditionTable& condtionTable, bool isAnd);
    std::unique_ptr<SqliteDataReader> CreatNewTable(const std::string& tableName,
                                                    const StringUtil::ColumnTypeTable& dataTable);
    std::unique_ptr<SqliteDataReader> CreatNewClomun(const std::string& tableName, const std::string& colName,
                                                     const std::string& colType);
    std::unique_ptr<SqliteDataReader> UpdateTableClomun(const std::string& tableName, const std::string& colName,
                                                        const std::optional<std::string>& colValue,
                                                        const StringUtil::ConditionTable& condtionTable, bool isAnd);
    std::unique_ptr<SqliteDataReader> InsertTableRow(const std::string& tableName, const StringUtil::ValueTable& dataTable);

    // The connection's lock; recursive, so a primitive holding it may call the operations above.
    std::recursive_mutex& Lock() const { return lock_; }

private:
    sqlite3* _dbConnection = nullptr;
    std::string connectionString_;
    // The batches' statements, finalized before the connection closes.
    SqliteStatementCache statements_;
    // Read without the lock, so that finding the shared connection never waits for a batch.
    std::atomic<bool> open_{false};
    mutable std::recursive_mutex lock_;
};
