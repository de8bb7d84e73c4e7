/*
 * Wraps an SQLite connection, its prepared statements and its transactions in objects that release
 * them on destruction and report failures as std::runtime_error. A Statement is prepared, bound,
 * stepped and read column by column, then reset for its next use. A Transaction rolls back unless
 * commit() succeeded.
 */
#include "fleet-server/Database.h"

#include <sqlite3.h>

#include <stdexcept>

namespace fleet {

namespace {
// sqlite3_errmsg describes the connection's latest call, so this must run before another call on
// db.
[[noreturn]] void fail(sqlite3* db, std::string_view what) {
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}
}  // namespace

Database::Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK)
        fail(db, "prepare");
}

// The source gives up its handle, so the statement is finalized once; finalizing null does
// nothing.
Database::Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) {
    other.stmt_ = nullptr;
}

Database::Statement::~Statement() { sqlite3_finalize(stmt_); }

Database::Statement& Database::Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's text may go away right after
    // the call. Parameter indexes start at 1.
    if (sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail(db_, "bind");
    return *this;
}

Database::Statement& Database::Statement::bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) fail(db_, "bind");
    return *this;
}

Database::Statement& Database::Statement::bindBlob(int index, std::string_view bytes) {
    if (sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT) != SQLITE_OK)
        fail(db_, "bind");
    return *this;
}

Database::Statement& Database::Statement::bindNull(int index) {
    if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) fail(db_, "bind");
    return *this;
}

bool Database::Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(db_, "step");
}

void Database::Statement::run() {
    while (step()) {
    }
}

void Database::Statement::reset() {
    // The result repeats the last step's error, which step() has already thrown. A reset keeps the
    // bindings, hence the separate clearing.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

std::string Database::Statement::text(int column) const { return std::string(textView(column)); }

std::string_view Database::Statement::textView(int column) const {
    // The text is fetched before its length, because fetching may convert the value and change its
    // size. The view holds until the next step, reset or destruction; NULL gives an empty one.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string_view();
}

std::string Database::Statement::blob(int column) const {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

std::int64_t Database::Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

bool Database::Statement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

Database::Database(const std::string& path) {
    // NOMUTEX leaves out SQLite's own locking, so two threads must not use one connection at the
    // same time.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the message and has to be
        // closed after the message is copied.
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw std::runtime_error("cannot open " + path + ": " + message);
    }
    sqlite3_busy_timeout(db_, 5000);
}

// Statements must be gone by now: sqlite3_close refuses while one is still open.
Database::~Database() { sqlite3_close(db_); }

void Database::exec(std::string_view sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("sql: " + message);
    }
}

std::int64_t Database::changes() const { return sqlite3_changes64(db_); }

// Takes the write lock at once, so waiting for another writer happens here and not at the first
// write.
Database::Transaction::Transaction(Database& db) : db_(db) { db_.exec("begin immediate"); }

Database::Transaction::~Transaction() {
    if (!done_) {
        try {
            db_.exec("rollback");
        } catch (...) {
        }
    }
}

void Database::Transaction::commit() {
    db_.exec("commit");
    // Reached only if the commit went through; after a throw the destructor still rolls back.
    done_ = true;
}

}  // namespace fleet
