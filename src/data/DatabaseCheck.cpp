/*
 * Looks for damage in a SQLite file through a read-only connection, and moves a file with its
 * journals aside or deletes the journals alone. A file that stays locked during the check passes,
 * so a database in use is not taken for a damaged one. The two functions that change files work on
 * paths only and write failed renames and removals to the log.
 */
#include "data/DatabaseCheck.h"

#include <filesystem>
#include <system_error>

#include <sqlite3.h>

#include "data/DateTime.h"
#include "data/FileTool.h"

namespace DatabaseCheck {

namespace {

namespace fs = std::filesystem;

constexpr const char* kJournalSuffixes[] = {"-wal", "-shm"};

// The same wait as the app's own connections: a file another connection is writing is busy,
// not damaged.
constexpr int kBusyTimeoutMs = 10000;

// An extended result code keeps its primary code in the low byte: SQLITE_BUSY_RECOVERY is 261, and
// 261 & 0xff = 5, which is SQLITE_BUSY.
bool busy(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// SQLite can hand back a handle even when opening fails, so the close must run on that path too;
// closing null does nothing.
struct Connection {
    sqlite3* db = nullptr;
    ~Connection() { sqlite3_close_v2(db); }
};

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

}  // namespace

std::optional<std::string> problem(const std::string& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return std::nullopt;
    if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) == 0) return std::nullopt;

    Connection connection;
    // Read-only: a reader sees the -wal as the app would, and neither folds it into the file
    // nor deletes it on close, so a damaged file is moved aside as it was found.
    int rc = sqlite3_open_v2(path.c_str(), &connection.db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) return connection.db ? sqlite3_errmsg(connection.db) : sqlite3_errstr(rc);
    sqlite3_busy_timeout(connection.db, kBusyTimeoutMs);

    // Declared after the connection, so it is finalized before the connection closes. Returned
    // messages are copied into the result before either destructor runs.
    Statement check;
    rc = sqlite3_prepare_v2(connection.db, "PRAGMA quick_check", -1, &check.stmt, nullptr);
    if (rc != SQLITE_OK) {
        if (busy(rc)) return std::nullopt;
        return sqlite3_errmsg(connection.db);
    }
    // A sound file gives the single row "ok", a damaged one a row for each fault, so the first row
    // decides.
    rc = sqlite3_step(check.stmt);
    if (rc == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.stmt, 0));
        const std::string first = text ? text : "";
        if (first == "ok") return std::nullopt;
        return first.empty() ? std::string("quick_check failed") : first;
    }
    if (busy(rc)) {
        FileTool::FileLog("the database check found " + path + " busy and left it as it is",
                          VarnuEnum::LogLevel::Warn);
        return std::nullopt;
    }
    return sqlite3_errmsg(connection.db);
}

std::optional<std::string> moveAside(const std::string& path) {
    const std::string base = path + ".damaged-" + DateTime::now().format("yyyyMMddHHmmss");
    std::string moved = base;
    std::error_code ec;
    // A second move within the same second gets "-2", then "-3", since a rename could replace the
    // earlier copy.
    for (int n = 2; fs::exists(moved, ec); ++n) moved = base + "-" + std::to_string(n);

    // The database goes first: if this fails, its journals are still beside it.
    fs::rename(path, moved, ec);
    if (ec) {
        FileTool::FileLog("the damaged database " + path + " could not be moved aside: " + ec.message(),
                          VarnuEnum::LogLevel::Error);
        return std::nullopt;
    }
    for (const char* suffix : kJournalSuffixes) {
        const std::string journal = path + suffix;
        if (!fs::exists(journal, ec)) continue;
        fs::rename(journal, moved + suffix, ec);
        if (ec)
            FileTool::FileLog("the damaged database's " + journal + " could not be moved aside: " + ec.message(),
                              VarnuEnum::LogLevel::Error);
    }
    return moved;
}

bool removeJournals(const std::string& path) {
    bool ok = true;
    for (const char* suffix : kJournalSuffixes) {
        std::error_code ec;
        // A missing file sets no error, so it counts as removed.
        fs::remove(path + suffix, ec);
        if (ec) {
            FileTool::FileLog("could not remove " + path + suffix + ": " + ec.message(), VarnuEnum::LogLevel::Error);
            ok = false;
        }
    }
    return ok;
}

}  // namespace DatabaseCheck
