// The app killed outright while a large download of item rows is being written, then started
// again on the same data folder: the table is as it was or wholly merged, never in part, its
// pick date is unchanged, the rows waiting for upload are intact and the database is sound;
// the next synchronisation brings the server's rows.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "fleet-server/DemoData.h"
#include "fleet-server/FleetServer.h"
#include "host/SeedDatabases.h"
#include "sync_integration/AppProcess.h"

namespace sync_integration {
namespace {

using namespace std::chrono_literals;

class KillRestartTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::path(::testing::TempDir()) / ("vi-kill-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        server_.clock().set("2024-03-20 10:20:30");
        fleet::seedDemoFleet(server_.model());
        // Large enough that the merge is still writing when the kill comes, small enough that the
        // next run's merge ends within a scenario step's real-time bound in the sanitizer build.
        fleet::generateLargeDataSet(server_.model(), {30000, 20, 11});
        server_.model().setDownloadTables({"vehicle", "inspection_report", "inspection_object"});
        // The waiting row stays waiting: the server lists no table for upload (a refused upload
        // would end the run before its download).
        server_.model().setUploadTables({});
        server_.start();
    }
    void TearDown() override {
        server_.stop();
        fs::remove_all(folder_);
    }
    std::string one(const AppProcess& app, const std::string& sql) {
        const auto values = seed_databases::column(app.dbPath(), sql);
        return values.empty() ? "none" : values.front();
    }

    fs::path folder_;
    fleet::FleetServer server_;
};

TEST_F(KillRestartTest, AKillDuringALargeMergeLeavesTheTableWholeAndTheNextRunMergesIt) {
    AppProcess app(folder_, server_.baseUrl(), server_.caCertPath().string());
    // The first start makes the data folder from the seed.
    ASSERT_EQ(app.run("frames 2\n"), 0) << app.output();
    ASSERT_TRUE(seed_databases::exec(app.dbPath(),
                                     "insert into vehicle (id, qorguid, make, local_status) values (900, 'kp', 'mine', 1);"
                                     "delete from t_download_table where tablename = 'inspection_object';"
                                     "insert into t_download_table (tablename, pickdate) values ('inspection_object', '2024-01-02 03:04:05')"));
    const std::string rowsBefore = one(app, "select count(*) from inspection_object");
    const std::string served = std::to_string(server_.model().rows("inspection_object").size() + std::stoul(rowsBefore));

    ASSERT_TRUE(app.start("scene SceneIndex\nsync autoall\nexpect-sync \"0\"\n"));
    // The write step's line for its first statement: the transaction is open and being written.
    ASSERT_TRUE(app.waitForOutput("inspection_object--0--row data", 120s)) << app.output();
    app.kill(SIGKILL);

    // Started again, the app opens the folder as the kill left it.
    ASSERT_EQ(app.run("frames 2\n"), 0) << app.output();
    const std::string rowsAfter = one(app, "select count(*) from inspection_object");
    EXPECT_TRUE(rowsAfter == rowsBefore || rowsAfter == served) << rowsAfter << " of " << served;
    EXPECT_EQ(one(app, "pragma integrity_check"), "ok");
    EXPECT_EQ(one(app, "select pickdate from t_download_table where tablename = 'inspection_object'"), "2024-01-02 03:04:05");
    EXPECT_EQ(one(app, "select make || ':' || local_status from vehicle where qorguid = 'kp'"), "mine:1");

    // The next run merges the table.
    ASSERT_EQ(app.run("scene SceneIndex\nsync autoall\nexpect-sync \"0\"\n", 180s), 0) << app.output();
    EXPECT_EQ(one(app, "select count(*) from inspection_object"), served);
    EXPECT_EQ(one(app, "select pickdate from t_download_table where tablename = 'inspection_object'"), "2024-03-20 10:20:30");
    EXPECT_EQ(one(app, "select make || ':' || local_status from vehicle where qorguid = 'kp'"), "mine:1");
    EXPECT_EQ(one(app, "pragma integrity_check"), "ok");
}

}  // namespace
}  // namespace sync_integration
