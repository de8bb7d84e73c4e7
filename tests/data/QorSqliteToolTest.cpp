/*
 * Runs the SQLite helper against a real database file that the fixture creates for each test. SQL
 * text and optional parameters go in; typed rows, counts or a success flag come back, and failures
 * give neutral results plus entries in the error log, read through errors(). The later tests
 * follow which connection a call uses: a fresh one by default, the kept one inside a use on the
 * same thread, or the shared one while QorVar::isAsyncing is true, which takes precedence. The
 * last test adds a second thread to check that transactions on the shared connection stay
 * separate.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <latch>
#include <string>
#include <thread>

#include "DatabaseTest.h"
#include "ExampleRows.h"
#include "data/KeptConnection.h"
#include "data/QorSqliteTool.h"

namespace {

// A user row with the columns the lookups need.
struct demo_user : JsonModel {
    std::optional<int32_t> fid;
    std::optional<std::string> faccount;
    JSON_MODEL(demo_user, JsonModel, fid, faccount)
};

class QorSqliteToolTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // The column and view probes below depend on this text: v_demo has an alias with blanks
        // inside its quotes, and v_demo2 spells its alias GroupId with capitals.
        createAppDatabase(std::string(kDemoCheckoutTable) +
                          ";\ncreate table t_user (\n  fid INTEGER ,\n  faccount TEXT \n);\n"
                          "create view v_demo as select id, vehicleid as \" groupid \", checkout_time from demo_checkout;\n"
                          "create view v_demo2 as select id as GroupId from demo_checkout;");
    }

    void insertRow(const std::string& values) {
        // ASSERT_TRUE leaves just this helper on failure; the calling test goes on without the
        // row.
        ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB("insert into demo_checkout " + values, "test"));
    }
};

}  // namespace

TEST_F(QorSqliteToolTest, TheDatabaseFileLivesInTheVehicleFolder) {
    EXPECT_EQ(QorSqliteTool::dbPath(), root() + "vehicle/vehicleinspection.sqlite");
    EXPECT_EQ(QorSqliteTool::connectionString(), "URI = file://" + root() + "vehicle/vehicleinspection.sqlite");
    EXPECT_TRUE(QorSqliteTool::hasDatabaseFile());
    EXPECT_EQ(QorSqliteTool::getAttachmentsPath(), root() + "attachments/");
    EXPECT_EQ(QorSqliteTool::getPdfAttachmentsPath(), root() + "inspectionreport/");
    EXPECT_TRUE(std::filesystem::is_directory(root() + "inspectionreport/"));

    std::filesystem::remove(QorSqliteTool::dbPath());
    EXPECT_FALSE(QorSqliteTool::hasDatabaseFile());
    writeFile(QorSqliteTool::dbPath(), "");
    // An empty file counts as no database, and the check removes it, as the next line confirms.
    EXPECT_FALSE(QorSqliteTool::hasDatabaseFile());
    EXPECT_FALSE(std::filesystem::exists(QorSqliteTool::dbPath()));
    // Without the file every primitive fails and no empty database appears in its place.
    EXPECT_TRUE(QorSqliteTool::SelectDatasFromSqliteDB<demo_checkout>("select * from demo_checkout", "t").empty());
    EXPECT_FALSE(QorSqliteTool::updateDataToSqliteDB("create table x (a)", "t"));
    EXPECT_FALSE(std::filesystem::exists(QorSqliteTool::dbPath()));
    // An empty batch succeeds without opening anything.
    EXPECT_TRUE(QorSqliteTool::updateDataToSqliteDB(std::vector<std::string>{}, "t"));
}

TEST_F(QorSqliteToolTest, TypedSelectsConvertByThePropertyType) {
    insertRow("(id, vehicleid, odometer, hight, confirmed, checkout_time, notes, local_status) values "
              "('1', 7, 12.5, 2.5, 1, '2024-03-05 07:08:09.1234567', NULL, NULL)");
    // The second row holds the same kinds of value in other forms: a number as text, True as a
    // word, dots in the time, and a real for an integer property.
    insertRow("(id, vehicleid, odometer_ms, confirmed, checkout_time, notes) values "
              "('2', '8', 3.0, 'True', '2024-03-05 07.08.09', 'x')");
    const auto rows = QorSqliteTool::SelectDatasFromSqliteDB<demo_checkout>(
        "select * from demo_checkout order by id", "t");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].vehicleid, 7);
    EXPECT_EQ(rows[0].odometer, 12.5);
    EXPECT_EQ(rows[0].hight, 2.5f);
    EXPECT_EQ(rows[0].confirmed, true);
    EXPECT_EQ(rows[0].checkout_time, DateTime::fromParts(2024, 3, 5, 7, 8, 9));
    EXPECT_EQ(rows[0].notes, "");               // NULL text reads as ""
    EXPECT_EQ(rows[0].local_status, std::nullopt);  // NULL number reads as no value
    EXPECT_EQ(rows[1].vehicleid, 8);
    EXPECT_EQ(rows[1].odometer_ms, 3);
    EXPECT_EQ(rows[1].confirmed, true);
    EXPECT_EQ(rows[1].checkout_time, DateTime::fromParts(2024, 3, 5, 7, 8, 9));

    // A date-time in an expression column (no declared type) reads too; a property the
    // query lacks keeps its value, and an ignored one is not read.
    const auto ex = QorSqliteTool::SelectDataFromSqliteDB<demo_checkoutEx>(
        "select 'T-1' as VehicleName, checkout_time as edit_dt, vehicleid, 'extra' as other from demo_checkout "
        "where id=@id",
        "t", {"vehicleid"}, {{"@id", "1"}});
    ASSERT_TRUE(ex);
    // The column is VehicleName and the property vehiclename: names match without regard to case.
    // The column other has no property and is passed over.
    EXPECT_EQ(ex->vehiclename, "T-1");
    EXPECT_EQ(ex->edit_dt, DateTime::fromParts(2024, 3, 5, 7, 8, 9));
    // The stored value is 7, but vehicleid is on the ignore list.
    EXPECT_EQ(ex->vehicleid, std::nullopt);
    EXPECT_EQ(ex->local_status, 1);
    EXPECT_FALSE(QorSqliteTool::SelectDataFromSqliteDB<demo_checkout>("select * from demo_checkout where 0", "t"));
}

TEST_F(QorSqliteToolTest, AColumnThatDoesNotConvertIsLoggedAndTheRowStillReturned) {
    // SQLite keeps text that is no number as it is, even in a numeric column, so these values
    // reach the reader as text.
    insertRow("(id, vehicleid, local_status) values ('1', 'seven', 'x')");
    const auto rows = QorSqliteTool::SelectDatasFromSqliteDB<demo_checkout>("select * from demo_checkout", "t");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, "1");
    EXPECT_EQ(rows[0].vehicleid, std::nullopt);
    // A failed conversion leaves the constructed 1 in place, unlike a NULL, which clears the
    // property.
    EXPECT_EQ(rows[0].local_status, 1);
    EXPECT_EQ(errors(), (std::vector<std::string>{"vehicleid****Input string was not in a correct format.",
                                                  "local_status****Input string was not in a correct format."}));
}

TEST_F(QorSqliteToolTest, FailedQueriesGiveNeutralResultsAndLogTheirTag) {
    EXPECT_TRUE(QorSqliteTool::SelectDatasFromSqliteDB<demo_checkout>("select * from nosuch", "qor103").empty());
    // One failure makes three entries: the SQL text comes first and the tagged message last.
    ASSERT_EQ(errors().size(), 3u);
    EXPECT_EQ(errors()[0], "select * from nosuch");
    EXPECT_EQ(errors()[2].rfind("qor CommonQuery==>qor103\r\n", 0), 0u);
    EXPECT_FALSE(QorSqliteTool::SelectDataFromSqliteDB<demo_checkout>("select * from nosuch", "qor103"));

    clearErrors();
    std::vector<int> seen;
    // The first row is read as 1; GetInt32 throws on 'x', the exception leaves the callback, and
    // the tool catches it and logs it under the tag.
    QorSqliteTool::SelectDatasFromSqliteDB("select 1 union all select 'x'", "qor105_2", [&](SqliteDataReader* r) {
        while (r->Read()) seen.push_back(r->GetInt32(0));
    });
    EXPECT_EQ(seen, (std::vector<int>{1}));  // what the callback collected stays
    EXPECT_EQ(errors(), (std::vector<std::string>{"SelectDatasFromSqliteDB==>qor105_2\r\nInput string was not in a "
                                                  "correct format."}));
}

TEST_F(QorSqliteToolTest, CountsAndProbes) {
    insertRow("(id, vehicleid) values ('1', 7)");
    insertRow("(id, vehicleid) values ('2', 8)");
    EXPECT_EQ(QorSqliteTool::getCountTable("demo_checkout"), 2);
    EXPECT_EQ(QorSqliteTool::getCountTable("demo_checkout", "vehicleid=@v", {{"@v", 8}}), 1);
    clearErrors();
    EXPECT_EQ(QorSqliteTool::getCountTable("nosuch"), 0);
    ASSERT_EQ(errors().size(), 3u);
    // The table name is quoted as an identifier, and the log repeats the statement exactly, double
    // blank included.
    EXPECT_EQ(errors()[0], "select count(*)  from \"nosuch\" ");
    EXPECT_EQ(errors()[2].rfind("qor getCountTable1", 0), 0u);

    struct Probe {
        const char* what;
        bool result;
        bool expected;
    };
    // The probes run while this array is built; the loop afterwards just compares. A column must
    // match as a whole name in its exact case, with surrounding blanks ignored, while the view
    // text search ignores case. So odometer_m fails although odometer_ms begins with it, and
    // groupid fails against GroupId.
    const Probe probes[] = {
        {"table", QorSqliteTool::TableExist("demo_checkout"), true},
        {"a view is no table", QorSqliteTool::TableExist("v_demo"), false},
        {"view", QorSqliteTool::ViewExist("v_demo"), true},
        {"missing view", QorSqliteTool::ViewExist("v_none"), false},
        {"view text", QorSqliteTool::HasViewSql("v_demo", "as \" groupid \""), true},
        {"view text ignoring case", QorSqliteTool::HasViewSql("v_demo", "SELECT ID"), true},
        {"missing view text", QorSqliteTool::HasViewSql("v_demo", "odometer"), false},
        {"column between blanks", QorSqliteTool::HasTableColumn("demo_checkout", "odometer_ms"), true},
        {"column name is a prefix", QorSqliteTool::HasTableColumn("demo_checkout", "odometer_m"), false},
        {"column with blanks around", QorSqliteTool::HasViewColumn("v_demo", "groupid"), true},
        {"column in another case", QorSqliteTool::HasViewColumn("v_demo2", "groupid"), false},
        {"column of a missing object", QorSqliteTool::HasViewColumn("v_none", "id"), false},
    };
    for (const Probe& p : probes) EXPECT_EQ(p.result, p.expected) << p.what;
}

TEST_F(QorSqliteToolTest, UsersAreFoundByAccountOrById) {
    // The second user has -1 as account and 7 as id, so a search for -1 can succeed through the
    // account alone.
    ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB(
        std::vector<std::string>{"insert into t_user values (42, 'Driver.One')", "insert into t_user values (7, '-1')"},
        "t"));
    EXPECT_EQ(QorSqliteTool::getUserByAccount<demo_user>("driver.one")->fid, 42);
    // No account is called 42, so the text is taken as a number and compared with fid.
    EXPECT_EQ(QorSqliteTool::getUserByAccount<demo_user>("42")->faccount, "Driver.One");
    EXPECT_EQ(QorSqliteTool::getUserByAccount<demo_user>("-1")->fid, 7);
    // The quotes count as part of the account text, so the condition does not widen to match the
    // stored users.
    EXPECT_FALSE(QorSqliteTool::getUserByAccount<demo_user>("x' or '1'='1"));
    EXPECT_FALSE(QorSqliteTool::getUserByAccount<demo_user>("43"));
}

TEST_F(QorSqliteToolTest, ABatchWhoseThirdStatementFailsLeavesNothing) {
    // The first two inserts are valid on their own; the count of 0 afterwards shows they are
    // rolled back with the third.
    EXPECT_FALSE(QorSqliteTool::updateDataToSqliteDB(
        std::vector<std::string>{"insert into demo_checkout (id) values('1')", "insert into demo_checkout (id) values('2')",
                                 "insert into demo_checkout (nosuch) values('3')"},
        "qor90"));
    EXPECT_EQ(appColumn("select count(*) from demo_checkout"), (std::vector<std::string>{"0"}));

    std::vector<int> progress;
    const auto record = [&](int i, const std::string&) { progress.push_back(i); };
    const std::vector<std::string> two{"insert into demo_checkout (id) values('1')",
                                       "insert into demo_checkout (id) values('2')"};
    EXPECT_TRUE(QorSqliteTool::updateDataToSqliteDB(two, "t", {}, record));
    EXPECT_TRUE(progress.empty());
    QorVar::isAsyncing = true;
    EXPECT_TRUE(QorSqliteTool::updateDataToSqliteDB(two, "t", {}, record));
    EXPECT_EQ(progress, (std::vector<int>{0, 1}));
}

TEST_F(QorSqliteToolTest, ASynchronisationSharesOneConnectionUntilItIsClosed) {
    EXPECT_TRUE(QorSqliteTool::SelectDatasFromSqliteDB<demo_checkout>("select * from demo_checkout", "t").empty());
    EXPECT_EQ(QorSqliteTool::_sqliteHelper, nullptr);  // outside a sync each call had its own

    QorVar::isAsyncing = true;
    QorSqliteTool::getCountTable("demo_checkout");
    const auto shared = QorSqliteTool::GetHelper();
    QorSqliteTool::getCountTable("demo_checkout");
    EXPECT_EQ(QorSqliteTool::GetHelper(), shared);
    EXPECT_TRUE(shared->IsOpen());

    QorSqliteTool::GetHelper()->CloseConnection();
    // The table is empty, so 0 is also its true count; the two checks that follow show that a new,
    // open helper replaced the closed one.
    EXPECT_EQ(QorSqliteTool::getCountTable("demo_checkout"), 0);
    EXPECT_NE(QorSqliteTool::GetHelper(), shared);
    EXPECT_TRUE(QorSqliteTool::GetHelper()->IsOpen());
}

// A temporary table lives on the connection that made it, so it shows which connection each
// call used: inside a Use every call shares the kept one, outside it each opens its own again,
// and a synchronisation's shared connection still comes first.
TEST_F(QorSqliteToolTest, AKeptConnectionServesEveryCallOfItsThreadWhileInUse) {
    // The insert works just where kept_marker exists, so its result tells whether the call ran on
    // the connection that made the table.
    const auto seesTemp = [] {
        return QorSqliteTool::updateDataToSqliteDB("insert into kept_marker values (1)", "test");
    };
    QorSqliteTool::KeptConnection kept;
    {
        // The use lasts as long as this variable, so it needs a name; an unnamed result would end
        // at once.
        const auto use = kept.use();
        ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB("create temp table kept_marker (x INTEGER)", "test"));
        EXPECT_TRUE(seesTemp()) << "the next call is on the same connection";
        EXPECT_EQ(QorSqliteTool::getCountTable("kept_marker"), 1);
        std::thread other([&] { EXPECT_FALSE(seesTemp()) << "another thread opens its own"; });
        other.join();
    }
    EXPECT_FALSE(seesTemp()) << "outside the use each call has a fresh connection";
    {
        const auto use = kept.use();
        EXPECT_TRUE(seesTemp()) << "still open for the next use";
        QorVar::isAsyncing = true;
        EXPECT_FALSE(seesTemp()) << "a synchronisation's connection comes first";
        QorVar::isAsyncing = false;
    }
    // A temporary table goes with its connection, so closing is what makes the marker vanish for
    // the next use.
    kept.close();
    {
        const auto use = kept.use();
        EXPECT_FALSE(seesTemp()) << "closed: the next use opens a new one";
    }
}

namespace {

// Whether the kernel has the thread asleep: blocked, on a lock for instance. Where the kernel
// does not say, it counts as asleep, so that a test waiting for it never hangs.
bool asleep(pid_t thread) {
    // On Linux each thread has a stat file under its own thread id, which is not the process id.
    std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/stat");
    if (!in) return true;
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // "tid (name) S ...": the name may hold blanks and parentheses, the state follows the last ')'.
    const size_t close = stat.rfind(')');
    // With 12 (a) b) S 1 the last parenthesis is at index 8 and the state at 10. A text cut short
    // gives false rather than a read past the end.
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'S';
}

}  // namespace

// While a worker's batch runs on the shared connection, a statement of another thread waits
// for it instead of landing inside its transaction, so the worker's rollback cannot take it
// along. The batch holds on until the other statement has either run (the fault) or is asleep
// waiting for the connection, however long the machine takes to get it there.
TEST_F(QorSqliteToolTest, AnotherThreadsStatementNeverRunsInsideAWorkersTransaction) {
    // Puts both threads on the shared connection; with separate ones the mix-up tested here could
    // not arise.
    QorVar::isAsyncing = true;
    std::latch inBatch(1);       // the worker's transaction is open
    std::latch otherStarted(1);  // the other thread is about to run its statement
    std::atomic<pid_t> otherThread{0};
    std::atomic<bool> otherDone{false};
    // Plain bools suffice for this and the next: the worker writes them and the main thread reads
    // them after join, which orders the accesses.
    bool otherRanDuringBatch = false;
    bool batchResult = true;
    std::thread worker([&] {
        std::lock_guard async(QorSqliteTool::_lockAsync);
        // The second statement names a table that does not exist, so the batch fails and its first
        // insert is undone.
        batchResult = QorSqliteTool::updateDataToSqliteDB(
            std::vector<std::string>{"insert into demo_checkout (id) values('worker')", "insert into nosuch values(1)"},
            "merge", {}, [&](int, const std::string&) {
                // Order matters: announce the open transaction, wait until the other thread is
                // about to run, then hold the transaction until that thread has finished or
                // sleeps.
                inBatch.count_down();
                otherStarted.wait();
                while (!otherDone && !asleep(otherThread)) std::this_thread::yield();
                otherRanDuringBatch = otherDone;
            });
    });
    // The other thread starts once the transaction is open, so its statement is sure to meet it.
    inBatch.wait();
    std::thread other([&] {
        // The id is stored before the latch opens, so the worker does not look up thread 0.
        otherThread = ::gettid();
        otherStarted.count_down();
        EXPECT_TRUE(QorSqliteTool::updateDataToSqliteDB("insert into demo_checkout (id) values('main')", "t"));
        otherDone = true;
    });
    worker.join();
    other.join();
    EXPECT_FALSE(otherRanDuringBatch);
    EXPECT_FALSE(batchResult);
    EXPECT_EQ(appColumn("select id from demo_checkout"), (std::vector<std::string>{"main"}));
}
