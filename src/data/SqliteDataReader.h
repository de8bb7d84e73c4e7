#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/DateTime.h"
#include "data/SqliteParameter.h"

struct sqlite3;
struct sqlite3_stmt;

namespace SqliteColumn {

// The names of a prepared statement's parameters by index, index 0 unused and "" for a
// nameless one: read once for a statement that is bound many times.
std::vector<std::string> parameterNames(sqlite3_stmt* stmt);

// Whether sqlite keeps its own copy of each bound text (Copied) or reads the parameter
// list's (Borrowed). Borrowed only where the list provably outlives every step of the
// statement with these bindings, and the bindings are cleared before the list can go.
enum class BoundTexts { Copied, Borrowed };

// bindAll (data/SqliteColumn.h) for a statement whose parameter names were read already
// (parameterNames), with its texts bound as texts says: the batch primitive's binding.
void bindAll(sqlite3_stmt* stmt, const SqliteParameters& parameters, const std::vector<std::string>& names,
             BoundTexts texts);

}  // namespace SqliteColumn

// The rows of one executed query, read forward. It owns its statement until it is closed;
// statements that followed the query in the same command text run when it closes.
class SqliteDataReader {
public:
    // Takes over stmt, which has been stepped once already (firstStep is that step's result).
    SqliteDataReader(sqlite3* db, sqlite3_stmt* stmt, int firstStep, std::string tail, SqliteParameters parameters);
    ~SqliteDataReader();
    SqliteDataReader(const SqliteDataReader&) = delete;
    SqliteDataReader& operator=(const SqliteDataReader&) = delete;

    // Moves to the next row; false after the last. An SQLite error throws std::runtime_error.
    bool Read();
    int FieldCount() const;
    // The column's name as the query reports it.
    std::string GetName(int ordinal) const;
    // The first column of that name ignoring letter case, or -1.
    int GetOrdinal(std::string_view name) const;
    bool IsDBNull(int ordinal) const;
    // The current row's value converted to the type asked for; a value that does not convert
    // throws std::runtime_error.
    int64_t GetInt64(int ordinal) const;
    int32_t GetInt32(int ordinal) const;
    double GetDouble(int ordinal) const;
    bool GetBoolean(int ordinal) const;
    std::string GetString(int ordinal) const;
    std::optional<DateTime> GetDateTime(int ordinal) const;

    bool IsClosed() const { return stmt_ == nullptr; }
    void Close();

    sqlite3_stmt* statement() const { return stmt_; }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_;
    int pendingStep_;  // the first step's result until Read() hands it out
    std::string tail_;
    SqliteParameters parameters_;
};
