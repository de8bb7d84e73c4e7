// The upload: one table's pass against the stand-in fleet server over HTTPS, the files and
// readings it carries, the pending-upload test, the upload-only run, the check-out rows download
// and the hidden server switch.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <any>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/AppConfig.h"
#include "data/ConstVar.h"
#include "fleet-server/FaultScript.h"
#include "net/HttpUtil.h"
#include "net/WebRequest.h"
#include "platform/Reachability.h"
#include "sync/QorSqliteTool+Upload.h"
#include "sync/SyncServerTest.h"

namespace {

using namespace sync_test;
using nlohmann::json;

const std::string kSyncDate = "2024-03-20 10:20:30";
// An older date than the sync date, so a pick date that advanced can be told from one that was
// left alone.
const std::string kOldPickDate = "2024-03-01 08:00:00";

class UploadTest : public SyncServerTest {
protected:
    void SetUp() override {
        SyncServerTest::SetUp();
        // The base set-up leaves "2" here. A single-table pass writes this value as the table's
        // pick date, so it needs a real date before upload() is called.
        Q::current_syncdate = kSyncDate;
        // resetSyncState does not touch the collected readings, so this fixture clears them
        // itself, here and in TearDown. Otherwise one test's readings would be counted in the
        // next.
        Q::_odometerDic.clear();
        // By default the server lists the app's own table names; tests that need a shorter or an
        // unknown list replace it.
        model().setUploadTables(Q::uploadTableNames());
        std::filesystem::create_directories(Q::getAttachmentsPath());
    }
    void TearDown() override {
        Q::_odometerDic.clear();
        SyncServerTest::TearDown();
    }

    // One pass of one table through the dispatcher; its answer, or -1 when none came.
    int upload(const std::string& table) {
        // The callback shares ownership of the answer, so a late call would still write to live
        // memory. -1 differs from the 0 and 2 the tests expect, which makes a missing answer
        // visible.
        auto answer = std::make_shared<int>(-1);
        const VeskCallBack::CallBackByOneObj answered = [answer](std::any a) { *answer = std::any_cast<int>(a); };
        EXPECT_TRUE(play(QorApi::goUploadTables(table, answered)));
        return *answer;
    }
    // The upload-only run's result, "" when it gave none.
    std::string uploadOnly() {
        // This hides the base fixture's function of the same name. That one goes through the API
        // entry point; this one plays the upload routine directly on the sync's owner and waits
        // until the routine and the workers have ended.
        auto result = std::make_shared<std::string>();
        const VeskCallBack::CallBackByOneObj done = [result](std::any r) { *result = std::any_cast<std::string>(r); };
        EXPECT_TRUE(play(Q::UploadLocalData(done), std::chrono::seconds(60)));
        return *result;
    }

    std::vector<fleet::LoggedRequest> requests(const std::string& endpoint) { return server().log().forEndpoint(endpoint); }
    // The tables posted to postsynchrodata, in order.
    std::vector<std::string> postedTables() {
        std::vector<std::string> names;
        // A request whose body was not JSON shows up as "?", so it spoils the comparison of names
        // instead of being passed over.
        for (const auto& r : requests("postsynchrodata")) names.push_back(r.json ? (*r.json)["tablename"].get<std::string>() : "?");
        return names;
    }
    // The rows of the n-th upload message.
    json postedRows(size_t n = 0) {
        const auto posts = requests("postsynchrodata");
        // A missing message gives an empty array, so a test fails on the row count rather than on
        // an index out of range.
        if (posts.size() <= n || !posts[n].json) return json::array();
        // The rows travel as JSON text inside a JSON string, hence the second parse.
        return json::parse((*posts[n].json)["tabledata"].get<std::string>());
    }
    std::string uploadPickDate(const std::string& table) {
        // A row whose pick date is null reads "NULL", while a table without a row reads "none", so
        // the two cases stay apart.
        const auto values = column("select coalesce(pickdate, 'NULL') from t_upload_table where tablename='" + table + "'");
        return values.empty() ? "none" : values.front();
    }
    void attachment(const std::string& name) {
        // The content carries the file's name, so a test can tell that the server stored the right
        // bytes under the right name.
        std::ofstream(Q::getAttachmentsPath() + "/" + name, std::ios::binary) << "jpeg bytes of " << name;
    }
    std::vector<std::string> failedUploads() { return QorVar::GetFailedAttachments(false); }
    // Frames until the server has answered count attachment uploads, and a few for the app to
    // take the answers.
    bool attachmentsSettled(size_t count) {
        // At least this many uploads must have been logged and each logged one finished; one that
        // is still open keeps the wait going. The wait fails when runUntil reaches its time limit.
        const bool settled = runUntil([&] {
            const auto posts = requests("postattachdata");
            if (posts.size() < count) return false;
            for (const auto& p : posts)
                if (!p.finished) return false;
            return true;
        });
        step().frames(5);
        return settled;
    }
};

// ---- One table -------------------------------------------------------------------------------

TEST_F(UploadTest, NothingToSendPostsNothingMarksTheTableAndAdvancesItsPickDate) {
    // config has no local_status at all: it has nothing to send either, and no error to log.
    for (const std::string table : {"vehicle", "config"}) {
        SCOPED_TRACE(table);
        // Just the table under test is listed, with the old pick date, so the sync date found
        // afterwards must come from this pass.
        exec("delete from t_upload_table; insert into t_upload_table (tablename, pickdate) values ('" + table + "', '" +
             kOldPickDate + "')");
        // The single vehicle row has local_status 0, so there is nothing to send although the
        // table is not empty.
        exec("delete from vehicle; insert into vehicle (id, qorguid, make, local_status) values (1, 'g1', 'a', 0)");
        EXPECT_EQ(upload(table), 0);
        EXPECT_TRUE(requests("postsynchrodata").empty());
        // The pick date moves on even though no request was made: having nothing to send counts as
        // success.
        EXPECT_EQ(uploadPickDate(table), kSyncDate);
    }
    EXPECT_EQ(logText().find("qor108"), std::string::npos);
}

TEST_F(UploadTest, StoredRowsGoAsTheServerTakesThemAndAreMarkedInStep) {
    // Statuses 1 and 2 mark a row for upload and 0 leaves it out. Of the four vehicles g1, g2 and
    // g4 go, and g3 stays behind.
    exec("insert into vehicle (id, qorguid, make, local_status) values (1, 'g1', 'new here', 1), (2, 'g2', 'changed', 2),"
         " (3, 'g3', 'in step', 0);"
         "insert into vehicle (id, qorguid, make, local_status, delete_dt) values (4, 'g4', 'deleted', 2, '2024-03-19 08:00:00');"
         // guid_rel rows have no qorguid: they are found again by their rowid.
         "insert into guid_rel (table0, guid0, table1, guid1, local_status) values ('a', 'x', 'b', 'y', 1), ('c', 'z', 'd', 'w', 0)");
    EXPECT_EQ(upload("vehicle"), 0);
    EXPECT_EQ(upload("guid_rel"), 0);

    ASSERT_EQ(postedTables(), (std::vector<std::string>{"vehicle", "guid_rel"}));
    const json rows = postedRows(0);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["make"], "new here");
    EXPECT_EQ(rows[2]["qorguid"], "g4");  // soft-deleted rows go too
    // local_status is the phone's own mark, so it must not reach the server with a value.
    for (const auto& row : rows) EXPECT_TRUE(row["local_status"].is_null()) << row.dump();
    EXPECT_EQ(requests("postsynchrodata")[0].header("Content-Type"), "application/json;charset=utf-8");

    // The inner select fixes the row order before group_concat joins the marks. The four zeros
    // cover the three rows just sent and the one that was already in step.
    EXPECT_EQ(column("select group_concat(local_status) from (select local_status from vehicle order by id)"),
              std::vector<std::string>{"0,0,0,0"});
    EXPECT_EQ(column("select group_concat(local_status) from guid_rel"), std::vector<std::string>{"0,0"});
    // Three stored rows on the server confirm that g3, which was not marked, did not travel.
    EXPECT_EQ(model().rowCount("vehicle"), 3u);
    EXPECT_EQ(uploadPickDate("vehicle"), kSyncDate);
}

TEST_F(UploadTest, AnyReplyButTrueFailsTheTableKeepsEveryRowMarkedAndSendsNoFile) {
    using F = fleet::Fault;
    // Each case prepares the server so that the reply is something other than the accepted text.
    // The loop then runs one pass and expects the same outcome whatever the cause.
    const struct {
        const char* name;
        std::function<void(fleet::FleetServer&)> arrange;
    } cases[] = {
        {"false", [](fleet::FleetServer& s) { s.model().setUploadRefused("inspection_report", true); }},
        {"True", [](fleet::FleetServer& s) { s.faults().script("postsynchrodata", F::body("True")); }},
        {"empty", [](fleet::FleetServer& s) { s.faults().script("postsynchrodata", F::emptyBody()); }},
        {"half a text", [](fleet::FleetServer& s) { s.faults().script("postsynchrodata", F::malformedJson()); }},
        // Past the transport's bound: no answer the phone can read.
        {"endless", [](fleet::FleetServer& s) {
             // The bound is lowered to 256 KiB so that the endless reply reaches it soon. The loop
             // puts the old bound back after the pass.
             AppConfig::setMaxReplyBytes(256 * 1024);
             s.faults().script("postsynchrodata", F::endless());
         }},
        {"HTTP error", [](fleet::FleetServer& s) { s.faults().script("postsynchrodata", F::httpStatus(500)); }},
        {"dropped", [](fleet::FleetServer& s) { s.faults().script("postsynchrodata", F::drop()); }},
        // Stored on the server, but the answer is cut off: the phone cannot know, so the row
        // stays marked and goes again (the server upserts it by qorguid).
        {"cut off", [](fleet::FleetServer& s) { s.faults().script("postsynchrodata", F::truncatedBody()); }},
    };
    // The photo really exists on disk, so the absence of a file upload is due to the failed table
    // and not to a missing file.
    attachment("r1photo.jpg");
    const std::uint64_t cap = AppConfig::maxReplyBytes();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the log makes the request counts below belong to this case alone.
        server().log().clear();
        // The first case makes the model refuse the table, and that setting would last into the
        // later cases if it were not taken back.
        model().setUploadRefused("inspection_report", false);
        // The row is rebuilt for each case with a vehicle, an odometer value, status 2 and a
        // photo. A successful pass would therefore yield both a reading and a file, and a failed
        // one must yield neither.
        exec("delete from inspection_report; delete from t_upload_table;"
             "insert into t_upload_table (tablename, pickdate) values ('inspection_report', '" + kOldPickDate + "');"
             "insert into inspection_report (inspectionid, qorguid, vehicleid, odometer, reporttype, status, inspectiontime,"
             " edit_dt, attatchment, local_status) values ('1', 'r1', 5, 100, 0, 2, '2024-03-19 07:00:00',"
             " '2024-03-19 07:00:00', 'r1photo.jpg', 1)");
        c.arrange(server());
        EXPECT_EQ(upload("inspection_report"), 2);
        AppConfig::setMaxReplyBytes(cap);
        // Exactly one request: a failed table is not tried again within the same pass.
        EXPECT_EQ(requests("postsynchrodata").size(), 1u);
        EXPECT_EQ(column("select local_status from inspection_report"), std::vector<std::string>{"1"});
        EXPECT_EQ(uploadPickDate("inspection_report"), kOldPickDate);
        // Both places are checked: the readings collected in memory and the ones kept for a later
        // run.
        EXPECT_TRUE(Q::_odometerDic.empty());
        EXPECT_TRUE(Q::pendingOdometerReadings().empty());
        // These frames give a wrongly started file upload the time to show up in the log.
        step().frames(5);
        EXPECT_TRUE(requests("postattachdata").empty());
        EXPECT_TRUE(failedUploads().empty());
    }
}

TEST_F(UploadTest, ARowEditedWhileItsUploadIsInFlightStaysMarkedAndGoesNextPass) {
    exec("insert into vehicle (id, qorguid, make, local_status) values (1, 'g1', 'first', 2), (2, 'g2', 'other', 1)");
    // The delayed reply opens a window of 400 ms in which the row can be edited while its upload
    // is under way.
    server().faults().script("postsynchrodata", fleet::Fault::delayed(std::chrono::milliseconds(400)));
    auto answer = std::make_shared<int>(-1);
    const VeskCallBack::CallBackByOneObj answered = [answer](std::any a) { *answer = std::any_cast<int>(a); };
    // The pass is started by hand because upload() would return only after it had ended, too late
    // for the edit.
    platform::RoutineHandle pass = Q::syncOwner()->startRoutine(QorApi::goUploadTables("vehicle", answered));
    // Once the server has logged the request, the rows have been read and sent, so the edit below
    // comes after the content that travelled.
    ASSERT_TRUE(runUntil([&] { return requests("postsynchrodata").size() == 1; }));
    // The edit writes the mark 2, which the row already had. Comparing marks alone would therefore
    // not reveal the change, and clearing this row's mark would lose the edit.
    exec("update vehicle set make='edited meanwhile', local_status=2 where qorguid='g1'");
    ASSERT_TRUE(runUntil([&] { return !pass.running(); }));
    EXPECT_EQ(*answer, 0);
    EXPECT_EQ(column("select qorguid || ':' || local_status from vehicle order by id"),
              (std::vector<std::string>{"g1:2", "g2:0"}));

    EXPECT_EQ(upload("vehicle"), 0);
    const json rows = postedRows(1);
    // The second pass carries just the edited row; g2 was marked in step by the first.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["make"], "edited meanwhile");
    EXPECT_EQ(column("select group_concat(local_status) from vehicle"), std::vector<std::string>{"0,0"});
}

TEST_F(UploadTest, UsersWithoutPasswordAreNeverSentAndAreMarkedInStep) {
    // The three users cover a password that is set, one that is NULL and one that is empty. The
    // last two are treated alike: they are held back, and their marks are cleared without having
    // been sent.
    exec("insert into t_user (fid, faccount, fpassword, qorguid, local_status) values (1, 'anna', 'AB12', 'u1', 1),"
         " (2, 'ben', NULL, 'u2', 1), (3, 'cleo', '', 'u3', 2)");
    EXPECT_EQ(upload("t_user"), 0);
    const json rows = postedRows(0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["faccount"], "anna");
    EXPECT_EQ(column("select group_concat(local_status) from t_user"), std::vector<std::string>{"0,0,0"});

    // With nothing else marked no request goes, and the unsendable row is marked all the same.
    exec("update t_user set local_status=2 where fid=2");
    EXPECT_EQ(upload("t_user"), 0);
    // The count is still 1, the request of the first pass, so the second pass sent nothing.
    EXPECT_EQ(requests("postsynchrodata").size(), 1u);
    EXPECT_EQ(column("select group_concat(local_status) from t_user"), std::vector<std::string>{"0,0,0"});
}

TEST_F(UploadTest, NamesOutsideTheServedListAnswer2) {
    EXPECT_EQ(upload("foo"), 2);
    EXPECT_EQ(upload("Vehicle"), 2);  // exact names only
    EXPECT_EQ(upload(""), 2);
    const std::string log = logText();
    EXPECT_NE(log.find("foo=====>goUploadTableData not proxy this table"), std::string::npos);
    EXPECT_NE(log.find("Vehicle=====>goUploadTableData not proxy this table"), std::string::npos);
    // Three calls give just two log lines: the empty name also answers 2 but does not write this
    // message.
    EXPECT_EQ(count(log, "=====>goUploadTableData not proxy this table"), 2);
    // The names are turned down on the phone, before any request is made.
    EXPECT_TRUE(server().log().entries().empty());
}

// ---- Files -----------------------------------------------------------------------------------

TEST_F(UploadTest, StoredRowsSendTheirFilesAndAMissingFileIsOnlyLogged) {
    for (const char* name : {"n1a.jpg", "n1b.jpg", "r1.jpg"}) attachment(name);
    // The photos column holds a comma-separated list. n1 gives two files, n2 names one that is not
    // on disk, n3 names none, and the report adds r1.jpg, so three uploads are expected.
    exec("insert into inspection_notes (id, qorguid, photos, local_status) values ('1', 'n1', 'n1a.jpg,n1b.jpg', 1),"
         " ('2', 'n2', 'gone.jpg', 1), ('3', 'n3', '', 1);"
         "insert into inspection_report (inspectionid, qorguid, attatchment, local_status) values ('9', 'r1', 'r1.jpg', 2)");
    EXPECT_EQ(upload("inspection_notes"), 0);
    EXPECT_EQ(upload("inspection_report"), 0);
    ASSERT_TRUE(attachmentsSettled(3));
    std::vector<std::string> sent;
    for (const auto& r : requests("postattachdata")) {
        // Each request carries a single file, so the two photos of one note travel as two
        // requests.
        ASSERT_EQ(r.parts.size(), 1u);
        EXPECT_EQ(r.parts[0].name, "file");
        sent.push_back(r.parts[0].fileName);
    }
    // The uploads travel side by side and may arrive in any order.
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (std::vector<std::string>{"n1a.jpg", "n1b.jpg", "r1.jpg"}));
    EXPECT_EQ(model().file(fleet::FileKind::Attachment, "n1b.jpg"), std::optional<std::string>("jpeg bytes of n1b.jpg"));
    // The list must empty completely, so gone.jpg must not stay on it either. A file that was
    // missing from the start is not queued for another try.
    ASSERT_TRUE(runUntil([&] { return failedUploads().empty(); }));
    EXPECT_NE(logText().find("gone.jpg not exist"), std::string::npos);
}

TEST_F(UploadTest, AFileIsListedFromTheStartOfItsUploadAndStaysWhenItFailsOrIsCutOff) {
    attachment("slow.jpg");
    attachment("refused.jpg");
    // The two scripted replies go to the two file uploads: one is held back for 20 s and the other
    // gets an error status. Both names have to stay listed, whichever file meets which reply.
    server().faults().script("postattachdata", fleet::Fault::delayed(std::chrono::seconds(20)));
    server().faults().script("postattachdata", fleet::Fault::httpStatus(500));
    exec("insert into inspection_report (inspectionid, qorguid, attatchment, local_status) values ('1', 'r1', 'slow.jpg', 1),"
         " ('2', 'r2', 'refused.jpg', 1)");
    // The table answers 0 although neither file has got through: its result depends on the rows,
    // not on the files.
    EXPECT_EQ(upload("inspection_report"), 0);
    // Listed from the moment the upload starts.
    EXPECT_EQ(failedUploads(), (std::vector<std::string>{"slow.jpg", "refused.jpg"}));
    // The wait is for the second request to finish and no more, since waiting for both would mean
    // sitting out the 20 s delay.
    ASSERT_TRUE(runUntil([&] {
        const auto posts = requests("postattachdata");
        return posts.size() == 2 && posts[1].finished;
    }));
    step().frames(5);
    // The slow one is cut off as an exit would cut it: it never answers, and stays listed.
    HttpUtil::host()->stopAllRoutines();
    EXPECT_EQ(failedUploads(), (std::vector<std::string>{"slow.jpg", "refused.jpg"}));
}

// ---- Odometer readings --------------------------------------------------------------------

App_VehicleOdometerAndHourWithTime reading(std::optional<int> id, double odometer, const char* time) {
    App_VehicleOdometerAndHourWithTime r;
    r.id = id;
    r.odometer = odometer;
    // Without a time the timestamp stays unset, which is how the tests build a reading of unknown
    // age.
    if (time) r.timestamp = DateTime::parseExact(time, "yyyy-MM-dd HH:mm:ss");
    return r;
}

TEST_F(UploadTest, TheNewestReadingPerVehicleIsKept) {
    // For vehicle 1 the 09:00 value 150 replaces 100, and the 08:30 value 120 is then too old to
    // replace 150. The reading without an id is dropped, since it belongs to no vehicle, so three
    // entries remain.
    Q::mergeOdometerReadings({reading(1, 100, "2024-03-19 08:00:00"), reading(1, 150, "2024-03-19 09:00:00"),
                              reading(1, 120, "2024-03-19 08:30:00"), reading(2, 7, nullptr), reading(2, 8, "2024-03-19 10:00:00"),
                              reading(std::nullopt, 999, "2024-03-19 11:00:00"), reading(3, 30, "2024-03-19 10:00:00"),
                              reading(3, 31, nullptr)});
    ASSERT_EQ(Q::_odometerDic.size(), 3u);
    EXPECT_EQ(Q::_odometerDic.at(1).odometer, 150);
    EXPECT_EQ(Q::_odometerDic.at(2).odometer, 7);  // a stored reading without time is never replaced
    EXPECT_EQ(Q::_odometerDic.at(3).odometer, 30);  // nor replaced by one without time
}

TEST_F(UploadTest, StoredReportsAndCheckInsGiveTheirReadingsAndTheRunReportsThem) {
    // Vehicle 5 has readings from both tables: 100 at 07:00, 120 at 08:00 and 140 at 09:00, so 140
    // stays. Vehicle 7 has just its check-in. Report r3 has status 1 and r4 names no vehicle, so
    // neither gives a reading.
    exec("insert into inspection_report (inspectionid, qorguid, vehicleid, odometer, hour, reporttype, status, inspectiontime,"
         " edit_dt, local_status) values"
         " ('1', 'r1', 5, 100, 10, 0, 2, '2024-03-19 07:00:00', '2024-03-19 07:00:00', 1),"
         " ('2', 'r2', 5, 140, 12, 0, 2, '2024-03-19 09:00:00', '2024-03-19 09:00:00', 2),"
         " ('3', 'r3', 6, 900, 90, 0, 1, '2024-03-19 09:00:00', '2024-03-19 09:00:00', 1),"  // not completed
         " ('4', 'r4', NULL, 5, 5, 0, 2, '2024-03-19 09:00:00', '2024-03-19 09:00:00', 1);"
         "insert into checkout_history (id, qorguid, vehicleid, odometer, hour, checkin_time, edit_dt, local_status) values"
         " (1, 'c1', 5, 120, 11, '2024-03-19 08:00:00', '2024-03-19 08:00:00', 1),"
         " (2, 'c2', 7, 70, 7, '2024-03-19 08:00:00', '2024-03-19 08:00:00', 1);"
         "insert into t_upload_table (tablename, pickdate) values ('inspection_report', '" + kSyncDate + "'),"
         " ('checkout_history', '" + kSyncDate + "')");
    // A fetch time of now keeps the list from being due, so the run works through the two tables
    // inserted above and does not replace them with the server's list.
    AppTool::SetString(std::string(ConstVar::KeyLastGetUploadTablesTime), DateTime::now().format("yyyy-MM-dd HH:mm:ss"));
    EXPECT_EQ(uploadOnly(), "0");
    ASSERT_EQ(Q::_odometerDic.size(), 2u);
    EXPECT_EQ(Q::_odometerDic.at(5).odometer, 140);
    EXPECT_EQ(Q::_odometerDic.at(7).odometer, 70);

    // The readings are posted apart from the run's result, so the test has to go on running frames
    // until both have arrived.
    ASSERT_TRUE(runUntil([&] { return model().posts("setOdometerAndHour").size() == 2; }));
    // Keyed by vehicle id, the comparison does not depend on the order of arrival. Two posts and
    // two keys also show that no vehicle was reported twice.
    std::map<int, json> reported;
    for (const auto& p : model().posts("setOdometerAndHour")) {
        const json body = json::parse(p.body);
        reported[body["id"].get<int>()] = body;
    }
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[5]["odometer"].get<double>(), 140);
    // The column is called hour, but the server is sent the value under the key hours.
    EXPECT_EQ(reported[5]["hours"].get<double>(), 12);
    EXPECT_EQ(reported[5]["timestamp"], "2024-03-19 09:00:00");
    EXPECT_EQ(reported[7]["odometer"].get<double>(), 70);
}

TEST_F(UploadTest, AReadingTheServerDidNotTakeIsKeptAndGoesWithTheNextRun) {
    using F = fleet::Fault;
    // Beside the fault, each case names the run's expected result. A reading that fails to arrive
    // does not fail the run, so those cases expect "0"; just the case with the refused table
    // expects "1".
    const struct {
        const char* name;
        std::function<void(fleet::FleetServer&)> arrange;
        const char* code;
    } cases[] = {
        {"status", [](fleet::FleetServer& s) { s.faults().script("setOdometerAndHour", F::httpStatus(500)); }, "0"},
        {"dropped", [](fleet::FleetServer& s) { s.faults().script("setOdometerAndHour", F::drop()); }, "0"},
        {"false", [](fleet::FleetServer& s) { s.faults().script("setOdometerAndHour", F::body("false")); }, "0"},
        {"not a success", [](fleet::FleetServer& s) {
             s.faults().script("setOdometerAndHour", F::body(R"({"success":false,"result":""})"));
         }, "0"},
        {"empty", [](fleet::FleetServer& s) { s.faults().script("setOdometerAndHour", F::emptyBody()); }, "0"},
        {"half a text", [](fleet::FleetServer& s) { s.faults().script("setOdometerAndHour", F::malformedJson()); }, "0"},
        {"endless", [](fleet::FleetServer& s) {
             // As with the table uploads, a low bound ends the endless reply early.
             AppConfig::setMaxReplyBytes(256 * 1024);
             s.faults().script("setOdometerAndHour", F::endless());
         }, "0"},
        // The report went up, then a later table failed the run before its reports.
        {"the run fails after the report", [](fleet::FleetServer& s) { s.model().setUploadRefused("vehicle", true); }, "1"},
    };
    const std::uint64_t cap = AppConfig::maxReplyBytes();
    // It waits for an exact number of requests and for no transfer to be running, then gives the
    // app five frames to take in the replies. The comma expression runs those frames and yields
    // true.
    const auto reported = [this](std::size_t requests) {
        return runUntil([&] { return this->requests("setOdometerAndHour").size() == requests && WebRequest::runningCount() == 0; }) &&
               (step().frames(5), true);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().log().clear();
        // inspection_report is listed before vehicle. In the last case the report is therefore
        // stored and its reading collected before the refused vehicle table ends the run.
        exec("delete from inspection_report; delete from vehicle; delete from t_upload_table;"
             "insert into t_upload_table (tablename, pickdate) values ('inspection_report', '" + kSyncDate + "'), ('vehicle', '" +
             kSyncDate + "');"
             "insert into vehicle (qorguid, local_status) values ('v', 1);"
             "insert into inspection_report (inspectionid, qorguid, vehicleid, odometer, hour, reporttype, status, inspectiontime,"
             " edit_dt, local_status) values ('1', 'r1', 5, 140, 12, 0, 2, '2024-03-19 09:00:00', '2024-03-19 09:00:00', 1)");
        AppTool::SetString(std::string(ConstVar::KeyLastGetUploadTablesTime), DateTime::now().format("yyyy-MM-dd HH:mm:ss"));
        c.arrange(server());
        EXPECT_EQ(uploadOnly(), c.code);
        // The report went up and its mark is cleared, so the next run cannot get the reading from
        // the row again. The kept list is then its one source.
        EXPECT_EQ(column("select local_status from inspection_report"), std::vector<std::string>{"0"});
        // Wrapping the literal in std::string makes this compare the text and not two pointers.
        // The failed run must have sent no reading at all, hence 0.
        ASSERT_TRUE(reported(c.code == std::string("0") ? 1 : 0));
        // The bound is restored only now because the reading's reply is read after the run has
        // given its result; raising it earlier would undo the endless case.
        AppConfig::setMaxReplyBytes(cap);
        const auto kept = Q::pendingOdometerReadings();
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].id, 5);
        EXPECT_EQ(kept[0].odometer, 140);

        // The next run has no row to give the reading again, and reports it all the same, once.
        server().faults().clear();
        // The refusal is a setting of the model and not a scripted fault, so clearing the faults
        // does not lift it.
        model().setUploadRefused("vehicle", false);
        server().log().clear();
        // The log is emptied but the model keeps the posts of earlier cases, so the new one is
        // counted from this value.
        const std::size_t before = model().posts("setOdometerAndHour").size();
        EXPECT_EQ(uploadOnly(), "0");
        ASSERT_TRUE(reported(1));
        // Once the server has taken the reading it leaves the kept list, so it is not sent again
        // later.
        EXPECT_TRUE(Q::pendingOdometerReadings().empty());
        const auto posts = model().posts("setOdometerAndHour");
        // Exactly one more post: the reading must not go out both as a kept one and as a newly
        // collected one.
        ASSERT_EQ(posts.size(), before + 1);
        const json body = json::parse(posts.back().body);
        EXPECT_EQ(body["id"], 5);
        EXPECT_EQ(body["odometer"].get<double>(), 140);
        EXPECT_EQ(body["timestamp"], "2024-03-19 09:00:00");
    }
}

// ---- Pending-upload test -----------------------------------------------------------------------

TEST_F(UploadTest, PendingUploadIsAskedTableByTable) {
    struct Case {
        const char* name;
        std::vector<std::string> tables;  // t_upload_table, in order
        const char* rows;                 // what else the database holds
        bool pending;
    };
    // The first case holds a marked vehicle, but no table is listed, so it is not looked for.
    // trigger_message does not count when it is the sole table listed, yet counts beside another
    // one. In the last case the view points to a dropped table, so its query fails, and that is
    // answered as pending rather than as nothing to send.
    const std::vector<Case> cases{
        {"nothing listed", {}, "insert into vehicle (qorguid, local_status) values ('g', 1)", false},
        {"a live marked row", {"vehicle"}, "insert into vehicle (qorguid, local_status) values ('g', 1)", true},
        {"trigger_message alone", {"trigger_message"}, "insert into trigger_message (ftitle, local_status) values ('t', 1)", false},
        {"a deleted report", {"inspection_report"},
         "insert into inspection_report (inspectionid, local_status, delete_dt) values ('1', 1, '2024-03-19 08:00:00')", false},
        // trigger_message keeps no delete_dt: every marked row of it counts.
        {"a trigger message beside another table", {"inspection_report", "trigger_message"},
         "insert into trigger_message (ftitle, local_status) values ('t', 1)", true},
        {"a table without delete_dt", {"vehicle", "guid_rel"}, "insert into guid_rel (guid0, local_status) values ('x', 1)", true},
        {"a table without local_status", {"config", "vehicle"}, "insert into config (SafetyIncidentUrl) values ('u')", false},
        {"a user without password", {"t_user"}, "insert into t_user (fid, faccount, local_status) values (1, 'a', 1)", false},
        {"a user with one", {"t_user"}, "insert into t_user (fid, faccount, fpassword, local_status) values (1, 'a', 'X', 1)", true},
        {"a failing query", {"vehicle", "broken"},
         "create table gone (local_status integer); create view broken as select * from gone; drop table gone", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tables are emptied before each case, so the answer rests on that case's rows alone.
        exec("delete from t_upload_table; delete from vehicle; delete from trigger_message; delete from inspection_report;"
             "delete from guid_rel; delete from config; delete from t_user; drop view if exists broken;");
        // The tables are inserted one by one to keep the order given in the case.
        for (const std::string& table : c.tables) exec("insert into t_upload_table (tablename) values ('" + table + "')");
        exec(c.rows);
        EXPECT_EQ(QorApi::hasNewDataUpload(), c.pending);
    }
}

// ---- Upload-only run -----------------------------------------------------------------------

TEST_F(UploadTest, UploadOnlyOfflineAnswers4AndSendsNothing) {
    platform::setReachability(platform::NetworkReachability::NotReachable);
    // The app holds its own view of the connection, so it is refreshed after the platform's state
    // has changed.
    AppTool::RefreshNetConnectionStatus();
    EXPECT_EQ(uploadOnly(), "4");
    // Offline the run ends before its first request, the one for the server time included.
    EXPECT_TRUE(server().log().entries().empty());
}

TEST_F(UploadTest, UploadOnlyFailsWithTheNoticeWhenTheServerTimeOrTheListCannotBeRead) {
    struct Case {
        const char* name;
        const char* endpoint;
        fleet::Fault fault;
    };
    // The first three cases fail at the server time and the other five at the table list. Text
    // that is not JSON, a blank body and an object in place of an array all count as an unreadable
    // list.
    const std::vector<Case> cases{
        {"server time refused", "getsyncdate", fleet::Fault::httpStatus(503)},
        {"server time dropped", "getsyncdate", fleet::Fault::drop()},
        {"server time no date", "getsyncdate", fleet::Fault::body("soon")},
        {"list refused", "getsynchrouploadtables", fleet::Fault::httpStatus(500)},
        {"list no list", "getsynchrouploadtables", fleet::Fault::body("{\"name\":")},
        // Nothing at all is no list, not a list without tables.
        {"list empty", "getsynchrouploadtables", fleet::Fault::emptyBody()},
        {"list blank", "getsynchrouploadtables", fleet::Fault::body(" \r\n")},
        {"list an object", "getsynchrouploadtables", fleet::Fault::body("{\"name\": \"vehicle\"}")},
    };
    exec("insert into vehicle (qorguid, local_status) values ('g', 1)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server().log().clear();
        // One reply is scripted per case, and the other endpoints answer normally, so the run
        // fails at the step the case names.
        server().faults().script(c.endpoint, c.fault);
        EXPECT_EQ(uploadOnly(), "1");
        // Both steps come before the first table, so a failure in either must leave the marked
        // vehicle unsent.
        EXPECT_TRUE(requests("postsynchrodata").empty());
        EXPECT_EQ(toastText(), Q::kSyncFailedNotice);
        EXPECT_FALSE(bar().node().activeSelf());
    }
    // After eight failed runs the row still has its mark, so the change is not lost and can go
    // with a later run.
    EXPECT_EQ(column("select local_status from vehicle"), std::vector<std::string>{"1"});
}

TEST_F(UploadTest, UploadOnlyStopsAtATableThatAnswers2TheLastOneToo) {
    exec("insert into vehicle (qorguid, local_status) values ('g', 1)");
    // Due: t_upload_table is empty, so the server's list is fetched.
    model().setUploadTables({"foo", "vehicle"});
    // The unknown foo comes first and answers 2, so the run ends before it reaches vehicle,
    // although that table has a marked row.
    EXPECT_EQ(uploadOnly(), "1");
    EXPECT_TRUE(requests("postsynchrodata").empty());

    // Now foo is last. vehicle has already been posted when it fails, and the run must still end
    // with "1" instead of taking the earlier success as its result. trigger_message has no marked
    // row, so it posts nothing.
    model().setUploadTables({"vehicle", "trigger_message", "foo"});
    server().log().clear();
    EXPECT_EQ(uploadOnly(), "1");
    EXPECT_EQ(postedTables(), std::vector<std::string>{"vehicle"});
    EXPECT_EQ(toastText(), Q::kSyncFailedNotice);
}

TEST_F(UploadTest, UploadOnlyOffersEveryListedTableThenTriggerMessage) {
    exec("insert into t_upload_table (tablename, pickdate) values ('inspection_report', '" + kSyncDate + "'), ('vehicle', '" +
         kSyncDate + "');"
         "insert into vehicle (qorguid, local_status) values ('g', 1);"
         "insert into inspection_report (inspectionid, qorguid, local_status) values ('1', 'r', 2);"
         "insert into trigger_message (ftitle, fmsgtype, local_status) values ('Unit 4 status changed to Available ', 3, 1)");
    // A list fetched an hour ago is not due yet, so the run keeps the two tables inserted above.
    const std::string fetched = DateTime::now().addHours(-1).format("yyyy-MM-dd HH:mm:ss");
    AppTool::SetString(std::string(ConstVar::KeyLastGetUploadTablesTime), fetched);
    std::vector<float> values;
    // The slider is watched while the run goes on, because the bar is hidden again by the time the
    // result is there. Zeros are left out, so that resetting the slider does not count as a step.
    platform::ScopedConnection shown = bar().ProcessSlider->onValueChanged().connect([&](float v) {
        if (v > 0) values.push_back(v);
    });
    EXPECT_EQ(uploadOnly(), "0");
    EXPECT_TRUE(requests("getsynchrouploadtables").empty());
    // trigger_message was not in t_upload_table; the run adds it after the listed tables.
    EXPECT_EQ(postedTables(), (std::vector<std::string>{"inspection_report", "vehicle", "trigger_message"}));
    // The range is the two listed tables plus trigger_message. The slider then moves one step per
    // table: 1, 2, 3.
    EXPECT_EQ(bar().ProcessSlider->maxValue(), 3);
    EXPECT_EQ(values, (std::vector<float>{1, 2, 3}));
    EXPECT_FALSE(bar().node().activeSelf());
    EXPECT_EQ(column("select local_status from vehicle"), std::vector<std::string>{"0"});
    EXPECT_EQ(column("select local_status from trigger_message"), std::vector<std::string>{"0"});
    // A run that did not fetch the list must leave the fetch time as it was, or the next fetch
    // would be put off.
    EXPECT_EQ(AppTool::GetString(std::string(ConstVar::KeyLastGetUploadTablesTime)), fetched);
    EXPECT_FALSE(QorApi::hasNewDataUpload());
}

TEST_F(UploadTest, UploadOnlySendsTheFailedAttachmentsAgain) {
    attachment("a.jpg");
    // Both names are put on the list of failed files by hand, though only a.jpg exists on disk.
    QorVar::RefreshFailedAttachments("a.jpg", false, true);
    QorVar::RefreshFailedAttachments("gone.jpg", false, true);
    // A single error is scripted, so the first run's upload fails and the second run's goes
    // through.
    server().faults().script("postattachdata", fleet::Fault::httpStatus(500));
    // Sent again by each run until the server takes it; one it cannot read stays listed.
    for (const char* expected : {"a.jpg,gone.jpg", "gone.jpg"}) {
        SCOPED_TRACE(expected);
        server().log().clear();
        EXPECT_EQ(uploadOnly(), "0");
        ASSERT_TRUE(attachmentsSettled(1));
        // One request per run: gone.jpg has no bytes to send, so it causes none.
        EXPECT_EQ(requests("postattachdata").size(), 1u);
        std::vector<std::string> listed = failedUploads();
        // The names are sorted before they are joined, so the order within the list does not
        // matter here.
        std::sort(listed.begin(), listed.end());
        std::string names;
        for (const std::string& n : listed) names += (names.empty() ? "" : ",") + n;
        EXPECT_EQ(names, expected);
    }
    EXPECT_EQ(model().file(fleet::FileKind::Attachment, "a.jpg"), std::optional<std::string>("jpeg bytes of a.jpg"));
}

TEST_F(UploadTest, UploadOnlyFetchesADueListAndRecordsOnlyThatFetch) {
    model().setUploadTables({"vehicle"});
    // The key must be absent at the start, or its absence after the run would prove nothing.
    EXPECT_FALSE(AppTool::HasKey(std::string(ConstVar::KeyLastGetDownloadTablesTime)));
    EXPECT_EQ(uploadOnly(), "0");
    EXPECT_EQ(requests("getsynchrouploadtables").size(), 1u);
    EXPECT_TRUE(AppTool::HasKey(std::string(ConstVar::KeyLastGetUploadTablesTime)));
    EXPECT_FALSE(AppTool::HasKey(std::string(ConstVar::KeyLastGetDownloadTablesTime)));
    EXPECT_TRUE(requests("getsynchrodownloadtables").empty());
    // The server listed vehicle alone, so trigger_message was added by the app when it stored the
    // list.
    EXPECT_EQ(column("select tablename from t_upload_table order by id"),
              (std::vector<std::string>{"vehicle", "trigger_message"}));
}

// ---- Check-out rows download ---------------------------------------------------------------

class CheckoutVehiclesTest : public UploadTest {
protected:
    void SetUp() override {
        UploadTest::SetUp();
        // The server offers vehicle as its one download table, which is the table whose rows the
        // check-out refresh fetches.
        model().setDownloadTables({"vehicle"});
    }
    // The callback's values, in order.
    std::vector<bool> refresh() {
        // The answers are gathered in a list and not in a single value, so a callback that came
        // twice would show. The frames run after the first answer give a second one the time to
        // arrive.
        auto answers = std::make_shared<std::vector<bool>>();
        api().getcheckoutvehicles("ignored", [answers](std::any ok) { answers->push_back(std::any_cast<bool>(ok)); });
        EXPECT_TRUE(runUntil([&] { return !answers->empty(); }));
        EXPECT_TRUE(waitForWorkers());
        step().frames(5);
        return *answers;
    }
    static std::string record(const std::string& rows) {
        // tabledata is a string holding the rows as JSON text, the same nesting the uploads use,
        // so the rows are passed in as text.
        return json({{"tablename", "vehicle"}, {"pickdate", nullptr}, {"tabledata", rows}, {"faccount", nullptr}}).dump();
    }
    // A null make would turn the whole joined text into NULL in SQL, so coalesce replaces it with
    // a visible word.
    std::vector<std::string> makes() { return column("select qorguid || ':' || coalesce(make, 'NULL') from vehicle order by qorguid"); }
};

TEST_F(CheckoutVehiclesTest, AFailedDownloadCallsBackFalseOnceAndChangesNothing) {
    exec("insert into vehicle (id, qorguid, make, local_status) values (1, 'g1', 'mine', 0)");
    // The server's row has the same qorguid but another make, so a merge that ran in spite of the
    // failure would change the value checked below.
    model().upsertRow("vehicle", json{{"id", 1}, {"qorguid", "g1"}, {"make", "server"}});
    // A body of exactly two brackets is treated as a failed download, just like a dropped
    // connection.
    for (const fleet::Fault& fault : {fleet::Fault::body("[]"), fleet::Fault::drop()}) {
        server().faults().script("getsynchrodata4", fault);
        EXPECT_EQ(refresh(), std::vector<bool>{false});
        EXPECT_EQ(makes(), std::vector<std::string>{"g1:mine"});
    }
}

TEST_F(CheckoutVehiclesTest, TheFirstRecordIsMergedAndAnEmptyListStillCallsBackTrue) {
    // The reply holds two records with one row each. g2 belongs to the second record, so its
    // absence afterwards shows that only the first was merged.
    server().faults().script("getsynchrodata4",
                             fleet::Fault::body("[" + record(R"([{"id":1,"qorguid":"g1","make":"first"}])") + "," +
                                                record(R"([{"id":2,"qorguid":"g2","make":"second"}])") + "]"));
    EXPECT_EQ(refresh(), std::vector<bool>{true});
    EXPECT_EQ(makes(), std::vector<std::string>{"g1:first"});

    // The blank between the brackets matters: this text is read as a list without records and
    // answers true, while the same list without the blank answers false.
    server().faults().script("getsynchrodata4", fleet::Fault::body("[ ]"));
    EXPECT_EQ(refresh(), std::vector<bool>{true});
    EXPECT_EQ(makes(), std::vector<std::string>{"g1:first"});
}

TEST_F(CheckoutVehiclesTest, ALocalChangeGoesUpBeforeTheDownloadAndThePickDateStays) {
    model().upsertRow("vehicle", json{{"id", 2}, {"qorguid", "g2"}, {"make", "from the server"}});
    exec("insert into vehicle (id, qorguid, make, local_status) values (1, 'g1', 'changed here', 2)");
    // The first round has no row in t_download_table and the second has one with an old pick date.
    // The refresh must neither create the row nor change it.
    for (const bool hadRow : {false, true}) {
        SCOPED_TRACE(hadRow ? "with a pick date" : "without a row");
        exec("delete from t_download_table");
        if (hadRow) exec("insert into t_download_table (id, tablename, pickdate) values (7, 'vehicle', '" + kOldPickDate + "')");
        // The snapshot includes the id, so a row that was deleted and inserted again under another
        // id would be noticed too.
        const auto before = column("select id || '|' || tablename || '|' || coalesce(pickdate, 'NULL') from t_download_table");
        server().log().clear();
        EXPECT_EQ(refresh(), std::vector<bool>{true});
        const auto log = server().log().entries();
        // This guards the call to back() below, which must not be made on an empty log.
        ASSERT_GE(log.size(), 1u);
        // The exact order is checked in the first round alone. By the second round g1 has gone up
        // and is in step, so an upload need not come before the download.
        if (!hadRow) {
            ASSERT_EQ(log.size(), 2u);
            EXPECT_EQ(log[0].endpoint, "postsynchrodata");
            EXPECT_EQ(log[1].endpoint, "getsynchrodata4");
        }
        EXPECT_EQ(log.back().endpoint, "getsynchrodata4");
        // If the row is missing, the empty json stands in for it, and the comparison fails without
        // reading from an empty optional.
        EXPECT_EQ(model().findRow("vehicle", "qorguid", "g1").value_or(json())["make"], "changed here");
        // The local edit outlives the download because the server already had it when it answered,
        // and g2 arrives beside it.
        EXPECT_EQ(makes(), (std::vector<std::string>{"g1:changed here", "g2:from the server"}));
        EXPECT_EQ(column("select id || '|' || tablename || '|' || coalesce(pickdate, 'NULL') from t_download_table"), before);
    }
}

// ---- The hidden server switch ----------------------------------------------------------------

TEST_F(UploadTest, TheSwitchAccountSwitchesOnlyWithNothingWaitingForUpload) {
    using S = QorApi::ServerSwitch;
    // An account that is not the switch account is simply turned down, and the current server
    // stays as it is.
    EXPECT_EQ(api().switchServerForAccount("anna"), S::NotSwitchAccount);
    EXPECT_EQ(QorApi::CurrentWebServer, QorApi::WEB_SERVER::SERVER_TestLocal);

    exec("insert into t_upload_table (tablename) values ('vehicle'); insert into vehicle (qorguid, local_status) values ('g', 2)");
    // The account is written in mixed case and is still recognised: the answer is Refused, because
    // of the marked vehicle, and not NotSwitchAccount. Switching now would leave that change
    // waiting for another server than the one it was made against.
    EXPECT_EQ(api().switchServerForAccount("QA_Switch_Phone"), S::Refused);
    EXPECT_EQ(QorApi::CurrentWebServer, QorApi::WEB_SERVER::SERVER_TestLocal);
    // The notice is not expected within the call itself, so a few frames are run before the toast
    // is read.
    step().frames(3);
    EXPECT_EQ(toastText(), ConstVar::ServerSwitchRefusedTips);

    // With the mark cleared nothing waits for upload any more, and the same account now switches.
    exec("update vehicle set local_status=0");
    EXPECT_EQ(api().switchServerForAccount("qa_switch_phone"), S::Switched);
    EXPECT_EQ(QorApi::CurrentWebServer, QorApi::WEB_SERVER::SERVER_TestRemote);
    // The upload address must follow the switch, or later uploads would still go to the former
    // server.
    EXPECT_EQ(QorApi::uploadDataUrl, "https://fleet-test.invalid/api/appapi/postsynchrodata");
}

TEST_F(UploadTest, TheHiddenAccountsAreSettings) {
    // These are the values in force before a settings file is loaded.
    EXPECT_EQ(AppConfig::serverSwitchAccount(), "qa_switch_phone");
    EXPECT_EQ(AppConfig::testAccount(), "qaswitch");
    const std::string file = data() + "/hidden.cfg";
    writeFile(file, "server_switch_account = Our_Switch\ntest_account = our_tester\n");
    // Load gives back an empty string when the file was read without an error.
    ASSERT_EQ(AppConfig::Load(file), "");
    EXPECT_EQ(AppConfig::testAccount(), "our_tester");
    // A loaded name replaces the former one and is not added to it, so the old account no longer
    // switches.
    EXPECT_EQ(api().switchServerForAccount("qa_switch_phone"), QorApi::ServerSwitch::NotSwitchAccount);
    // The setting was written with capitals and the account is typed without, so case is ignored
    // for a configured name as well.
    EXPECT_EQ(api().switchServerForAccount("our_switch"), QorApi::ServerSwitch::Switched);
}

}  // namespace
