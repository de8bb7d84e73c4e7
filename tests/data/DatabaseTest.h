/*
 * Gives each test a clean data layer, helpers to build and read SQLite files directly, and a
 * record of the engine's error messages. SetUp prepares the data folder first, then clears the
 * static state of the data layer and installs the log handler. A test then usually calls
 * createAppDatabase, runs the code it checks, and looks at the outcome through appColumn and
 * errors. Those reads go through a connection of their own, so they do not depend on the code
 * being checked.
 */
#pragma once
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "TempDataFolder.h"
#include "data/QorSqliteTool.h"
#include "data/QorVar.h"
#include "platform/EngineLog.h"

// A test with its own data folder, the app's database file in it (made from the given
// statements) and the engine's error lines collected.
class DatabaseTest : public TempDataFolderTest {
protected:
    void SetUp() override {
        TempDataFolderTest::SetUp();
        resetDataLayer();
        // The handler captures this, so it can be called just as long as the fixture object lives.
        platform::setLogHandler([this](const std::string& message, const std::string&, platform::LogType type) {
            if (type != platform::LogType::Error) return;
            // Messages can arrive from worker threads while the test reads the list.
            std::lock_guard guard(errorsLock_);
            errors_.push_back(message);
        });
    }

    void TearDown() override {
        // The shared connection is dropped before the base fixture is taken down, so it is not
        // held open past the data folder's use.
        resetDataLayer();
        TempDataFolderTest::TearDown();
    }

    // Clears static members that would carry over between tests in one process. It runs on both
    // sides of a test, so neither an earlier test nor a later one is affected.
    static void resetDataLayer() {
        QorVar::isAsyncing = false;
        QorSqliteTool::_cancelSync = false;
        {
            // The inner scope releases this lock before the path lock is taken, so the two are not
            // held together here.
            std::lock_guard guard(QorSqliteTool::_sqliteHelperLock);
            QorSqliteTool::_sqliteHelper.reset();
        }
        std::lock_guard guard(QorSqliteTool::_dbPathLock);
        QorSqliteTool::_dbPath.clear();
    }

    // Creates a database file at path (the app itself never creates one) and runs sql in it.
    static void createDatabase(const std::string& path, const std::string& sql = "") {
        // SQLite creates a missing file but not the folders above it.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
        char* message = nullptr;
        // Without statements a small table is created, because SQLite writes nothing to a new file
        // until the first change and would leave it empty.
        const int rc = sqlite3_exec(db, sql.empty() ? "create table seed (x INTEGER)" : sql.c_str(), nullptr, nullptr,
                                    &message);
        // The text is copied before it is freed, and the connection is closed before the assertion
        // below, which returns from the function on failure.
        const std::string text = message ? message : "";
        sqlite3_free(message);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << text;
    }

    void createAppDatabase(const std::string& sql = "") { createDatabase(QorSqliteTool::dbPath(), sql); }

    // The single-column results of a query, each as text ("NULL" for NULL), read directly.
    static std::vector<std::string> column(const std::string& path, const std::string& sql) {
        std::vector<std::string> values;
        sqlite3* db = nullptr;
        // Read-only, so asking about a missing database does not create one.
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        // A statement that cannot be prepared gives a single "error: ..." value, so the failed
        // comparison in the test shows the reason.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                // The pointer is good only until the next step, so the text is copied into the
                // list at once.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
                values.push_back(text ? text : "NULL");
            }
        } else {
            values.push_back(std::string("error: ") + sqlite3_errmsg(db));
        }
        // The statement goes first, since sqlite3_close refuses a connection with open statements.
        // Finalizing a null statement does nothing.
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return values;
    }
    std::vector<std::string> appColumn(const std::string& sql) { return column(QorSqliteTool::dbPath(), sql); }

    std::vector<std::string> errors() {
        // Returns a copy made under the lock, which the caller can walk through while new messages
        // arrive.
        std::lock_guard guard(errorsLock_);
        return errors_;
    }
    void clearErrors() {
        std::lock_guard guard(errorsLock_);
        errors_.clear();
    }

private:
    std::mutex errorsLock_;
    std::vector<std::string> errors_;
};
