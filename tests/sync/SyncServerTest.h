#pragma once
// The synchronisation against the stand-in fleet server: the persistent host on its test clock
// (its progress bar, the sync's owner), a database of the app's own schema, and the server over
// HTTPS on loopback, trusted through its own CA file. Transfers and merge workers need real
// time, routines need frames: runUntil gives both, bounded in real time.
#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "data/AppConfig.h"
#include "data/AppTool.h"
#include "data/ConstVar.h"
#include "data/QorSqliteTool.h"
#include "data/QorVar.h"
#include "data/SqliteHelper.h"
#include "fleet-server/FleetServer.h"
#include "host/FleetServerHostTest.h"
#include "host/SeedDatabases.h"
#include "net/QorApi.h"
#include "platform/MainThread.h"
#include "platform/WorkerPool.h"
#include "support/SchemaSources.h"
#include "sync/QorSqliteTool+Sync.h"
#include "sync/SyncRuns.h"
#include "sync/SyncState.h"
#include "widgets/ProcessBar.h"

namespace sync_test {

namespace Q = QorSqliteTool;

class SyncServerTest : public host_fixture::FleetServerHostTest {
protected:
    void SetUp() override {
        PersistentHostTest::SetUp();
        resetSyncState();
        load("SceneIndex");
        seed_databases::exec(Q::dbPath(), "BEGIN;\n" + test_support::schemaSourcesSql() + "COMMIT;\n");

        startServer("2024-03-20 10:20:30");
        helpTexts_ = bar().helpTextChanged.connect([this](const std::string& text) { helpTexts.push_back(text); });
    }

    void TearDown() override {
        helpTexts_.disconnect();
        // A merge still on a worker would write into the next test's state.
        waitForWorkers();
        if (Q::_sqliteHelper) Q::_sqliteHelper->CloseConnection();
        Q::_sqliteHelper.reset();
        resetSyncState();
        FleetServerHostTest::TearDown();
    }

    ProcessBar& bar() {
        ProcessBar* b = host().processBar ? host().processBar->getComponent<ProcessBar>() : nullptr;
        EXPECT_NE(b, nullptr);
        return *b;
    }

    // Starts a routine on the synchronisation's owner and runs frames until it has ended.
    bool play(platform::Routine routine, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        platform::RoutineHandle handle = Q::syncOwner()->startRoutine(std::move(routine));
        return runUntil([&handle] { return !handle.running(); }, limit) && handle.finished() && waitForWorkers();
    }

    // One table through the per-table step; its answer, or -1 when it never answered.
    int downloadOne(const std::string& table, const std::string& text) {
        auto answer = std::make_shared<int>(-1);
        EXPECT_TRUE(play(Q::goDownloadData3(table, text, [answer](std::any a) { *answer = std::any_cast<int>(a); }, {})));
        return *answer;
    }

    // The app's database.
    std::vector<std::string> column(const std::string& sql) { return seed_databases::column(Q::dbPath(), sql); }
    void exec(const std::string& sql) { seed_databases::exec(Q::dbPath(), sql); }
    std::string pickDate(const std::string& table) {
        const auto values = column("select coalesce(pickdate, 'NULL') from t_download_table where tablename='" + table + "'");
        return values.empty() ? "none" : values.front();
    }

    // The synchronisation's entry points as the app calls them, each run awaited (bounded in
    // real time) until its one result has come and nothing runs or waits any more.
    // Results as the callers get them, each once (true/false for the check-out refresh).
    struct Results {
        std::vector<std::string> texts;
        VeskCallBack::CallBackByOneObj callback() {
            return [this](std::any r) {
                if (r.type() == typeid(bool)) texts.push_back(std::any_cast<bool>(r) ? "true" : "false");
                else texts.push_back(std::any_cast<std::string>(r));
            };
        }
    };
    std::string await(Results& r, std::chrono::seconds limit = std::chrono::seconds(60)) {
        EXPECT_TRUE(runUntil([&] { return !r.texts.empty() && !SyncRuns::instance()->busy(); }, limit));
        EXPECT_TRUE(waitForWorkers());
        step().frames(3);
        EXPECT_EQ(r.texts.size(), 1u);
        return r.texts.empty() ? "" : r.texts.front();
    }
    std::string fullSync(bool autoall = false) {
        Results r;
        api().OnSynchronizeFromBack(autoall, r.callback());
        return await(r);
    }
    std::string uploadOnly() {
        Results r;
        api().OnUploadFromBack(r.callback());
        return await(r);
    }
    std::string checkoutRefresh() {
        Results r;
        api().getcheckoutvehicles("", r.callback());
        return await(r);
    }

    static void signIn(const std::string& account) { AppTool::SetString(std::string(ConstVar::KeyAccount), account, true); }

    std::vector<std::string> helpTexts;

private:
    platform::ScopedConnection helpTexts_;
};

}  // namespace sync_test
