// Every result of the three exchanges and every fault the stand-in server can inject, in each
// phase of a run where it fits: the result, the notice, what reached the server, the pick dates,
// and that nothing waiting for upload was lost. After each case a clean run ends "0" and leaves
// every waiting row on the server.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/AppConfig.h"
#include "operations/QorSqliteTool+Vehicles.h"
#include "sync_integration/IntegrationFixture.h"

namespace sync_integration {
namespace {

// Drives synchronisation runs against a scripted server from one table of cases. Each row of the
// table names a run, a function that injects the trouble, and the outcome expected of it. The
// first test walks the rows: it rebuilds server and local data, injects, snapshots what waits,
// runs, compares, then lifts the trouble and runs once more. The order matters, because injecting
// may rewrite the local rows and dates that the snapshot reads. The second test follows a single
// row that has no qorguid through two lost answers.
enum class Run { Full, Upload, Checkout };

// Pick dates after the case: all moved to the server time, or all as they were except a table
// whose merge failed (its pick date cleared).
struct Picks {
    // True expects the server time for each table in kDownloads; false expects the dates read just
    // before the run, whatever the inject function made of them.
    bool advanced = false;
    // A table name from kDownloads, or empty to match none of them. It is applied after
    // `advanced`, so it would win if both were set.
    std::string cleared;
};
const Picks kAdvanced{true, ""};
// Also expected of upload-only and check-out runs that succeed: in this table only a full run
// ending "0" moves the pick dates.
const Picks kKept{false, ""};
Picks clearedFor(const std::string& table) { return {false, table}; }

// The inject functions are lambdas outside the fixture, so they can't reach its protected members.
// This class makes public what they call, and `offline` is lifted from the base for the same
// reason.
class FaultMatrixTest : public IntegrationTest {
public:
    using IntegrationTest::offline;
    // Nothing waits and every list and table passed a minute ago.
    void nothingDue() {
        // One text serves both the tables' pick dates and the two list times, so all of them count
        // as equally recent.
        const std::string ago = DateTime::now().addMinutes(-1).format("yyyy-MM-dd HH:mm:ss");
        // freshCase() leaves t_download_table with its three rows but t_upload_table empty, hence
        // an update for the one and an insert for the other. With the marks set to 0, NothingLost
        // has no row to watch, which is why the test expects 0 pending for this case.
        exec("update vehicle set local_status = 0; update inspection_report set local_status = 0;"
             "update inspection_notes set local_status = 0; update t_download_table set pickdate = '" + ago + "';"
             "insert into t_upload_table (tablename, pickdate) values ('vehicle', '" + ago + "'), ('inspection_report', '" +
             ago + "'), ('inspection_notes', '" + ago + "')");
        // freshCase() deletes both keys, which stands for lists that were not fetched yet. Without
        // these two values the run would have lists to fetch and could not end "5".
        AppTool::SetString(std::string(ConstVar::KeyLastGetUploadTablesTime), ago);
        AppTool::SetString(std::string(ConstVar::KeyLastGetDownloadTablesTime), ago);
    }
    // The rows still waiting for upload, by qorguid.
    std::vector<std::string> marked() {
        // Any mark above 0 counts: freshCase() gives the note a 2 and the other two rows a 1. The
        // sort makes the result independent of the table order, so it can be compared directly
        // with kAllMarked.
        return column("select qorguid from (select qorguid from vehicle where local_status > 0 union all select qorguid from"
                      " inspection_report where local_status > 0 union all select qorguid from inspection_notes where"
                      " local_status > 0) order by qorguid");
    }

};

// Rows are filled by position, so a new field belongs at the end with a default, or each row below
// shifts. The last three fields are left out where they don't matter: `{}, {"sr.jpg"}` after the
// marks sets only failedDownloads, and `{}, {}, true` reaches readingKept.
struct Case {
    const char* name;
    Run run;
    // Called after freshCase() and before the snapshot, so it may change local rows as well as the
    // server.
    std::function<void(FaultMatrixTest&, fleet::FleetServer&)> inject;
    // The run's answer as text: a digit for the full and upload-only runs, "true" or "false" for
    // the check-out refresh. The value "5" also tells the test that nothing was waiting in this
    // case.
    const char* code;
    // Looks only for the failed-sync notice. False allows another toast, or none.
    bool notice;
    // Each must be asked at least once; neither the order nor the number of requests is checked.
    std::vector<std::string> made;   // endpoints that were asked
    // Usually the step right after the faulty one, which shows that the run stopped there and did
    // not carry on.
    std::vector<std::string> never;  // endpoints that were not
    Picks picks;
    // Compared as a whole vector with marked(), so the names must be in ascending order.
    std::vector<std::string> marked;  // the rows (qorguid) still waiting for upload after the run
    // The upload names are compared after sorting, so list them in ascending order; the download
    // names are compared in the order the app keeps them.
    std::vector<std::string> failedUploads{}, failedDownloads{};
    bool readingKept = false;  // the odometer reading waits for the next run's report
};

using Inject = std::function<void(FaultMatrixTest&, fleet::FleetServer&)>;
// The lambda runs long after this function has returned, so it captures by value. For `endpoint`
// that copies only the pointer, so callers must pass a string literal or other text that outlives
// the table.
Inject fault(const char* endpoint, fleet::Fault f, int n = 1) {
    return [endpoint, f, n](FaultMatrixTest&, fleet::FleetServer& s) { s.faults().script(endpoint, f, n); };
}
// Names no endpoint, since the handshake comes before any request. That is why the certificate
// rows expect even "getsyncdate" to be absent from the server's log.
Inject certificate(fleet::CertificateFault f) {
    // Every handshake of the run fails: the client may retry on a fresh connection.
    return [f](FaultMatrixTest&, fleet::FleetServer& s) { s.faults().scriptCertificate(f, 20); };
}
// A reply that never ends, under a bound small enough for a test.
Inject endless(const char* endpoint) {
    return [endpoint](FaultMatrixTest&, fleet::FleetServer& s) {
        // The bound is a static setting of the app, not of the server, so a new server does not
        // reset it. The test puts the earlier value back before its clean run; otherwise 262144
        // bytes would limit all later cases too.
        AppConfig::setMaxReplyBytes(256 * 1024);
        s.faults().script(endpoint, fleet::Fault::endless());
    };
}
// Does nothing, but must exist: calling an empty std::function throws std::bad_function_call.
const Inject kNone = [](FaultMatrixTest&, fleet::FleetServer&) {};
// The note, the report and the vehicle that freshCase() marks, in the order marked() returns them.
// Its other vehicle, "ov", has mark 0 and must not turn up.
const std::vector<std::string> kAllMarked{"pn", "pr", "pv"};
const std::vector<std::string> kNoneMarked{};
// The units went up; the rest waits.
const std::vector<std::string> kUnitsSent{"pn", "pr"};

using F = fleet::Fault;
// A set to look for, not a sequence. The real order differs: the rows where "getappconfig" or
// "getsynchrodownloadtables" fails expect no "postsynchrodata", so both are asked before the first
// table is posted.
const std::vector<std::string> kWholeRun{"getsyncdate", "getsynchrouploadtables", "postsynchrodata", "getappconfig",
                                         "getsynchrodownloadtables", "getsynchrodata5"};

// To read a row, take "post: refused table". The server refuses only inspection_report, so the
// vehicle before it in the list goes up and "pv" loses its mark. The run stops there with "1" and
// the notice, no data is asked for, the pick dates stay, and "pn" and "pr" still wait, which is
// kUnitsSent.
const std::vector<Case>& cases() {
    static const std::vector<Case> all{
        // ---- The full run's results
        {"complete", Run::Full, kNone, "0", false, kWholeRun, {}, kAdvanced, kNoneMarked},
        {"offline", Run::Full, [](FaultMatrixTest& t, fleet::FleetServer&) { t.offline(); }, "4", false, {}, {"getsyncdate"}, kKept, kAllMarked},
        {"nothing due", Run::Full, [](FaultMatrixTest& t, fleet::FleetServer&) { t.nothingDue(); }, "5", false, {"getsyncdate"},
         {"postsynchrodata", "getsynchrodata5"}, kKept, kNoneMarked},
        // ---- Upload phase: the server time
        {"server time: status", Run::Full, fault("getsyncdate", F::httpStatus(503)), "1", true, {"getsyncdate"}, {"getsynchrouploadtables"}, kKept, kAllMarked},
        {"server time: dropped", Run::Full, fault("getsyncdate", F::drop()), "1", true, {"getsyncdate"}, {"getsynchrouploadtables"}, kKept, kAllMarked},
        {"server time: cut off", Run::Full, fault("getsyncdate", F::truncatedBody()), "1", true, {"getsyncdate"}, {"getsynchrouploadtables"}, kKept, kAllMarked},
        {"server time: half a text", Run::Full, fault("getsyncdate", F::malformedJson()), "1", true, {"getsyncdate"}, {"getsynchrouploadtables"}, kKept, kAllMarked},
        {"server time: empty", Run::Full, fault("getsyncdate", F::emptyBody()), "1", true, {"getsyncdate"}, {"getsynchrouploadtables"}, kKept, kAllMarked},
        {"server time: no date", Run::Full, fault("getsyncdate", F::body("\"now\"")), "1", true, {"getsyncdate"}, {"getsynchrouploadtables"}, kKept, kAllMarked},
        {"certificate: untrusted", Run::Full, certificate(fleet::CertificateFault::Untrusted), "1", true, {}, {"getsyncdate"}, kKept, kAllMarked},
        {"certificate: wrong host", Run::Full, certificate(fleet::CertificateFault::WrongHost), "1", true, {}, {"getsyncdate"}, kKept, kAllMarked},
        {"certificate: expired", Run::Full, certificate(fleet::CertificateFault::Expired), "1", true, {}, {"getsyncdate"}, kKept, kAllMarked},
        // ---- Upload phase: the lists and the configuration
        {"upload list: status", Run::Full, fault("getsynchrouploadtables", F::httpStatus(500)), "1", true, {"getsynchrouploadtables"}, {"postsynchrodata"}, kKept, kAllMarked},
        {"upload list: dropped", Run::Full, fault("getsynchrouploadtables", F::drop()), "1", true, {"getsynchrouploadtables"}, {"postsynchrodata"}, kKept, kAllMarked},
        {"upload list: half a text", Run::Full, fault("getsynchrouploadtables", F::malformedJson()), "1", true, {"getsynchrouploadtables"}, {"postsynchrodata"}, kKept, kAllMarked},
        // Nothing at all is no list, not a list without tables.
        {"upload list: empty", Run::Full, fault("getsynchrouploadtables", F::emptyBody()), "1", true, {"getsynchrouploadtables"}, {"postsynchrodata"}, kKept, kAllMarked},
        {"upload list: no array", Run::Full, fault("getsynchrouploadtables", F::body("{\"name\": \"vehicle\"}")), "1", true, {"getsynchrouploadtables"}, {"postsynchrodata"}, kKept, kAllMarked},
        {"upload list: endless", Run::Full, endless("getsynchrouploadtables"), "1", true, {"getsynchrouploadtables"}, {"postsynchrodata"}, kKept, kAllMarked},
        {"configuration: status", Run::Full, fault("getappconfig", F::httpStatus(500)), "1", true, {"getappconfig"}, {"getsynchrodownloadtables", "postsynchrodata"}, kKept, kAllMarked},
        {"configuration: dropped", Run::Full, fault("getappconfig", F::drop()), "1", true, {"getappconfig"}, {"getsynchrodownloadtables", "postsynchrodata"}, kKept, kAllMarked},
        {"configuration: unreadable, passed over", Run::Full, fault("getappconfig", F::malformedJson()), "0", false, kWholeRun, {}, kAdvanced, kNoneMarked},
        {"download list: status", Run::Full, fault("getsynchrodownloadtables", F::httpStatus(500)), "1", true, {"getsynchrodownloadtables"}, {"postsynchrodata", "getsynchrodata5"}, kKept, kAllMarked},
        {"download list: no list", Run::Full, fault("getsynchrodownloadtables", F::body("{}")), "1", true, {"getsynchrodownloadtables"}, {"postsynchrodata", "getsynchrodata5"}, kKept, kAllMarked},
        // ---- Upload phase: a table's POST
        // Any answer but "true" stops the run at that table: it fails, nothing is downloaded,
        // and the rows wait, marked, for the next run.
        {"post: status", Run::Full, fault("postsynchrodata", F::httpStatus(500)), "1", true, {"postsynchrodata"}, {"getsynchrodata5"}, kKept, kAllMarked},
        {"post: dropped", Run::Full, fault("postsynchrodata", F::drop()), "1", true, {"postsynchrodata"}, {"getsynchrodata5"}, kKept, kAllMarked},
        {"post: refused", Run::Full, fault("postsynchrodata", F::body("false")), "1", true, {"postsynchrodata"}, {"getsynchrodata5"}, kKept, kAllMarked},
        {"post: refused table", Run::Full, [](FaultMatrixTest&, fleet::FleetServer& s) { s.model().setUploadRefused("inspection_report", true); },
         "1", true, {"postsynchrodata"}, {"getsynchrodata5"}, kKept, kUnitsSent},
        {"post: empty", Run::Full, fault("postsynchrodata", F::emptyBody()), "1", true, {"postsynchrodata"}, {"getsynchrodata5"}, kKept, kAllMarked},
        {"post: half a text", Run::Full, fault("postsynchrodata", F::malformedJson()), "1", true, {"postsynchrodata"}, {"getsynchrodata5"}, kKept, kAllMarked},
        {"post: endless", Run::Full, endless("postsynchrodata"), "1", true, {"postsynchrodata"}, {"getsynchrodata5"}, kKept, kAllMarked},
        // The run stops at a listed table the app does not keep; the next run fetches the list
        // again rather than taking only the tables this one reached.
        {"post: a table answering 2", Run::Full,
         [](FaultMatrixTest&, fleet::FleetServer& s) {
             // The unknown table stands second on purpose. The vehicle is posted before the run
             // reaches it and the other two are not, so the case shows both sides of the stop.
             // seedServer() sets the usual list again before the clean run.
             s.model().setUploadTables({"vehicle", "no_such_table", "inspection_report", "inspection_notes"});
         },
         "1", true, {"postsynchrodata"}, {"getsynchrodata5"}, kKept, kUnitsSent},
        // Stored, but the answer is lost: the rows stay marked and the next run stores them once more.
        {"post: cut off", Run::Full, fault("postsynchrodata", F::truncatedBody()), "1", true, {"postsynchrodata"}, {"getsynchrodata5"}, kKept, kAllMarked},
        // ---- The download request
        {"download: status", Run::Full, fault("getsynchrodata5", F::httpStatus(500)), "1", true, {"getsynchrodata5"}, {}, kKept, kNoneMarked},
        {"download: dropped", Run::Full, fault("getsynchrodata5", F::drop()), "1", true, {"getsynchrodata5"}, {}, kKept, kNoneMarked},
        {"download: cut off", Run::Full, fault("getsynchrodata5", F::truncatedBody()), "1", true, {"getsynchrodata5"}, {}, kKept, kNoneMarked},
        {"download: half a text", Run::Full, fault("getsynchrodata5", F::malformedJson()), "1", true, {"getsynchrodata5"}, {}, kKept, kNoneMarked},
        {"download: damaged gzip", Run::Full, fault("getsynchrodata5", F::corruptGzip()), "1", true, {"getsynchrodata5"}, {}, kKept, kNoneMarked},
        {"download: half a gzip", Run::Full, fault("getsynchrodata5", F::truncatedGzip()), "1", true, {"getsynchrodata5"}, {}, kKept, kNoneMarked},
        {"download: empty", Run::Full, fault("getsynchrodata5", F::emptyBody()), "1", true, {"getsynchrodata5"}, {}, kKept, kNoneMarked},
        {"download: no list", Run::Full, fault("getsynchrodata5", F::body("2")), "1", true, {"getsynchrodata5"}, {}, kKept, kNoneMarked},
        {"download: not compressed", Run::Full, fault("getsynchrodata5", F::plainBody()), "1", true, {"getsynchrodata5"}, {}, kKept, kNoneMarked},
        {"download: marked gzip", Run::Full, fault("getsynchrodata5", F::gzipHeader()), "0", false, kWholeRun, {}, kAdvanced, kNoneMarked},
        // ---- The merge
        {"merge: vehicle unreadable", Run::Full, fault("getsynchrodata5", F::tableData("vehicle", "[{\"id\":")), "1", true, {"getsynchrodata5"}, {}, clearedFor("vehicle"), kNoneMarked},
        {"merge: report unreadable", Run::Full, fault("getsynchrodata5", F::tableData("inspection_report", "3")), "1", true, {"getsynchrodata5"}, {}, clearedFor("inspection_report"), kNoneMarked},
        {"merge: items unreadable", Run::Full, fault("getsynchrodata5", F::tableData("inspection_object", "{\"qorguid\": \"x\"}")), "1", true, {"getsynchrodata5"}, {}, clearedFor("inspection_object"), kNoneMarked},
        // A row that does not read is left out; the rest of its table merges as usual.
        {"merge: an unreadable row", Run::Full, fault("getsynchrodata5", F::tableData("vehicle", "[{\"id\": 5, \"qorguid\": \"s5\"}, {\"id\": \"x\", \"qorguid\": \"s6\"}]")), "0", false, kWholeRun, {}, kAdvanced, kNoneMarked},
        {"merge: duplicate qorguid", Run::Full, fault("getsynchrodata5", F::tableData("vehicle", "[{\"id\": 5, \"qorguid\": \"d\"}, {\"id\": 6, \"qorguid\": \"d\"}]")), "0", false, kWholeRun, {}, kAdvanced, kNoneMarked},
        {"merge: no qorguid", Run::Full, fault("getsynchrodata5", F::tableData("vehicle", "[{\"id\": 5, \"make\": \"bare\"}]")), "0", false, kWholeRun, {}, kAdvanced, kNoneMarked},
        // ---- Attachments: the run ends "0", the names are listed and go again next run
        {"attachment upload: status", Run::Full, fault("postattachdata", F::httpStatus(500)), "0", false, kWholeRun, {}, kAdvanced, kNoneMarked, {"pn.jpg"}},
        {"attachment upload: dropped", Run::Full, fault("postattachdata", F::drop()), "0", false, kWholeRun, {}, kAdvanced, kNoneMarked, {"pn.jpg"}},
        {"attachment fetch: missing", Run::Full, fault("Attachments", F::httpStatus(404)), "0", false, kWholeRun, {}, kAdvanced, kNoneMarked, {}, {"sr.jpg"}},
        {"attachment upload: endless", Run::Full, endless("postattachdata"), "0", false, kWholeRun, {}, kAdvanced, kNoneMarked, {"pn.jpg"}},
        {"attachment fetch: dropped", Run::Full, fault("Attachments", F::drop()), "0", false, kWholeRun, {}, kAdvanced, kNoneMarked, {}, {"sr.jpg"}},
        // ---- The odometer report: the run ends "0", the reading waits for the next run's report
        {"odometer: status", Run::Full, fault("setOdometerAndHour", F::httpStatus(500)), "0", false, kWholeRun, {}, kAdvanced, kNoneMarked, {}, {}, true},
        {"odometer: dropped", Run::Full, fault("setOdometerAndHour", F::drop()), "0", false, kWholeRun, {}, kAdvanced, kNoneMarked, {}, {}, true},
        {"odometer: refused", Run::Full, fault("setOdometerAndHour", F::body(R"({"success":false,"result":""})")), "0", false, kWholeRun, {}, kAdvanced, kNoneMarked, {}, {}, true},
        {"odometer: false", Run::Full, fault("setOdometerAndHour", F::body("false")), "0", false, kWholeRun, {}, kAdvanced, kNoneMarked, {}, {}, true},
        {"odometer: empty", Run::Full, fault("setOdometerAndHour", F::emptyBody()), "0", false, kWholeRun, {}, kAdvanced, kNoneMarked, {}, {}, true},
        {"odometer: half a text", Run::Full, fault("setOdometerAndHour", F::malformedJson()), "0", false, kWholeRun, {}, kAdvanced, kNoneMarked, {}, {}, true},
        {"odometer: endless", Run::Full, endless("setOdometerAndHour"), "0", false, kWholeRun, {}, kAdvanced, kNoneMarked, {}, {}, true},
        // ---- The upload-only run
        {"upload: complete", Run::Upload, kNone, "0", false, {"getsyncdate", "postsynchrodata"}, {"getsynchrodata5"}, kKept, kNoneMarked},
        {"upload: offline", Run::Upload, [](FaultMatrixTest& t, fleet::FleetServer&) { t.offline(); }, "4", false, {}, {"getsyncdate"}, kKept, kAllMarked},
        {"upload: server time", Run::Upload, fault("getsyncdate", F::drop()), "1", true, {"getsyncdate"}, {"postsynchrodata"}, kKept, kAllMarked},
        {"upload: upload list", Run::Upload, fault("getsynchrouploadtables", F::httpStatus(500)), "1", true, {"getsynchrouploadtables"}, {"postsynchrodata"}, kKept, kAllMarked},
        {"upload: certificate", Run::Upload, certificate(fleet::CertificateFault::Untrusted), "1", true, {}, {"getsyncdate"}, kKept, kAllMarked},
        {"upload: a table's post", Run::Upload, fault("postsynchrodata", F::httpStatus(500)), "1", true, {"postsynchrodata"}, {"getsynchrodata5"}, kKept, kAllMarked},
        {"upload: upload list empty", Run::Upload, fault("getsynchrouploadtables", F::emptyBody()), "1", true, {"getsynchrouploadtables"}, {"postsynchrodata"}, kKept, kAllMarked},
        {"upload: a table refused", Run::Upload, fault("postsynchrodata", F::body("false")), "1", true, {"postsynchrodata"}, {"getsynchrodata5"}, kKept, kAllMarked},
        {"upload: a table's post empty", Run::Upload, fault("postsynchrodata", F::emptyBody()), "1", true, {"postsynchrodata"}, {"getsynchrodata5"}, kKept, kAllMarked},
        {"upload: a table's post endless", Run::Upload, endless("postsynchrodata"), "1", true, {"postsynchrodata"}, {"getsynchrodata5"}, kKept, kAllMarked},
        {"upload: odometer refused", Run::Upload, fault("setOdometerAndHour", F::body("false")), "0", false, {"postsynchrodata"}, {"getsynchrodata5"}, kKept, kNoneMarked, {}, {}, true},
        {"upload: attachment refused", Run::Upload, fault("postattachdata", F::httpStatus(500)), "0", false, {"postsynchrodata"}, {"getsynchrodata5"}, kKept, kNoneMarked, {"pn.jpg"}},
        // ---- The check-out refresh
        {"check-out: complete", Run::Checkout, kNone, "true", false, {"postsynchrodata", "getsynchrodata4"}, {"getsyncdate"}, kKept, kUnitsSent},
        {"check-out: dropped", Run::Checkout, fault("getsynchrodata4", F::drop()), "false", false, {"getsynchrodata4"}, {}, kKept, kUnitsSent},
        {"check-out: no tables", Run::Checkout, fault("getsynchrodata4", F::body("[]")), "false", false, {"getsynchrodata4"}, {}, kKept, kUnitsSent},
        {"check-out: not compressed", Run::Checkout, fault("getsynchrodata4", F::plainBody()), "false", false, {"getsynchrodata4"}, {}, kKept, kUnitsSent},
        {"check-out: damaged gzip", Run::Checkout, fault("getsynchrodata4", F::corruptGzip()), "false", false, {"getsynchrodata4"}, {}, kKept, kUnitsSent},
        // A merge that fails still answers true: the callers only wait for the answer.
        {"check-out: vehicle unreadable", Run::Checkout, fault("getsynchrodata4", F::tableData("vehicle", "[{\"id\":")), "true", false, {"getsynchrodata4"}, {}, kKept, kUnitsSent},
        {"check-out: its post fails", Run::Checkout, fault("postsynchrodata", F::httpStatus(500)), "true", false, {"postsynchrodata", "getsynchrodata4"}, {}, kKept, kAllMarked},
    };
    return all;
}

// All cases share one test body, so SetUp runs once and freshCase() has to undo what the previous
// case left. A failed EXPECT lets the remaining cases run, while a failed ASSERT ends the whole
// table at that row.
TEST_F(FaultMatrixTest, EveryResultAndEveryFaultInEachPhaseLosesNothing) {
    // Read before the first case, since endless() lowers it.
    const std::uint64_t cap = AppConfig::maxReplyBytes();
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        // Must come before the injection: it starts the server that the faults are then scripted
        // on, and rewrites the rows that nothingDue() changes.
        freshCase();
        c.inject(*this, server());
        // Taken after the injection, because nothingDue() moves the dates to a minute ago and
        // those are the ones that must be kept.
        const std::vector<std::string> before = pickDates();
        NothingLost lost(Q::dbPath());
        lost.take();
        // Guards the check itself: with no row waiting, the comparison after the run would pass
        // without proving anything. The code is turned into a std::string because comparing two
        // char pointers would compare addresses.
        ASSERT_EQ(lost.pending(), c.run == Run::Full && std::string(c.code) == "5" ? 0u : 3u);

        // Each of the three starts its run and hands back the answer as text, so one comparison
        // with `code` serves them all.
        const std::string code = c.run == Run::Full ? fullSync() : c.run == Run::Upload ? uploadOnly() : checkoutRefresh();
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(marked(), c.marked);
        // Read before settleFiles(), which lets more frames pass, and a toast goes away with time.
        const std::string toast = toastText();
        if (c.notice) {
            EXPECT_EQ(toast, Q::kSyncFailedNotice);
        } else {
            // Not a check for an empty toast: a run without this notice may still show something
            // else.
            EXPECT_NE(toast, Q::kSyncFailedNotice);
        }
        for (const std::string& e : c.made) EXPECT_FALSE(requests(e).empty()) << "not asked: " << e;
        for (const std::string& e : c.never) EXPECT_TRUE(requests(e).empty()) << "asked: " << e;
        // Starts from the dates before the run and overwrites only what the case says. For "merge:
        // vehicle unreadable" the result is "NULL" for vehicle and 2024-03-01 08:00:00 for the
        // other two tables.
        std::vector<std::string> expected = before;
        for (std::size_t i = 0; i < kDownloads.size(); ++i) {
            if (c.picks.advanced) expected[i] = kServerTime;
            // The text "NULL" stands for a cleared date, as pickDate() returns it. An empty
            // `cleared` equals no table name and changes nothing.
            if (kDownloads[i] == c.picks.cleared) expected[i] = "NULL";
        }
        EXPECT_EQ(pickDates(), expected);
        // File transfers go on beside the run and may end after its answer, so the lists of failed
        // names are read only once the requests have finished.
        settleFiles();
        auto uploads = failedUploads();
        // The order in which uploads fail is not part of what is tested.
        std::sort(uploads.begin(), uploads.end());
        EXPECT_EQ(uploads, c.failedUploads);
        EXPECT_EQ(failedDownloads(), c.failedDownloads);
        // freshCase() has one completed report, so there is at most one reading. Runs that stop
        // before that report is uploaded expect 0 as well, because the reading comes with the
        // upload.
        EXPECT_EQ(Q::pendingOdometerReadings().size(), c.readingKept ? 1u : 0u);
        // Has to stand before the clean run, which uploads the rows and would hide a loss. It also
        // checks that the run left no loading count or busy flag behind.
        expectNothingLost(lost);

        // A clean run afterwards: every waiting row is on the server once, every listed file and
        // the reading went.
        AppConfig::setMaxReplyBytes(cap);
        // Needed after the offline cases; for the others it changes nothing.
        online();
        // Drops faults that were scripted but not used up, such as the rest of the 20 failed
        // handshakes.
        server().faults().clear();
        model().setUploadRefused("inspection_report", false);
        // Brings back the usual table lists, which a case may have replaced. The rows are
        // upserted, so those already on the server are not doubled.
        seedServer(model());
        // From here on the log holds only the clean run, so requests of the faulty run don't count
        // in settleFiles().
        server().log().clear();
        // Must end "0" even after the case that has just ended "5".
        EXPECT_EQ(fullSync(true), "0");
        settleFiles();
        EXPECT_TRUE(column("select rowid from vehicle where local_status > 0 union all select rowid from inspection_report"
                           " where local_status > 0 union all select rowid from inspection_notes where local_status > 0")
                        .empty());
        // The second letter of the qorguid picks the table: "pv" is looked up in vehicle, "pr" in
        // inspection_report and "pn" in inspection_notes.
        for (const char* g : {"pv", "pr", "pn"}) {
            const char* table = g[1] == 'v' ? "vehicle" : g[1] == 'r' ? "inspection_report" : "inspection_notes";
            // In the "5" case nothingDue() cleared the marks before anything was sent, so these
            // rows never go to the server and can't be looked for there.
            if (c.code != std::string("5")) {
                EXPECT_TRUE(model().findRow(table, "qorguid", g)) << g;
                // Sent again after a post whose answer was lost, it is still one row.
                EXPECT_EQ(model().rowsWhere(table, "qorguid", g).size(), 1u) << g;
            }
        }
        EXPECT_TRUE(failedUploads().empty());
        EXPECT_TRUE(failedDownloads().empty());
        EXPECT_TRUE(Q::pendingOdometerReadings().empty());
        // Without an uploaded report there is no reading either, so the "5" case is left out here
        // too.
        if (c.code != std::string("5")) {
            const auto reports = model().posts("setOdometerAndHour");
            // An ASSERT, because back() on an empty list is undefined behaviour.
            ASSERT_FALSE(reports.empty());
            // The odometer value freshCase() gives the report. The last report is the one that
            // counts, since a faulty run may have posted one before it.
            EXPECT_EQ(json::parse(reports.back().body)["odometer"].get<double>(), 1234);
        }
        for (const std::string& name : c.failedUploads) EXPECT_TRUE(model().file(fleet::FileKind::Attachment, name)) << name;
        if (!c.failedDownloads.empty()) {
            // freshCase() deletes this file, so finding it proves that it was fetched during this
            // case and is not left over from an earlier one.
            EXPECT_TRUE(std::filesystem::exists(Q::getAttachmentsPath() + "/sr.jpg"));
        }
    }
}

// A notice (trigger_message, no qorguid) whose post the server stored but whose answer was cut
// off goes again with the next runs; the server holds it once, by the fid it was made with.
TEST_F(FaultMatrixTest, ANoticeWhoseAnswerIsLostIsHeldOnce) {
    freshCase();
    // Clears the three usual rows so that the notice is the only thing to post, which the count of
    // posts at the end relies on. Unit 101 is added with mark 0 for the same reason: it is there
    // for the notice to refer to, not to be uploaded.
    exec("update vehicle set local_status = 0; update inspection_report set local_status = 0;"
         "update inspection_notes set local_status = 0;"
         "insert into vehicle (id, vehicleid, qorguid, status, prev_status, edit_by, edit_dt, local_status)"
         " values (101, 101, 'tv', 2, 3, 'driver1', '2024-03-20 09:00:00', 0)");
    // Stops here if no notice was made, since the checks below would then fail for the wrong
    // reason.
    ASSERT_FALSE(Q::addtriggermessageforvehicle(nullptr, 101, "T-101", "").empty());
    // The wording follows from the unit's status 2 in the row above. The blank at the end is part
    // of the title and is needed to find it.
    const std::string title = "Unit T-101 status changed to Out of service ";
    // Two cut-off answers, one for each pass of the loop; the third post is answered in full.
    server().faults().script("postsynchrodata", F::truncatedBody(), 2);
    // The first pass shows that the server stores the notice although the run fails. The second
    // shows that storing it again adds no row, while the local mark stays 1 so that it will go
    // once more.
    for (int cut = 0; cut < 2; ++cut) {
        EXPECT_EQ(fullSync(), "1");
        EXPECT_EQ(column("select local_status from trigger_message"), std::vector<std::string>{"1"});
        EXPECT_EQ(model().rowsWhere("trigger_message", "ftitle", title).size(), 1u);
        // Lets the failure notice disappear before the next run starts.
        noToast();
    }
    EXPECT_EQ(fullSync(), "0");
    EXPECT_EQ(column("select local_status from trigger_message"), std::vector<std::string>{"0"});
    // One post for each run: two cut off and one answered. A higher number would mean that a run
    // had retried within itself or had posted another table.
    EXPECT_EQ(requests("postsynchrodata").size(), 3u);
    const auto held = model().rowsWhere("trigger_message", "ftitle", title);
    ASSERT_EQ(held.size(), 1u);
    // Compared as text: dump() writes a number as its bare digits, which is how column() returns
    // it. A fid stored as a string would come out in quotes and not match.
    EXPECT_EQ(held[0]["fid"].dump(), column("select fid from trigger_message").front());
}

}  // namespace
}  // namespace sync_integration
