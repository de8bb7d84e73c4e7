// The bar's cancel in each phase of a full run: no result reaches the caller, the run stays
// marked unfinished, every flag is cleared, a request of the host that has nothing to do with
// the run still answers, and the next run ends "0" with the waiting rows on the server.
#include <any>
#include <chrono>
#include <string>
#include <vector>

#include "fleet-server/DemoData.h"
#include "operations/QorSqliteTool+People.h"
#include "sync_integration/IntegrationFixture.h"

namespace sync_integration {
namespace {

using namespace std::chrono_literals;
using F = fleet::Fault;

class CancelTest : public IntegrationTest {
protected:
    // Cancels the running sync once ready() holds, then checks everything a cancel promises.
    void cancelWhen(const std::function<bool()>& ready, std::chrono::milliseconds longestDelay,
                    const std::function<void()>& afterCancel = {}, const std::function<void()>& afterNextRun = {}) {
        setPref(ConstVar::KeyGlobalStartingSync, 0);
        NothingLost lost(Q::dbPath());
        lost.take();
        const std::vector<std::string> picks = pickDates();
        Results running;
        api().OnSynchronizeFromBack(true, running.callback());
        ASSERT_TRUE(runUntil(ready, 30s));
        Q::CancelFunction()();
        ASSERT_TRUE(runUntil([] { return !SyncRuns::instance()->busy(); }));
        EXPECT_TRUE(waitForWorkers());
        // The held-back reply arrives meanwhile and must change nothing.
        runFor(longestDelay + 300ms);
        EXPECT_TRUE(running.texts.empty()) << running.texts.front();
        EXPECT_EQ(pref(ConstVar::KeyGlobalStartingSync), 1);
        EXPECT_FALSE(bar().node().activeSelf());
        EXPECT_EQ(pickDates(), picks);
        expectNothingLost(lost);
        if (afterCancel) afterCancel();

        // The host still answers a request of its own.
        bool answered = false;
        Q::GetBookingByVehicleId(1, [&answered](std::any, std::any) { answered = true; });
        EXPECT_TRUE(runUntil([&] { return answered; }, 20s));
        EXPECT_FALSE(requests("getlistbooking").empty());

        // The next run goes through and takes the waiting rows up.
        server().faults().clear();
        EXPECT_EQ(fullSync(true), "0");
        for (const auto& [table, guid] : {std::pair{"vehicle", "pv"}, {"inspection_report", "pr"}, {"inspection_notes", "pn"}})
            EXPECT_TRUE(model().findRow(table, "qorguid", guid)) << guid;
        EXPECT_TRUE(column("select rowid from vehicle where local_status > 0").empty());
        EXPECT_EQ(pickDates(), std::vector<std::string>(3, kServerTime));
        if (afterNextRun) afterNextRun();
    }
    // The uploads of one file the server was asked for.
    std::size_t fileUploads(const std::string& name) {
        std::size_t n = 0;
        for (const auto& r : requests("postattachdata"))
            for (const auto& part : r.parts)
                if (part.fileName == name) ++n;
        return n;
    }
};

TEST_F(CancelTest, InEachPhaseOfTheExchanges) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::chrono::milliseconds>> held;  // endpoint, delay
        const char* cancelAt;                                                 // once this is asked
    };
    const std::vector<Case> cases{
        {"server time", {{"getsyncdate", 1500ms}}, "getsyncdate"},
        {"a table's post", {{"postsynchrodata", 1500ms}}, "postsynchrodata"},
        {"an attachment", {{"postattachdata", 1500ms}, {"postattachdata", 1500ms}, {"getsynchrodata5", 1500ms}}, "postattachdata"},
        {"the download request", {{"getsynchrodata5", 1500ms}}, "getsynchrodata5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        for (const auto& [endpoint, delay] : c.held) server().faults().script(endpoint, F::delayed(delay));
        const std::string at = c.cancelAt;
        const bool cutFile = at == "postattachdata";
        std::size_t uploadsBefore = 0;
        // A file cut off stays listed as failed, and the next run sends it once.
        const auto cut = [&] {
            if (!cutFile) return;
            EXPECT_EQ(failedUploads(), std::vector<std::string>{"pn.jpg"});
            uploadsBefore = fileUploads("pn.jpg");
        };
        const auto sentAgain = [&] {
            if (!cutFile) return;
            settleFiles();
            EXPECT_EQ(fileUploads("pn.jpg"), uploadsBefore + 1);
            EXPECT_TRUE(failedUploads().empty());
        };
        cancelWhen([&] { return !requests(at).empty(); }, 1500ms, cut, sentAgain);
    }
}

// A long merge on its worker: cancelled while it writes, the table is as before or wholly merged.
TEST_F(CancelTest, DuringAMerge) {
    freshCase([](fleet::FleetModel& m) {
        fleet::seedDemoFleet(m);
        fleet::generateLargeDataSet(m, {20000, 20, 7});
        m.setDownloadTables({"vehicle", "inspection_report", "inspection_object"});
    });
    const std::string before = column("select count(*) from inspection_object").front();
    const std::string served = std::to_string(model().rows("inspection_object").size() + std::stoi(before));
    cancelWhen([] { return Q::_isTasking.load(); }, 0ms, [&] {
        // What the cancelled merge left: nothing of it or all of it.
        const std::string left = column("select count(*) from inspection_object").front();
        EXPECT_TRUE(left == before || left == served) << left;
    });
    // The next run brought the rest.
    EXPECT_EQ(column("select count(*) from inspection_object").front(), served);
}

}  // namespace
}  // namespace sync_integration
