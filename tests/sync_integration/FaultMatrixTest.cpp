// Every result of the three exchanges and every fault the stand-in server can inject, in each
// phase of a run where it fits: the result, the notice, what reached the server, the pick dates,
// and that nothing waiting for upload was lost. After each case a clean run ends "0" and leaves
// every waiting row on the server.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "sync_integration/IntegrationFixture.h"

namespace sync_integration {
namespace {

enum class Run { Full, Upload, Checkout };

// Pick dates after the case: all moved to the server time, or all as they were except a table
// whose merge failed (its pick date cleared).
struct Picks {
    bool advanced = false;
    std::string cleared;
};
const Picks kAdvanced{true, ""};
const Picks kKept{false, ""};
Picks clearedFor(const std::string& table) { return {false, table}; }

class FaultMatrixTest : public IntegrationTest {
public:
    using IntegrationTest::offline;
    // Nothing waits and every list and table passed a minute ago.
    void nothingDue() {
        const std::string ago = DateTime::now().addMinutes(-1).format("yyyy-MM-dd HH:mm:ss");
        exec("update vehicle set local_status = 0; update inspection_report set local_status = 0;"
             "update inspection_notes set local_status = 0; update t_download_table set pickdate = '" + ago + "';"
             "insert into t_upload_table (tablename, pickdate) values ('vehicle', '" + ago + "'), ('inspection_report', '" +
             ago + "'), ('inspection_notes', '" + ago + "')");
        AppTool::SetString(std::string(ConstVar::KeyLastGetUploadTablesTime), ago);
        AppTool::SetString(std::string(ConstVar::KeyLastGetDownloadTablesTime), ago);
    }

};

struct Case {
    const char* name;
    Run run;
    std::function<void(FaultMatrixTest&, fleet::FleetServer&)> inject;
    const char* code;
    bool notice;
    std::vector<std::string> made;   // endpoints that were asked
    std::vector<std::string> never;  // endpoints that were not
    Picks picks;
    std::vector<std::string> failedUploads{}, failedDownloads{};
};

using Inject = std::function<void(FaultMatrixTest&, fleet::FleetServer&)>;
Inject fault(const char* endpoint, fleet::Fault f, int n = 1) {
    return [endpoint, f, n](FaultMatrixTest&, fleet::FleetServer& s) { s.faults().script(endpoint, f, n); };
}
Inject certificate(fleet::CertificateFault f) {
    // Every handshake of the run fails: the client may retry on a fresh connection.
    return [f](FaultMatrixTest&, fleet::FleetServer& s) { s.faults().scriptCertificate(f, 20); };
}
const Inject kNone = [](FaultMatrixTest&, fleet::FleetServer&) {};

using F = fleet::Fault;
const std::vector<std::string> kWholeRun{"getsyncdate", "getsynchrouploadtables", "postsynchrodata", "getappconfig",
                                         "getsynchrodownloadtables", "getsynchrodata5"};

const std::vector<Case>& cases() {
    static const std::vector<Case> all{
        // ---- The full run's results
        {"complete", Run::Full, kNone, "0", false, kWholeRun, {}, kAdvanced},
        {"offline", Run::Full, [](FaultMatrixTest& t, fleet::FleetServer&) { t.offline(); }, "4", false, {}, {"getsyncdate"}, kKept},
        {"nothing due", Run::Full, [](FaultMatrixTest& t, fleet::FleetServer&) { t.nothingDue(); }, "5", false, {"getsyncdate"},
         {"postsynchrodata", "getsynchrodata5"}, kKept},
        // ---- Upload phase: the server time
        {"server time: status", Run::Full, fault("getsyncdate", F::httpStatus(503)), "1", true, {"getsyncdate"}, {"getsynchrouploadtables"}, kKept},
        {"server time: dropped", Run::Full, fault("getsyncdate", F::drop()), "1", true, {"getsyncdate"}, {"getsynchrouploadtables"}, kKept},
        {"server time: cut off", Run::Full, fault("getsyncdate", F::truncatedBody()), "1", true, {"getsyncdate"}, {"getsynchrouploadtables"}, kKept},
        {"server time: half a text", Run::Full, fault("getsyncdate", F::malformedJson()), "1", true, {"getsyncdate"}, {"getsynchrouploadtables"}, kKept},
        {"server time: empty", Run::Full, fault("getsyncdate", F::emptyBody()), "1", true, {"getsyncdate"}, {"getsynchrouploadtables"}, kKept},
        {"server time: no date", Run::Full, fault("getsyncdate", F::body("\"now\"")), "1", true, {"getsyncdate"}, {"getsynchrouploadtables"}, kKept},
        {"certificate: untrusted", Run::Full, certificate(fleet::CertificateFault::Untrusted), "1", true, {}, {"getsyncdate"}, kKept},
        {"certificate: wrong host", Run::Full, certificate(fleet::CertificateFault::WrongHost), "1", true, {}, {"getsyncdate"}, kKept},
        {"certificate: expired", Run::Full, certificate(fleet::CertificateFault::Expired), "1", true, {}, {"getsyncdate"}, kKept},
        // ---- Upload phase: the lists and the configuration
        {"upload list: status", Run::Full, fault("getsynchrouploadtables", F::httpStatus(500)), "1", true, {"getsynchrouploadtables"}, {"postsynchrodata"}, kKept},
        {"upload list: dropped", Run::Full, fault("getsynchrouploadtables", F::drop()), "1", true, {"getsynchrouploadtables"}, {"postsynchrodata"}, kKept},
        {"upload list: half a text", Run::Full, fault("getsynchrouploadtables", F::malformedJson()), "1", true, {"getsynchrouploadtables"}, {"postsynchrodata"}, kKept},
        {"configuration: status", Run::Full, fault("getappconfig", F::httpStatus(500)), "1", true, {"getappconfig"}, {"getsynchrodownloadtables", "postsynchrodata"}, kKept},
        {"configuration: dropped", Run::Full, fault("getappconfig", F::drop()), "1", true, {"getappconfig"}, {"getsynchrodownloadtables", "postsynchrodata"}, kKept},
        {"configuration: unreadable, passed over", Run::Full, fault("getappconfig", F::malformedJson()), "0", false, kWholeRun, {}, kAdvanced},
        {"download list: status", Run::Full, fault("getsynchrodownloadtables", F::httpStatus(500)), "1", true, {"getsynchrodownloadtables"}, {"postsynchrodata", "getsynchrodata5"}, kKept},
        {"download list: no list", Run::Full, fault("getsynchrodownloadtables", F::body("{}")), "1", true, {"getsynchrodownloadtables"}, {"postsynchrodata", "getsynchrodata5"}, kKept},
        // ---- Upload phase: a table's POST
        // No answer or an error status stops the run at that table: it fails, nothing is
        // downloaded, and the rows wait, marked, for the next run.
        {"post: status", Run::Full, fault("postsynchrodata", F::httpStatus(500)), "1", true, {"postsynchrodata"}, {"getsynchrodata5"}, kKept},
        {"post: dropped", Run::Full, fault("postsynchrodata", F::drop()), "1", true, {"postsynchrodata"}, {"getsynchrodata5"}, kKept},
        // The server's own refusal does not stop the run; the rows wait all the same.
        {"post: refused", Run::Full, fault("postsynchrodata", F::body("false")), "0", false, kWholeRun, {}, kAdvanced},
        {"post: empty", Run::Full, fault("postsynchrodata", F::emptyBody()), "0", false, kWholeRun, {}, kAdvanced},
        // The run stops at a listed table the app does not keep; the next run fetches the list
        // again rather than taking only the tables this one reached.
        {"post: a table answering 2", Run::Full,
         [](FaultMatrixTest&, fleet::FleetServer& s) {
             s.model().setUploadTables({"vehicle", "no_such_table", "inspection_report", "inspection_notes"});
         },
         "1", true, {"postsynchrodata"}, {"getsynchrodata5"}, kKept},
        // Stored, but the answer is lost: the rows stay marked and the next run stores them once more.
        {"post: cut off", Run::Full, fault("postsynchrodata", F::truncatedBody()), "1", true, {"postsynchrodata"}, {"getsynchrodata5"}, kKept},
        // ---- The download request
        {"download: status", Run::Full, fault("getsynchrodata5", F::httpStatus(500)), "1", true, {"getsynchrodata5"}, {}, kKept},
        {"download: dropped", Run::Full, fault("getsynchrodata5", F::drop()), "1", true, {"getsynchrodata5"}, {}, kKept},
        {"download: cut off", Run::Full, fault("getsynchrodata5", F::truncatedBody()), "1", true, {"getsynchrodata5"}, {}, kKept},
        {"download: half a text", Run::Full, fault("getsynchrodata5", F::malformedJson()), "1", true, {"getsynchrodata5"}, {}, kKept},
        {"download: damaged gzip", Run::Full, fault("getsynchrodata5", F::corruptGzip()), "1", true, {"getsynchrodata5"}, {}, kKept},
        {"download: half a gzip", Run::Full, fault("getsynchrodata5", F::truncatedGzip()), "1", true, {"getsynchrodata5"}, {}, kKept},
        {"download: empty", Run::Full, fault("getsynchrodata5", F::emptyBody()), "1", true, {"getsynchrodata5"}, {}, kKept},
        {"download: no list", Run::Full, fault("getsynchrodata5", F::body("2")), "1", true, {"getsynchrodata5"}, {}, kKept},
        {"download: not compressed", Run::Full, fault("getsynchrodata5", F::plainBody()), "1", true, {"getsynchrodata5"}, {}, kKept},
        {"download: marked gzip", Run::Full, fault("getsynchrodata5", F::gzipHeader()), "0", false, kWholeRun, {}, kAdvanced},
        // ---- The merge
        {"merge: vehicle unreadable", Run::Full, fault("getsynchrodata5", F::tableData("vehicle", "[{\"id\":")), "1", true, {"getsynchrodata5"}, {}, clearedFor("vehicle")},
        {"merge: report unreadable", Run::Full, fault("getsynchrodata5", F::tableData("inspection_report", "3")), "1", true, {"getsynchrodata5"}, {}, clearedFor("inspection_report")},
        {"merge: items unreadable", Run::Full, fault("getsynchrodata5", F::tableData("inspection_object", "{\"qorguid\": \"x\"}")), "1", true, {"getsynchrodata5"}, {}, clearedFor("inspection_object")},
        // A row that does not read is left out; the rest of its table merges as usual.
        {"merge: an unreadable row", Run::Full, fault("getsynchrodata5", F::tableData("vehicle", "[{\"id\": 5, \"qorguid\": \"s5\"}, {\"id\": \"x\", \"qorguid\": \"s6\"}]")), "0", false, kWholeRun, {}, kAdvanced},
        {"merge: duplicate qorguid", Run::Full, fault("getsynchrodata5", F::tableData("vehicle", "[{\"id\": 5, \"qorguid\": \"d\"}, {\"id\": 6, \"qorguid\": \"d\"}]")), "0", false, kWholeRun, {}, kAdvanced},
        {"merge: no qorguid", Run::Full, fault("getsynchrodata5", F::tableData("vehicle", "[{\"id\": 5, \"make\": \"bare\"}]")), "0", false, kWholeRun, {}, kAdvanced},
        // ---- Attachments: the run ends "0", the names are listed and go again next run
        {"attachment upload: status", Run::Full, fault("postattachdata", F::httpStatus(500)), "0", false, kWholeRun, {}, kAdvanced, {"pn.jpg"}},
        {"attachment upload: dropped", Run::Full, fault("postattachdata", F::drop()), "0", false, kWholeRun, {}, kAdvanced, {"pn.jpg"}},
        {"attachment fetch: missing", Run::Full, fault("Attachments", F::httpStatus(404)), "0", false, kWholeRun, {}, kAdvanced, {}, {"sr.jpg"}},
        {"attachment fetch: dropped", Run::Full, fault("Attachments", F::drop()), "0", false, kWholeRun, {}, kAdvanced, {}, {"sr.jpg"}},
        // ---- The upload-only run
        {"upload: complete", Run::Upload, kNone, "0", false, {"getsyncdate", "postsynchrodata"}, {"getsynchrodata5"}, kKept},
        {"upload: offline", Run::Upload, [](FaultMatrixTest& t, fleet::FleetServer&) { t.offline(); }, "4", false, {}, {"getsyncdate"}, kKept},
        {"upload: server time", Run::Upload, fault("getsyncdate", F::drop()), "1", true, {"getsyncdate"}, {"postsynchrodata"}, kKept},
        {"upload: upload list", Run::Upload, fault("getsynchrouploadtables", F::httpStatus(500)), "1", true, {"getsynchrouploadtables"}, {"postsynchrodata"}, kKept},
        {"upload: certificate", Run::Upload, certificate(fleet::CertificateFault::Untrusted), "1", true, {}, {"getsyncdate"}, kKept},
        {"upload: a table's post", Run::Upload, fault("postsynchrodata", F::httpStatus(500)), "1", true, {"postsynchrodata"}, {"getsynchrodata5"}, kKept},
        {"upload: a table refused", Run::Upload, fault("postsynchrodata", F::body("false")), "0", false, {"postsynchrodata"}, {"getsynchrodata5"}, kKept},
        // ---- The check-out refresh
        {"check-out: complete", Run::Checkout, kNone, "true", false, {"postsynchrodata", "getsynchrodata4"}, {"getsyncdate"}, kKept},
        {"check-out: dropped", Run::Checkout, fault("getsynchrodata4", F::drop()), "false", false, {"getsynchrodata4"}, {}, kKept},
        {"check-out: no tables", Run::Checkout, fault("getsynchrodata4", F::body("[]")), "false", false, {"getsynchrodata4"}, {}, kKept},
        {"check-out: not compressed", Run::Checkout, fault("getsynchrodata4", F::plainBody()), "false", false, {"getsynchrodata4"}, {}, kKept},
        {"check-out: damaged gzip", Run::Checkout, fault("getsynchrodata4", F::corruptGzip()), "false", false, {"getsynchrodata4"}, {}, kKept},
        // A merge that fails still answers true: the callers only wait for the answer.
        {"check-out: vehicle unreadable", Run::Checkout, fault("getsynchrodata4", F::tableData("vehicle", "[{\"id\":")), "true", false, {"getsynchrodata4"}, {}, kKept},
        {"check-out: its post fails", Run::Checkout, fault("postsynchrodata", F::httpStatus(500)), "true", false, {"postsynchrodata", "getsynchrodata4"}, {}, kKept},
    };
    return all;
}

TEST_F(FaultMatrixTest, EveryResultAndEveryFaultInEachPhaseLosesNothing) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        freshCase();
        c.inject(*this, server());
        const std::vector<std::string> before = pickDates();
        NothingLost lost(Q::dbPath());
        lost.take();
        ASSERT_EQ(lost.pending(), c.run == Run::Full && std::string(c.code) == "5" ? 0u : 3u);

        const std::string code = c.run == Run::Full ? fullSync() : c.run == Run::Upload ? uploadOnly() : checkoutRefresh();
        EXPECT_EQ(code, c.code);
        const std::string toast = toastText();
        if (c.notice) {
            EXPECT_EQ(toast, Q::kSyncFailedNotice);
        } else {
            EXPECT_NE(toast, Q::kSyncFailedNotice);
        }
        for (const std::string& e : c.made) EXPECT_FALSE(requests(e).empty()) << "not asked: " << e;
        for (const std::string& e : c.never) EXPECT_TRUE(requests(e).empty()) << "asked: " << e;
        std::vector<std::string> expected = before;
        for (std::size_t i = 0; i < kDownloads.size(); ++i) {
            if (c.picks.advanced) expected[i] = kServerTime;
            if (kDownloads[i] == c.picks.cleared) expected[i] = "NULL";
        }
        EXPECT_EQ(pickDates(), expected);
        settleFiles();
        auto uploads = failedUploads();
        std::sort(uploads.begin(), uploads.end());
        EXPECT_EQ(uploads, c.failedUploads);
        EXPECT_EQ(failedDownloads(), c.failedDownloads);
        expectNothingLost(lost);

        // A clean run afterwards: every waiting row is on the server and every listed file went.
        online();
        server().faults().clear();
        seedServer(model());
        server().log().clear();
        EXPECT_EQ(fullSync(true), "0");
        settleFiles();
        EXPECT_TRUE(column("select rowid from vehicle where local_status > 0 union all select rowid from inspection_report"
                           " where local_status > 0 union all select rowid from inspection_notes where local_status > 0")
                        .empty());
        for (const char* g : {"pv", "pr", "pn"}) {
            const char* table = g[1] == 'v' ? "vehicle" : g[1] == 'r' ? "inspection_report" : "inspection_notes";
            if (c.code != std::string("5")) {
                EXPECT_TRUE(model().findRow(table, "qorguid", g)) << g;
                // Sent again after a post whose answer was lost, it is still one row.
                EXPECT_EQ(model().rowsWhere(table, "qorguid", g).size(), 1u) << g;
            }
        }
        EXPECT_TRUE(failedUploads().empty());
        EXPECT_TRUE(failedDownloads().empty());
        for (const std::string& name : c.failedUploads) EXPECT_TRUE(model().file(fleet::FileKind::Attachment, name)) << name;
        if (!c.failedDownloads.empty()) {
            EXPECT_TRUE(std::filesystem::exists(Q::getAttachmentsPath() + "/sr.jpg"));
        }
    }
}

}  // namespace
}  // namespace sync_integration
