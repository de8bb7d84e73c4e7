// The synchronisation as the app starts it: the full run and the upload-only run through the
// server-API component against the stand-in fleet server, their results and what they leave in
// the preferences, and one exchange at a time when starts overlap.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <any>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/AppConfig.h"
#include "data/ConstVar.h"
#include "data/DateTime.h"
#include "fleet-server/FaultScript.h"
#include "host/SceneBase.h"
#include "host/SyncStarter.h"
#include "platform/Reachability.h"
#include "sync/QorSqliteTool+Upload.h"
#include "sync/SyncRuns.h"
#include "sync/SyncServerTest.h"

namespace {

using namespace sync_test;
using nlohmann::json;

// The layout in which these tests write pick dates and the last-fetched times, so that the values
// they store can be compared with the clock when a run decides what is due.
constexpr const char* kStamp = "yyyy-MM-dd HH:mm:ss";

// Runs go through the real server component, and each test starts from a server that lists one
// table, vehicle, for both directions. Tests that need more replace the lists, and the bookkeeping
// helpers below decide how much of a run is due.
class FullSyncTest : public SyncServerTest {
protected:
    // The base set-up comes first because the component, the model and the host used here come
    // from it. Putting the app's own starter in place afterwards replaces the fake, so
    // host().Sync() reaches the same runs as the direct calls.
    void SetUp() override {
        SyncServerTest::SetUp();
        // The fixture installed a fake engine before the host came; the app's own is its QorApi.
        api().InstallAsSyncStarter();
        // The dictionary is static and outlives a test. It is emptied before and after each one,
        // so that odometer readings of one test are not reported in the next.
        Q::_odometerDic.clear();
        model().setUploadTables({"vehicle"});
        model().setDownloadTables({"vehicle"});
        // An output file stream does not create missing directories, so without this attachment()
        // would write nothing and give no error.
        std::filesystem::create_directories(Q::getAttachmentsPath());
    }
    void TearDown() override {
        Q::_odometerDic.clear();
        SyncServerTest::TearDown();
    }

    // Taken from the device's clock, not the server's. For example ago(120) at 10:00:00 gives
    // 08:00:00 of the same day.
    static std::string ago(int minutes) { return DateTime::now().addMinutes(-minutes).format(kStamp); }

    // Bookkeeping under which nothing is due: both lists fetched a minute ago, every table
    // passed a minute ago.
    void nothingDue() {
        exec("insert into t_upload_table (tablename, pickdate) values ('vehicle', '" + ago(1) + "');"
             "insert into t_download_table (tablename, pickdate) values ('vehicle', '" + ago(1) + "')");
        AppTool::SetString(std::string(ConstVar::KeyLastGetUploadTablesTime), ago(1));
        AppTool::SetString(std::string(ConstVar::KeyLastGetDownloadTablesTime), ago(1));
    }
    // The same, but the download is due (its tables last passed two hours ago).
    void onlyDownloadDue() {
        // Starts from nothingDue() and moves just the download tables back. The update has no
        // condition, so it covers every listed download table, while the upload tables and both
        // list times stay a minute old.
        nothingDue();
        exec("update t_download_table set pickdate='" + ago(120) + "'");
    }

    std::vector<fleet::LoggedRequest> requests(const std::string& endpoint) { return server().log().forEndpoint(endpoint); }
    // Gives one entry per upload request in log order, so a table sent twice appears twice. A
    // request without JSON counts as "?" instead of being dropped, which makes the comparison with
    // the expected list fail.
    std::vector<std::string> postedTables() {
        std::vector<std::string> names;
        for (const auto& r : requests("postsynchrodata")) names.push_back(r.json ? (*r.json)["tablename"].get<std::string>() : "?");
        return names;
    }
    // The tables a download request asked for, in order.
    std::vector<std::string> downloadedTables() {
        std::vector<std::string> names;
        // Looks at the latest download request alone, because one request names all its tables.
        // With no request, or a body that is not JSON, the result is empty, so a test that expects
        // tables fails instead of reading a missing body.
        const auto asked = requests("getsynchrodata5");
        if (asked.empty() || !asked.back().json) return names;
        for (const auto& t : *asked.back().json) names.push_back(t["tablename"].get<std::string>());
        return names;
    }
    static int pref(std::string_view key) { return AppTool::GetInt(std::string(key)); }
    static void setPref(std::string_view key, int value) { AppTool::SetInt(std::string(key), value); }

    // The order matters: AppTool has to look at the network again after the change, since a
    // refresh made first would still find the old state.
    void offline() {
        platform::setReachability(platform::NetworkReachability::NotReachable);
        AppTool::RefreshNetConnectionStatus();
    }
    void attachment(const std::string& name) {
        // The stream is a temporary that closes at the end of this statement, so the whole file is
        // on disk before a run can try to send it.
        std::ofstream(Q::getAttachmentsPath() + "/" + name, std::ios::binary) << "jpeg bytes of " << name;
    }
    // A check-in waiting for upload, with its odometer reading.
    void storedCheckIn() {
        // A local_status of 1 marks the row as waiting, and an accepted upload sets it to 0. The
        // odometer of 120 and the hour reading of 11 give the run something to report through
        // setOdometerAndHour after the upload.
        exec("insert into checkout_history (id, qorguid, vehicleid, odometer, hour, checkin_time, edit_dt, local_status) values"
             " (1, 'c1', 5, 120, 11, '2024-03-19 08:00:00', '2024-03-19 08:00:00', 1)");
    }
    // Whether the run's end left the flags as the next run needs them.
    void expectIdle() {
        // Checks the state shared by all runs: a flag left up, a bar left showing or a run still
        // registered would disturb the next start. It holds after success, failure and the offline
        // answer alike.
        EXPECT_FALSE(QorVar::isAsyncing);
        EXPECT_FALSE(QorVar::isAsyncingInspectionObj);
        EXPECT_FALSE(bar().node().activeSelf());
        EXPECT_FALSE(SyncRuns::instance()->busy());
    }
};

// ---- Every exit ------------------------------------------------------------------------------

TEST_F(FullSyncTest, EveryFailureEndsWith1AfterTheNoticeAndSkipsWhatFollows) {
    struct Case {
        const char* name;
        const char* endpoint;
        fleet::Fault fault;
        // The requests that must not have been made.
        std::vector<std::string> never;
    };
    // The cases follow the order of a run's requests: server time, upload list, configuration,
    // download list, the uploads, then the download. Each names later requests that must be
    // missing. The last two break the final step, so they have none to name. The last case answers
    // normally but with JSON cut off after a key, so the failure comes from reading the table and
    // not from the transport.
    const std::vector<Case> cases{
        {"server time", "getsyncdate", fleet::Fault::httpStatus(503), {"getsynchrouploadtables", "postsynchrodata"}},
        {"upload list", "getsynchrouploadtables", fleet::Fault::httpStatus(500), {"getappconfig", "postsynchrodata"}},
        {"configuration", "getappconfig", fleet::Fault::drop(), {"getsynchrodownloadtables", "postsynchrodata"}},
        {"download list", "getsynchrodownloadtables", fleet::Fault::httpStatus(500), {"postsynchrodata", "getsynchrodata5"}},
        {"download request", "getsynchrodata5", fleet::Fault::httpStatus(500), {}},
        {"a downloaded table", "getsynchrodata5", fleet::Fault::tableData("vehicle", "[{\"id\":"), {}},
    };
    // A row waits for upload, so a missing postsynchrodata in the first four cases comes from the
    // failed step and not from an empty table.
    exec("insert into vehicle (qorguid, local_status) values ('g', 1)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server().log().clear();
        // Everything due: no bookkeeping at all.
        exec("delete from t_upload_table; delete from t_download_table");
        // Both preferences start at 0. A 1 in the first afterwards proves that the run marked
        // itself as started and did not take the mark back. A 0 in the second shows that a failed
        // run does not claim a complete synchronisation.
        setPref(ConstVar::KeyGlobalStartingSync, 0);
        setPref(ConstVar::KeyIsAsyncAllSuccess, 0);
        server().faults().script(c.endpoint, c.fault);
        EXPECT_EQ(fullSync(), "1");
        for (const std::string& endpoint : c.never) EXPECT_TRUE(requests(endpoint).empty()) << endpoint;
        EXPECT_EQ(toastText(), Q::kSyncFailedNotice);
        expectIdle();
        EXPECT_EQ(pref(ConstVar::KeyGlobalStartingSync), 1);
        EXPECT_EQ(pref(ConstVar::KeyIsAsyncAllSuccess), 0);
    }
    // A failed download writes no pick date of its tables.
    EXPECT_NE(pickDate("vehicle"), "2024-03-20 10:20:30");
}

// The table foo stands for one that cannot be uploaded: it answers 2 and makes no request, which
// is why it appears in no expected list. With checkout_history, foo, vehicle the run posts the
// first, stops at the second and leaves vehicle alone. With foo at the end nothing is left to
// skip, so that case proves that the last table's answer is looked at too.
TEST_F(FullSyncTest, ATableAnswering2StopsTheRunBeforeTheNextTableEvenWhenItIsTheLast) {
    storedCheckIn();
    // Each real table in the lists has a waiting row and would be posted if the run reached it, so
    // a missing post means that the run had stopped.
    exec("insert into vehicle (qorguid, local_status) values ('g', 1);"
         "insert into trigger_message (ftitle, fmsgtype, local_status) values ('Unit 4 status changed', 3, 1)");
    struct Case {
        const char* name;
        std::vector<std::string> list;
        std::vector<std::string> posted;
    };
    const std::vector<Case> cases{
        {"in the middle", {"checkout_history", "foo", "vehicle"}, {"checkout_history"}},
        {"the last one", {"checkout_history", "trigger_message", "foo"}, {"checkout_history", "trigger_message"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first pass uploads the check-in and sets its status to 0, so the statuses go back to
        // 1 for the second. The vehicle row needs no reset, as neither pass reaches it.
        exec("delete from t_upload_table; update checkout_history set local_status=1; update trigger_message set local_status=1");
        // Without the stored time the run asks the server for the list again and so receives this
        // case's tables instead of keeping the previous ones.
        AppTool::DeleteKey(std::string(ConstVar::KeyLastGetUploadTablesTime));
        server().log().clear();
        model().setUploadTables(c.list);
        // The autoall start makes the download due whatever the bookkeeping says. The missing
        // download request below can therefore come from nothing but the failed upload.
        EXPECT_EQ(fullSync(true), "1");
        EXPECT_EQ(postedTables(), c.posted);
        EXPECT_EQ(toastText(), Q::kSyncFailedNotice);
        // Neither the readings nor the download follow a failed upload.
        step().frames(5);
        // The readings are sent beside a run and not within it, so a wrong report could begin
        // after the result. The five frames give it time to show up in the log.
        EXPECT_TRUE(requests("setOdometerAndHour").empty());
        EXPECT_TRUE(requests("getsynchrodata5").empty());
        expectIdle();
    }
}

TEST_F(FullSyncTest, TheUploadOnlyRunFailsLikeTheFullOne) {
    struct Case {
        const char* name;
        const char* endpoint;
        fleet::Fault fault;
        std::vector<std::string> list;
    };
    // The bookkeeping is not reset between these cases. The first two fail before a list arrives,
    // so the third still gets its own from the server. There foo comes first and stops the run
    // before vehicle, which is why no case posts anything.
    const std::vector<Case> cases{
        {"server time", "getsyncdate", fleet::Fault::drop(), {"vehicle"}},
        {"upload list", "getsynchrouploadtables", fleet::Fault::httpStatus(500), {"vehicle"}},
        {"a table answering 2", "", {}, {"foo", "vehicle"}},
    };
    exec("insert into vehicle (qorguid, local_status) values ('g', 1)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server().log().clear();
        // An empty endpoint means that no fault is scripted: this reads the first character, which
        // is the terminating zero in the third case, where the list itself causes the failure.
        if (*c.endpoint) server().faults().script(c.endpoint, c.fault);
        model().setUploadTables(c.list);
        EXPECT_EQ(uploadOnly(), "1");
        EXPECT_TRUE(requests("postsynchrodata").empty());
        EXPECT_EQ(toastText(), Q::kSyncFailedNotice);
        expectIdle();
    }
}

TEST_F(FullSyncTest, OfflineAnswers4AtOnceWithoutBarOrRequestsAndLeavesTheRunMarkedUnfinished) {
    attachment("a.jpg");
    // Puts the file on the list of failed attachments. Unlike a run with nothing due, which sends
    // such files again, the offline starts must leave it there, as checked below.
    QorVar::RefreshFailedAttachments("a.jpg", false, true);
    setPref(ConstVar::KeyGlobalStartingSync, 0);
    offline();
    // The bar is sampled in every frame because a look after the run would miss one that was shown
    // briefly and hidden again. The vector is declared before the connection, so the connection is
    // destroyed first and its callback cannot write to a vector that is gone.
    std::vector<bool> barShown;
    platform::ScopedConnection watch = host().OnPerFrame.connect([&] { barShown.push_back(bar().node().activeSelf()); });
    EXPECT_EQ(fullSync(), "4");
    EXPECT_EQ(uploadOnly(), "4");
    EXPECT_TRUE(server().log().entries().empty());
    EXPECT_EQ(std::count(barShown.begin(), barShown.end(), true), 0);
    EXPECT_EQ(QorVar::GetFailedAttachments(false), std::vector<std::string>{"a.jpg"});
    // As stated for an offline start: the login scene then sees an unfinished run.
    EXPECT_EQ(pref(ConstVar::KeyGlobalStartingSync), 1);
    expectIdle();
}

TEST_F(FullSyncTest, NothingDueAnswers5AfterSendingTheFailedAttachmentsAgain) {
    nothingDue();
    attachment("a.jpg");
    attachment("b.jpg");
    // Three names are listed but two files exist. Two requests are therefore expected, and the
    // list has to shrink from three names to one.
    for (const char* name : {"a.jpg", "b.jpg", "gone.jpg"}) QorVar::RefreshFailedAttachments(name, false, true);
    // The first preference starts at 1 to show that the run brings it down to 0. The second starts
    // at 0 and has to stay there, because an answer of "5" does not count as a complete
    // synchronisation.
    setPref(ConstVar::KeyGlobalStartingSync, 1);
    setPref(ConstVar::KeyIsAsyncAllSuccess, 0);

    EXPECT_EQ(fullSync(), "5");
    EXPECT_TRUE(requests("postsynchrodata").empty());
    EXPECT_TRUE(requests("getsynchrouploadtables").empty());
    // The attachments go beside the run, so they may still be on their way when "5" has been
    // heard. The request count is read after the list has shrunk.
    ASSERT_TRUE(runUntil([&] { return QorVar::GetFailedAttachments(false).size() == 1; }));
    EXPECT_EQ(requests("postattachdata").size(), 2u);
    // A file that is not there stays listed for the next run.
    EXPECT_EQ(QorVar::GetFailedAttachments(false), std::vector<std::string>{"gone.jpg"});
    EXPECT_EQ(pref(ConstVar::KeyGlobalStartingSync), 0);
    EXPECT_EQ(pref(ConstVar::KeyIsAsyncAllSuccess), 0);
    expectIdle();
}

// ---- What a run does ----------------------------------------------------------------------------

TEST_F(FullSyncTest, ACompleteRunUploadsEveryTableTriggerMessageLastThenDownloads) {
    exec("insert into vehicle (qorguid, local_status) values ('g', 1);"
         "insert into trigger_message (ftitle, fmsgtype, local_status) values ('Unit 4 status changed', 3, 1)");
    storedCheckIn();
    // The server's list leaves out trigger_message although a row of it is waiting. The run adds
    // the table itself, at the end, which gives three posts for two listed tables.
    model().setUploadTables({"checkout_history", "vehicle"});
    model().setDownloadTables({"vehicle", "inspection_report"});
    model().setAppConfig({{"safetyIncidentUrl", "https://safety.example/form"}, {"odometerHugeHeight", 900}});
    setPref(ConstVar::KeyIsAsyncAllSuccess, 0);

    EXPECT_EQ(fullSync(), "0");
    EXPECT_EQ(postedTables(), (std::vector<std::string>{"checkout_history", "vehicle", "trigger_message"}));
    EXPECT_EQ(downloadedTables(), (std::vector<std::string>{"vehicle", "inspection_report"}));
    // Waits instead of checking at once, because the report of the reading can reach the server
    // after the run's result.
    EXPECT_TRUE(runUntil([&] { return model().posts("setOdometerAndHour").size() == 1; }));
    EXPECT_EQ(column("select local_status from vehicle"), std::vector<std::string>{"0"});
    EXPECT_EQ(pickDate("vehicle"), "2024-03-20 10:20:30");
    // The height is sent as the integer 900 and reads back as 900.0, the text SQLite gives a real
    // value when it is joined to a string.
    EXPECT_EQ(column("select SafetyIncidentUrl || ' ' || OdometerHugeHeight from config"),
              std::vector<std::string>{"https://safety.example/form 900.0"});
    EXPECT_TRUE(AppTool::HasKey(std::string(ConstVar::KeyLastGetDownloadTablesTime)));
    EXPECT_EQ(pref(ConstVar::KeyGlobalStartingSync), 0);
    EXPECT_EQ(pref(ConstVar::KeyIsAsyncAllSuccess), 1);
    expectIdle();

    // Listed by the server, trigger_message keeps its place and goes once.
    AppTool::DeleteKey(std::string(ConstVar::KeyLastGetUploadTablesTime));
    model().setUploadTables({"trigger_message", "vehicle"});
    // The first run set the vehicle row to 0 and sent the first message. Both tables need a
    // waiting row again, or the order of the second run's posts could not be seen.
    exec("update vehicle set local_status=1;"
         "insert into trigger_message (ftitle, fmsgtype, local_status) values ('Unit 5 status changed', 3, 1)");
    server().log().clear();
    EXPECT_EQ(fullSync(), "0");
    EXPECT_EQ(postedTables(), (std::vector<std::string>{"trigger_message", "vehicle"}));
}

TEST_F(FullSyncTest, WithoutADueDownloadTheRunEndsAt0AfterTheLastUpload) {
    exec("insert into vehicle (qorguid, local_status) values ('g', 1);"
         "insert into trigger_message (ftitle, fmsgtype, local_status) values ('Unit 4 status changed', 3, 1)");
    // After these three statements the download tables are a minute old again, so no download is
    // due, and the missing time makes the upload list the one thing to fetch. That is enough to
    // turn the answer from "5" into "0".
    onlyDownloadDue();
    exec("update t_download_table set pickdate='" + ago(1) + "'");
    AppTool::DeleteKey(std::string(ConstVar::KeyLastGetUploadTablesTime));  // only the upload list is due
    EXPECT_EQ(fullSync(), "0");
    EXPECT_EQ(postedTables(), (std::vector<std::string>{"vehicle", "trigger_message"}));
    EXPECT_TRUE(requests("getsynchrodata5").empty());
    EXPECT_TRUE(requests("getappconfig").empty());

    // autoall downloads whatever the bookkeeping says, a minute-old pick date too.
    server().log().clear();
    // The upload was done a moment ago and the download tables are still fresh, so the autoall
    // argument alone brings about the download.
    EXPECT_EQ(fullSync(true), "0");
    EXPECT_EQ(downloadedTables(), std::vector<std::string>{"vehicle"});
}

TEST_F(FullSyncTest, TheBarCountsEveryTableOfTheRun) {
    std::vector<std::string> downloads;
    // Takes the first 30 tables that go in both directions. The check after the loop stops the
    // test if there are fewer, since the expected total depends on exactly 30.
    for (const std::string& table : Q::uploadTableNames())
        if (Q::isDownloadTable(table) && downloads.size() < 30) downloads.push_back(table);
    ASSERT_EQ(downloads.size(), 30u);
    model().setUploadTables({"vehicle", "trailer", "checkout_history", "inspection_report"});
    model().setDownloadTables(downloads);
    std::vector<float> uploading;
    // One slider serves the whole run, so its values are told apart by the text beside it. Values
    // reported under another description, such as those of the download, are left out.
    platform::ScopedConnection shown = bar().ProcessSlider->onValueChanged().connect([&](float v) {
        if (bar().Description() == "Uploading data...") uploading.push_back(v);
    });
    EXPECT_EQ(fullSync(), "0");
    // The total is 4 listed uploads, 1 for trigger_message, which the run adds, and 30 downloads,
    // which makes 35.
    EXPECT_EQ(bar().ProcessSlider->maxValue(), 35);
    // Removes neighbouring repeats, as one value may be reported several times. A bar that jumped
    // back, such as 1, 2, 1, would still differ from the expected 1 to 5.
    uploading.erase(std::unique(uploading.begin(), uploading.end()), uploading.end());
    EXPECT_EQ(uploading, (std::vector<float>{1, 2, 3, 4, 5}));
}

TEST_F(FullSyncTest, ARefusedTableFailsTheRunAndItsRowsGoWithTheNextRun) {
    exec("insert into vehicle (qorguid, local_status) values ('g', 1)");
    // The server turns the rows down, which must count as a failed upload: the row keeps its
    // status of 1, no download follows and the component still reports new data to send.
    model().setUploadRefused("vehicle", true);
    EXPECT_EQ(fullSync(), "1");
    EXPECT_EQ(toastText(), Q::kSyncFailedNotice);
    EXPECT_TRUE(requests("getsynchrodata5").empty());
    EXPECT_EQ(column("select local_status from vehicle"), std::vector<std::string>{"1"});
    EXPECT_TRUE(api().hasNewDataUpload());

    model().setUploadRefused("vehicle", false);
    server().log().clear();
    // Nothing resets the bookkeeping between the two runs, so this one has to find vehicle due
    // from what the failed run left behind.
    EXPECT_EQ(fullSync(), "0");
    EXPECT_EQ(postedTables().front(), "vehicle");
    EXPECT_EQ(column("select local_status from vehicle"), std::vector<std::string>{"0"});
}

// ---- Preferences and the test hook -------------------------------------------------------------

TEST_F(FullSyncTest, TheUploadOnlyRunTouchesNeitherPreferenceAndANullCallbackStillEndsTheRun) {
    // A full run writes 0 or 1 here, so a starting value of 7 shows up any write at all, even one
    // that would have stored the usual value.
    setPref(ConstVar::KeyGlobalStartingSync, 7);
    setPref(ConstVar::KeyIsAsyncAllSuccess, 7);
    EXPECT_EQ(uploadOnly(), "0");
    // The fault is used up by one request. The full run started further down also asks for the
    // server time and has to get it, or the preference could not end at 0.
    server().faults().script("getsyncdate", fleet::Fault::httpStatus(503));
    EXPECT_EQ(uploadOnly(), "1");
    EXPECT_EQ(pref(ConstVar::KeyGlobalStartingSync), 7);
    EXPECT_EQ(pref(ConstVar::KeyIsAsyncAllSuccess), 7);

    // Nobody to tell: the run still closes its connection and clears its flags.
    nothingDue();
    api().OnSynchronizeFromBack(false, nullptr);
    // The flag is up as soon as the call returns, before any frame has run, so a second start in
    // the same frame already finds a run in progress.
    EXPECT_TRUE(QorVar::isAsyncing);
    ASSERT_TRUE(runUntil([&] { return !SyncRuns::instance()->busy(); }));
    EXPECT_TRUE(waitForWorkers());
    expectIdle();
    // The earlier 7 is gone because this was a full run. It counts as finished even though nobody
    // heard the result.
    EXPECT_EQ(pref(ConstVar::KeyGlobalStartingSync), 0);
}

TEST_F(FullSyncTest, OnlyTheTestAccountOnTheTestServerFetchesItsInspectionItemsWholeAgain) {
    AppConfig::setServerBases("https://fleet.invalid", server().baseUrl(), server().baseUrl());
    struct Case {
        const char* account;
        QorApi::WEB_SERVER server;
        const char* pickDate;
    };
    // The first case has both the account and the server right, and its pick date is emptied, so
    // that the next download fetches the items from the beginning. Each other case gets one of the
    // two wrong and must keep its date.
    const std::vector<Case> cases{
        {"qaswitch", QorApi::WEB_SERVER::SERVER_TestRemote, ""},
        {"qaswitch", QorApi::WEB_SERVER::SERVER_TestLocal, "2024-03-20 10:00:00"},
        {"driver1", QorApi::WEB_SERVER::SERVER_TestRemote, "2024-03-20 10:00:00"},
    };
    offline();  // the completion runs after any result
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.account) + " " + std::to_string(static_cast<int>(c.server)));
        // The row is written anew for each case, because the first case empties the date that the
        // others have to find unchanged.
        exec("delete from t_download_table; insert into t_download_table (tablename, pickdate) values"
             " ('inspection_object', '2024-03-20 10:00:00')");
        signIn(c.account);
        QorApi::CurrentWebServer = c.server;
        // Called after the server has been chosen, so that the component takes up the new choice
        // before the run starts.
        api().ResetWebServer();
        EXPECT_EQ(fullSync(), "4");
        EXPECT_EQ(pickDate("inspection_object"), c.pickDate);
    }
}

// ---- One exchange at a time ---------------------------------------------------------------------

// Frames until every run has ended, checking each frame that the server never has requests of
// two exchanges in hand at once (the attachment uploads and odometer reports go beside a run).
class OneAtATimeTest : public FullSyncTest {
protected:
    // Counts the unfinished requests at each check and keeps the highest number seen during the
    // test. The count is taken before the condition is asked, so the last check is included. It
    // returns false if the condition is not met within 90 seconds.
    bool settle(const std::function<bool()>& done) {
        return runUntil([&] {
            int inHand = 0;
            for (const auto& r : server().log().entries())
                if (!r.finished && r.endpoint != "postattachdata" && r.endpoint != "setOdometerAndHour") ++inHand;
            maxInHand = std::max(maxInHand, inHand);
            return done();
        }, std::chrono::seconds(90));
    }
    int maxInHand = 0;
};

TEST_F(OneAtATimeTest, OverlappingStartsRunOneAfterAnotherAndEachCallerHearsOnce) {
    exec("insert into vehicle (qorguid, local_status) values ('g', 1)");
    model().setDownloadTables({"vehicle"});
    // The first run waits on its download long enough for every other start to come in.
    server().faults().script("getsynchrodata5", fleet::Fault::delayed(std::chrono::milliseconds(600)));

    Results menu, again, trigger, upload, upload2;
    std::vector<bool> checkout;
    std::vector<std::string> heard;  // who heard, in order
    // This caller and the refresh further down write their names into one shared list, as the
    // separate result lists cannot show which of them heard first.
    api().OnSynchronizeFromBack(false, [&](std::any r) {
        heard.push_back("menu");
        menu.callback()(r);
    });
    // Once the download request is in the log, the first run's upload is over. The 600 ms delay
    // then leaves time for the starts below to arrive while that run is still going.
    ASSERT_TRUE(runUntil([&] { return !requests("getsynchrodata5").empty(); }));
    // All during the first run's download, after its upload: a second menu start and the host's
    // trigger (autoall) wait for a follow-up run, the upload-only runs wait, and the check-out
    // refresh goes while the first run waits for its reply.
    api().OnSynchronizeFromBack(false, again.callback());
    std::vector<std::string> hostResults;
    host().Sync(true, nullptr, [&](std::any r) { hostResults.push_back(std::any_cast<std::string>(r)); });
    api().OnUploadFromBack(upload.callback());
    api().getcheckoutvehicles("", [&](std::any ok) {
        heard.push_back("checkout");
        checkout.push_back(std::any_cast<bool>(ok));
    });
    api().OnUploadFromBack(upload2.callback());  // joins the waiting upload-only run

    // Having heard each caller is not enough, since a run can still be closing down after its
    // callback. The condition therefore also waits for SyncRuns to be free.
    const bool settled = settle([&] {
        return !menu.texts.empty() && !again.texts.empty() && !hostResults.empty() && !upload.texts.empty() &&
               !upload2.texts.empty() && !checkout.empty() && !SyncRuns::instance()->busy();
    });
    // On a time-out the message prints the counts side by side in the order of the condition, with
    // the busy flag last. A test that had settled would read 1111110, so a 0 among the first six
    // shows which caller never heard.
    ASSERT_TRUE(settled) << menu.texts.size() << again.texts.size() << hostResults.size() << upload.texts.size()
                         << upload2.texts.size() << checkout.size() << SyncRuns::instance()->busy();
    EXPECT_TRUE(waitForWorkers());
    step().frames(10);
    // Only the refresh's requests may go beside the run's download request.
    EXPECT_LE(maxInHand, 2);
    // Comparing with a list of one element checks the value and the number of calls together. A
    // second call, even one made during the ten frames above, would make the list longer.
    EXPECT_EQ(menu.texts, std::vector<std::string>{"0"});
    EXPECT_EQ(again.texts, std::vector<std::string>{"0"});
    EXPECT_EQ(hostResults, std::vector<std::string>{"0"});
    EXPECT_EQ(upload.texts, std::vector<std::string>{"0"});
    EXPECT_EQ(upload2.texts, std::vector<std::string>{"0"});
    EXPECT_EQ(checkout, std::vector<bool>{true});
    EXPECT_EQ(heard, (std::vector<std::string>{"checkout", "menu"})) << "the refresh did not wait for the run";
    // The first run, one follow-up full run for both later starts, one upload-only run.
    EXPECT_EQ(requests("getsyncdate").size(), 3u);
    // Both full runs download, the first and the follow-up, while the upload-only run does not.
    // The single getsynchrodata4 belongs to the check-out refresh.
    EXPECT_EQ(requests("getsynchrodata5").size(), 2u);
    EXPECT_EQ(requests("getsynchrodata4").size(), 1u);
    const auto all = server().log().entries();
    // Gives the position in the log, or the length of the log if the endpoint is missing. The
    // counts checked above make sure that both requests are there, so the comparison is between
    // real positions.
    const auto firstOf = [&](const std::string& endpoint) {
        return std::find_if(all.begin(), all.end(), [&](const auto& r) { return r.endpoint == endpoint; }) - all.begin();
    };
    EXPECT_LT(firstOf("getsynchrodata5"), firstOf("getsynchrodata4"));
    expectIdle();
}

// A report completed while a run downloads: its rows were not in that run's upload, so the
// editor's start gets a run of its own and hears only once the report is on the server.
TEST_F(OneAtATimeTest, AStartAfterTheRunsUploadHearsTheResultOfARunThatUploadedItsRows) {
    model().setUploadTables({"vehicle", "inspection_report"});
    server().faults().script("getsynchrodata5", fleet::Fault::delayed(std::chrono::milliseconds(800)));
    Results menu, editor, later;
    api().OnSynchronizeFromBack(true, menu.callback());
    ASSERT_TRUE(runUntil([&] { return !requests("getsynchrodata5").empty(); }));

    // Inserted after the first run has passed inspection_report in its upload, so that run can
    // neither send the row nor answer for it. A start that was simply attached to the running one
    // would hear "0" too early.
    exec("insert into inspection_report (inspectionid, qorguid, status, local_status) values ('done-1', 'done-1', 2, 1)");
    bool onServerWhenHeard = false;
    api().OnSynchronizeFromBack(true, [&](std::any r) {
        // Asked inside the callback, because after the test has settled the report is on the
        // server in any case and the order could no longer be seen.
        onServerWhenHeard = model().findRow("inspection_report", "qorguid", "done-1").has_value();
        editor.callback()(r);
    });
    api().OnSynchronizeFromBack(false, later.callback());  // the same follow-up serves it
    ASSERT_TRUE(settle([&] {
        return !menu.texts.empty() && !editor.texts.empty() && !later.texts.empty() && !SyncRuns::instance()->busy();
    }));
    EXPECT_TRUE(waitForWorkers());
    EXPECT_EQ(menu.texts, std::vector<std::string>{"0"});
    EXPECT_EQ(editor.texts, std::vector<std::string>{"0"});
    EXPECT_EQ(later.texts, std::vector<std::string>{"0"});
    EXPECT_TRUE(onServerWhenHeard) << "the editor heard \"0\" before its report was sent";
    int sent = 0;
    // Searches the request bodies for the row's key. One hit means that the follow-up sent the
    // report once, although two callers were waiting for that run.
    for (const auto& r : requests("postsynchrodata"))
        if (r.body.find("done-1") != std::string::npos) ++sent;
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(model().rowsWhere("inspection_report", "qorguid", "done-1").size(), 1u);
    EXPECT_EQ(requests("getsyncdate").size(), 2u);
    EXPECT_EQ(column("select local_status from inspection_report where qorguid = 'done-1'"),
              std::vector<std::string>{"0"});
    expectIdle();
}

TEST_F(OneAtATimeTest, AnAutoallStartDuringARunThatDoesNotDownloadGetsARunOfItsOwn) {
    exec("insert into vehicle (qorguid, local_status) values ('g', 1)");
    // Leaves the upload list as the one thing due, so the first run uploads but does not download.
    // The 300 ms delay on its post keeps it going while the other two start.
    onlyDownloadDue();
    exec("update t_download_table set pickdate='" + ago(1) + "'");
    AppTool::DeleteKey(std::string(ConstVar::KeyLastGetUploadTablesTime));
    server().faults().script("postsynchrodata", fleet::Fault::delayed(std::chrono::milliseconds(300)));
    Results first, autoall, later;
    api().OnSynchronizeFromBack(false, first.callback());
    ASSERT_TRUE(runUntil([&] { return !requests("postsynchrodata").empty(); }));
    api().OnSynchronizeFromBack(true, autoall.callback());
    api().OnSynchronizeFromBack(false, later.callback());  // joins the waiting follow-up
    ASSERT_TRUE(settle([&] { return !first.texts.empty() && !autoall.texts.empty() && !later.texts.empty(); }));
    EXPECT_TRUE(waitForWorkers());
    // No refresh runs beside these runs, so the limit is strictly one. Comparing for equality also
    // proves that the checks saw a request in hand.
    EXPECT_EQ(maxInHand, 1);
    EXPECT_EQ(first.texts, std::vector<std::string>{"0"});
    EXPECT_EQ(autoall.texts, std::vector<std::string>{"0"});
    EXPECT_EQ(later.texts, std::vector<std::string>{"0"});
    EXPECT_EQ(requests("getsyncdate").size(), 2u);
    // The single download belongs to the follow-up run. The later start, made without autoall,
    // shares that run and adds neither a download nor a server-time request.
    EXPECT_EQ(requests("getsynchrodata5").size(), 1u);
}

TEST_F(OneAtATimeTest, ACancelEndsTheRunningAndTheWaitingRunsWithoutAResultAndTheNextExchangeGoes) {
    server().faults().script("getsynchrodata5", fleet::Fault::delayed(std::chrono::seconds(2)));
    Results running, waiting;
    std::vector<bool> checkout;
    api().OnSynchronizeFromBack(false, running.callback());
    ASSERT_TRUE(runUntil([&] { return !requests("getsynchrodata5").empty(); }));
    api().OnUploadFromBack(waiting.callback());
    api().getcheckoutvehicles("", [&](std::any ok) { checkout.push_back(std::any_cast<bool>(ok)); });

    // The refresh went while the run waited for its reply; the cancel stops it with the run,
    // and its caller still hears once.
    ASSERT_TRUE(runUntil([&] { return !requests("getsynchrodata4").empty() || !checkout.empty(); }));
    Q::CancelFunction()();
    ASSERT_TRUE(settle([&] { return !checkout.empty() && !SyncRuns::instance()->busy(); }));
    EXPECT_TRUE(waitForWorkers());
    // Longer than the 2-second delay of the download reply, so a late answer falls within the
    // test. It must not bring the cancelled run back to life or reach its caller.
    runFor(std::chrono::milliseconds(2500));
    EXPECT_TRUE(running.texts.empty());
    EXPECT_TRUE(waiting.texts.empty());
    EXPECT_EQ(checkout.size(), 1u);
    // The one request is that of the cancelled run. The waiting upload-only run would have asked
    // for the server time first, so it was dropped before it began.
    EXPECT_EQ(requests("getsyncdate").size(), 1u);
    EXPECT_FALSE(QorVar::isAsyncing);

    // Nothing is left stuck: the next start runs.
    EXPECT_EQ(fullSync(), "0");
}

TEST_F(FullSyncTest, TheHostsStartsRunRealRunsThroughTheServerApi) {
    nothingDue();
    std::vector<std::string> results;
    // The result arrives as std::any, and the cast throws if it holds anything but a string, so
    // the type the host receives is checked along with the value.
    host().Sync(false, nullptr, [&](std::any r) { results.push_back(std::any_cast<std::string>(r)); });
    ASSERT_TRUE(runUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, std::vector<std::string>{"5"});
    EXPECT_EQ(requests("getsyncdate").size(), 1u);

    server().faults().script("getsyncdate", fleet::Fault::httpStatus(503));
    results.clear();
    host().Sync(true, nullptr, [&](std::any r) { results.push_back(std::any_cast<std::string>(r)); });
    ASSERT_TRUE(runUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, std::vector<std::string>{"1"});
}

}  // namespace
