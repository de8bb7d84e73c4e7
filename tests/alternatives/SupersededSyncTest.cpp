// The earlier per-table synchronisation routines, the check-out download and the timing
// routines, against the stand-in fleet server over HTTPS on loopback.
#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "alternatives/QorSqliteTool+SupersededReads.h"
#include "alternatives/QorSqliteTool+SupersededSync.h"
#include "fleet-server/FaultScript.h"
#include "operations/OperationsFixture.h"

namespace operations_test {
namespace {

// The routines answer through a callback with a number. As the tests below pin it down, 0 means
// merged or accepted, 1 means there was nothing to do and 2 means failure.
class SupersededSyncTest : public OperationsTest {
protected:
    void SetUp() override {
        OperationsTest::SetUp();
        // With both bookkeeping tables empty, a row found later can only come from the routine
        // under test.
        exec("delete from t_download_table");
        exec("delete from t_upload_table");
    }

    // Starts the routine on the host and runs frames until its callback has answered.
    std::optional<int> run(const std::function<platform::Routine(VeskCallBack::CallBackByOneObj)>& make) {
        // Shared with the callback, because a late answer may arrive after the wait has given up
        // and this function has returned.
        auto result = std::make_shared<std::optional<int>>();
        const VeskCallBack::CallBackByOneObj done = [result](std::any value) { *result = std::any_cast<int>(value); };
        host().startRoutine(make(done));
        EXPECT_TRUE(runUntil([result] { return result->has_value(); })) << "no answer";
        // Without an answer this is nullopt, which equals none of the expected numbers, so the
        // calling check fails as well.
        return *result;
    }
    std::optional<int> downloadOne(const std::string& table) {
        return run([&](auto done) { return Q::goDownloadTableData(QorApi::downloadDataUrl2, table, done); });
    }
    std::optional<int> downloadMany(const std::string& reply) {
        // The scripted reply decides what is merged; the table list sent with the request stays
        // the same for every caller.
        server().faults().script("getsynchrodata2", fleet::Fault::body(reply));
        return run([](auto done) {
            return Q::goDownloadTableData2(QorApi::downloadDataUrl2, "[{\"name\": \"trailer\"}]", done);
        });
    }
    std::string pickDate(const std::string& table) {
        return value("select ifnull(pickdate, 'NULL') from t_download_table where tablename = '" + table + "'");
    }
    // The id goes in unquoted and so arrives as a number; the plate serves as both name and
    // trailerlic.
    static std::string trailerRows(const std::string& id, const std::string& plate) {
        return "[{\"id\": " + id + ", \"name\": \"" + plate + "\", \"trailerlic\": \"" + plate + "\", \"qorguid\": \"g" +
               id + "\"}]";
    }
    static std::string item(const std::string& table, const std::string& rows) {
        // The rows are dumped as a JSON string inside the item. That way a cut-off row text can be
        // sent while the reply around it still parses, and only that one item fails.
        return "{\"tablename\": \"" + table + "\", \"tabledata\": " + fleet::Json(rows).dump() + "}";
    }
};

TEST_F(SupersededSyncTest, OneTableDownloadMergesAndDatesOnlyAGoodMergeOfAKnownTable) {
    ASSERT_EQ(downloadOne("trailer"), 0);
    EXPECT_EQ(countRows("trailer"), static_cast<int>(model().rows("trailer").size()));
    EXPECT_NE(pickDate("trailer"), "<none>");

    // One reply that must not date its table, with the answer the callback has to give.
    struct Case {
        const char* name;
        std::string table;
        fleet::Fault fault;
        int result;
    };
    // Blanks around an empty list still mean nothing to do, and so does a table that is not known,
    // even with a good row in the reply. A dropped connection and cut-off JSON are failures.
    const std::vector<Case> cases{
        {"blank list", "category", fleet::Fault::body(" [] "), 1},
        {"empty", "category", fleet::Fault::emptyBody(), 1},
        {"transport", "category", fleet::Fault::drop(), 2},
        {"unknown table", "no_such_table", fleet::Fault::body(trailerRows("1", "X")), 1},
        {"failed merge", "category", fleet::Fault::body("[{\"id\": "), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server().faults().script("getsynchrodata2", c.fault);
        EXPECT_EQ(downloadOne(c.table), c.result);
        // The cases use tables other than trailer, which the download above has already dated.
        EXPECT_EQ(pickDate(c.table), "<none>");
    }
}

TEST_F(SupersededSyncTest, WhileASynchronisationRunsTheMergeIsDoneBeforeThePickDateIsWritten) {
    // These routines merge on the main thread also while the live engine runs: the answer and
    // the pick date follow the merge's outcome, never a merge still on its way on a worker.
    QorVar::isAsyncing = true;
    Q::GetHelper()->CloseConnection();  // a shared connection an earlier test left open
    server().faults().script("getsynchrodata2", fleet::Fault::body("[{\"id\": "));
    EXPECT_EQ(downloadOne("category"), 2);
    EXPECT_EQ(pickDate("category"), "<none>");
    server().faults().script("getsynchrodata2", fleet::Fault::body(trailerRows("9502", "TR-SYNC")));
    // The callback itself counts the rows. A count of 1 at that moment proves that the merge was
    // over before the answer, while -1 would mean the callback never ran.
    auto result = std::make_shared<std::optional<int>>();
    auto rowsAtAnswer = std::make_shared<int>(-1);
    const VeskCallBack::CallBackByOneObj done = [this, result, rowsAtAnswer](std::any value) {
        *rowsAtAnswer = countRows("trailer", "name = 'TR-SYNC'");
        *result = std::any_cast<int>(value);
    };
    // Started directly and not through downloadOne, whose callback only stores the result.
    host().startRoutine(Q::goDownloadTableData(QorApi::downloadDataUrl2, "trailer", done));
    ASSERT_TRUE(runUntil([result] { return result->has_value(); }));
    EXPECT_EQ(*result, std::optional<int>(0));
    EXPECT_EQ(*rowsAtAnswer, 1);
    EXPECT_NE(pickDate("trailer"), "<none>");
    Q::GetHelper()->CloseConnection();
    // The flag is static and outlives the test, so it is put back for the tests that follow.
    QorVar::isAsyncing = false;
}

TEST_F(SupersededSyncTest, AStoredPickDateThatDoesNotReadAsksForTheWholeTable) {
    exec("insert into t_download_table (tablename, pickdate) values ('trailer', 'not a date')");
    // With the table empty, the full row count below can only be reached if the server sent every
    // row and not just recent changes.
    exec("delete from trailer");
    ASSERT_EQ(downloadOne("trailer"), 0);
    EXPECT_EQ(countRows("trailer"), static_cast<int>(model().rows("trailer").size()));
}

TEST_F(SupersededSyncTest, ASeveralTableReplyFailsWhenAnyItemFailed) {
    const std::string good = item("trailer", trailerRows("9501", "TR-NEW"));
    const std::string bad = item("category", "[{\"id\": ");
    const std::string none = item("category", "[]");
    // The bad item comes first and the good one last: the items after a failure are still merged,
    // and a later success does not hide the 2.
    EXPECT_EQ(downloadMany("[" + bad + "," + none + "," + good + "]"), 2);
    EXPECT_EQ(countRows("trailer", "name = 'TR-NEW'"), 1);
    // The same items with the failure last, so the result cannot depend on the order.
    EXPECT_EQ(downloadMany("[" + good + "," + none + "," + bad + "]"), 2);
    EXPECT_EQ(pickDate("category"), "<none>");
    // An item with no rows does not lower the result when another one merged.
    EXPECT_EQ(downloadMany("[" + good + "," + none + "]"), 0);
    // An empty outer list has no items at all and is answered with 1, unlike a list whose items
    // are empty.
    EXPECT_EQ(downloadMany("[]"), 1);
    server().faults().script("getsynchrodata2", fleet::Fault::httpStatus(500));
    EXPECT_EQ(run([](auto done) { return Q::goDownloadData2(QorApi::downloadDataUrl2, "[]", done); }), 2);
}

TEST_F(SupersededSyncTest, AnUploadCountsOnlyWhenTheServerSaidExactlyTrue) {
    // Marks every report as waiting for upload, so a routine that cleared the marks too early
    // would show.
    exec("update inspection_report set local_status = 1");
    const int marked = countRows("inspection_report", "local_status = 1");
    // With no marked rows the comparisons below would hold whatever the routine did.
    ASSERT_GT(marked, 0);
    // Another case, a leading blank and a plain refusal: the reply is compared exactly, and each
    // of them leaves the rows marked.
    for (const char* reply : {"True", " true", "false"}) {
        SCOPED_TRACE(reply);
        server().faults().script("postsynchrodata", fleet::Fault::body(reply));
        EXPECT_EQ(run([](auto done) { return Q::goUploadData_old(QorApi::uploadDataUrl, "[]", "inspection_report", done); }), 2);
        EXPECT_EQ(countRows("inspection_report", "local_status = 1"), marked);
    }
    server().faults().script("postsynchrodata", fleet::Fault::body("true"));
    EXPECT_EQ(run([](auto done) { return Q::goUploadData_old(QorApi::uploadDataUrl, "[]", "inspection_report", done); }), 0);
    // Only after the exact reply are the marks cleared, although the uploaded list itself was
    // empty.
    EXPECT_EQ(countRows("inspection_report", "local_status = 1"), 0);
    EXPECT_NE(value("select count(*) from t_upload_table where tablename = 'inspection_report'"), "0");
}

TEST_F(SupersededSyncTest, TheCheckoutDownloadMergesUnitRowsAndTellsFailures) {
    const auto download = [this]() {
        auto answer = std::make_shared<std::optional<bool>>();
        Q::getcheckoutvehicles("driver1", [answer](std::any ok) { *answer = std::any_cast<bool>(ok); });
        EXPECT_TRUE(runUntil([answer] { return answer->has_value(); }));
        // A missing answer counts as a failed download.
        return answer->value_or(false);
    };
    exec("delete from vehicle");
    EXPECT_TRUE(download());
    EXPECT_EQ(countRows("vehicle"), static_cast<int>(model().rows("vehicle").size()));
    // Exactly one request: the routine must not ask again after a good reply.
    EXPECT_EQ(server().log().forEndpoint("getcheckoutvehicles").size(), 1u);

    // Only an exact "[]" means nothing: with blanks around it goes to the merge, which is empty.
    server().faults().script("getcheckoutvehicles", fleet::Fault::body(" [] "));
    EXPECT_TRUE(download());
    server().faults().script("getcheckoutvehicles", fleet::Fault::drop());
    EXPECT_FALSE(download());
    server().faults().script("getcheckoutvehicles", fleet::Fault::body("[{\"vehicleid\": "));
    EXPECT_FALSE(download());
}

TEST_F(SupersededSyncTest, TimersRunOnTheGameClockAndTheAwaitedRoutineEnds) {
    Q::_timeOutedTempTest = false;
    host().startRoutine(Q::WaitTimeOutTemp(1.5f));
    // The flag must still be unset after 60 frames and set after 100. With frames of a sixtieth of
    // a second, 1.5 seconds are 90 frames, which lies between the two.
    step().frames(60);
    EXPECT_FALSE(Q::_timeOutedTempTest);
    step().frames(40);
    EXPECT_TRUE(Q::_timeOutedTempTest);

    Q::_timeOuted2Test = false;
    // Static as well, so the value is kept here and put back at the end of the test.
    const int estimate = Q::_TaskingTimeout;
    Q::_TaskingTimeout = 1;
    host().startRoutine(Q::WaitTimeOut2());
    // Due after more than 170 and at most 190 frames, clearly later than the 1.5 second wait
    // above, although the timeout is set to 1.
    step().frames(170);
    EXPECT_FALSE(Q::_timeOuted2Test);
    step().frames(20);
    EXPECT_TRUE(Q::_timeOuted2Test);

    Q::_TaskingTimeout = 0;
    std::future<void> ended = Q::RunIEnumeratorStringTestAsync();
    // Asks with a zero wait so that frames go on between the questions. Blocking on the future
    // here would stop the frames that move the routine along.
    EXPECT_TRUE(runUntil([&ended] { return ended.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    // An exception thrown inside the routine is stored in the future and comes out only at get().
    EXPECT_NO_THROW(ended.get());
    Q::_TaskingTimeout = estimate;
}

}  // namespace
}  // namespace operations_test
