#pragma once
// Real database files for the seed-copy tests: the seed built from the schema sources the way
// the build makes it, small marker files that tell one database from another, and direct
// SQLite access to whatever lies in the data folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <unistd.h>

#include "support/SchemaSources.h"

namespace seed_databases {

namespace fs = std::filesystem;

inline std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Runs statements on a file (created when missing); false with the error added to the test.
inline bool exec(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK;
    char* error = nullptr;
    ok = ok && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
    if (!ok) ADD_FAILURE() << path << ": " << (error ? error : sqlite3_errmsg(db));
    sqlite3_free(error);
    sqlite3_close(db);
    return ok;
}

// The first column of every row; {"<error>"} when the query fails.
inline std::vector<std::string> column(const std::string& path, const std::string& sql) {
    std::vector<std::string> values;
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return {"<error>"};
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        values.emplace_back(text ? text : "NULL");
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    if (rc != SQLITE_DONE) return {"<error>"};
    return values;
}

inline fs::path scratchFile(const std::string& name) {
    return fs::path(::testing::TempDir()) / ("vi-seed-db-" + std::to_string(::getpid()) + "-" + name);
}

// The bytes of a file made by `sql` in rollback-journal mode (nothing beside it).
inline std::string databaseBytes(const std::string& name, const std::string& sql) {
    const fs::path path = scratchFile(name);
    fs::remove(path);
    exec(path.string(), sql);
    std::string bytes = readBytes(path);
    fs::remove(path);
    return bytes;
}

// A small database whose one row names it.
inline std::string markerDatabase(const std::string& name) {
    std::string quoted;
    for (char c : name) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return databaseBytes("marker", "CREATE TABLE marker (name TEXT); INSERT INTO marker VALUES ('" + quoted + "');");
}

// A database at `path` made from `bytes` with `sql` run in WAL mode and left as a killed app
// leaves it: the statements still in the -wal, with the -shm beside it. Without keepFile the
// file itself is lost and only its journals remain.
inline void leaveJournals(const std::string& path, const std::string& bytes, const std::string& sql,
                          bool keepFile) {
    { std::ofstream(path, std::ios::binary) << bytes; }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // Kept in the -wal: no checkpoint while the statements run, and the copies are taken
    // before the close would fold them into the file.
    ASSERT_EQ(sqlite3_exec(db, ("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; " + sql).c_str(), nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    const std::string file = readBytes(path), wal = readBytes(path + "-wal"), shm = readBytes(path + "-shm");
    ASSERT_FALSE(wal.empty());
    sqlite3_close(db);
    fs::remove(path);
    if (keepFile) std::ofstream(path, std::ios::binary) << file;
    std::ofstream(path + "-wal", std::ios::binary) << wal;
    std::ofstream(path + "-shm", std::ios::binary) << shm;
}

// The seed database as the build makes it from the schema sources.
inline const std::string& schemaSeed() {
    static const std::string bytes =
        databaseBytes("schema", "BEGIN;\n" + test_support::schemaSourcesSql() + "COMMIT;\nVACUUM;\n");
    return bytes;
}

}  // namespace seed_databases
