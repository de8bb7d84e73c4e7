#pragma once
// The synchronisation end to end: the real host and engine on the test clock, the stand-in fleet
// server in-process over HTTPS on loopback, the app's own runs started as its callers start
// them. Besides the runs and their results, the one check every failed or cancelled run must
// pass: nothing that was waiting for upload is lost.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <any>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/AppTool.h"
#include "data/ConstVar.h"
#include "data/DateTime.h"
#include "data/QorVar.h"
#include "fleet-server/Documents.h"
#include "fleet-server/FleetModel.h"
#include "fleet-server/FaultScript.h"
#include "host/UnDestoryWrapper.h"
#include "platform/Reachability.h"
#include "sync/QorSqliteTool+Upload.h"
#include "sync/SyncRuns.h"
#include "sync/SyncServerTest.h"

namespace sync_integration {

using nlohmann::json;
namespace Q = QorSqliteTool;

// The rows of a database that wait for upload (`local_status` above 0), each as a JSON object of
// its columns, taken before a run and checked after it: each row is still there unchanged, or
// marked 0 because the server holds it as it was sent.
class NothingLost {
public:
    explicit NothingLost(std::string dbPath) : db_(std::move(dbPath)) {}

    void take() {
        rows_.clear();
        for (const std::string& table : tables()) {
            for (const std::string& text : seed_databases::column(db_, rowQuery(table) + " where local_status > 0"))
                rows_[table].push_back(json::parse(text));
        }
    }
    std::size_t pending() const {
        std::size_t n = 0;
        for (const auto& [table, rows] : rows_) n += rows.size();
        return n;
    }

    // Empty when nothing is lost, else one line per row that is.
    std::vector<std::string> check(const fleet::FleetModel& server) const {
        std::vector<std::string> lost;
        for (const auto& [table, rows] : rows_) {
            for (const json& before : rows) {
                // A merge may write a row anew (another rowid): found by its qorguid when it has one.
                const bool keyed = before.contains("qorguid") && before["qorguid"].is_string() && before["qorguid"] != "";
                const std::string id = table + (keyed ? " " + before["qorguid"].dump() : " rowid " + before["rowid"].dump());
                const auto now = seed_databases::column(
                    db_, rowQuery(table) + " where " +
                             (keyed ? "qorguid = " + sqlText(before["qorguid"]) : "rowid = " + before["rowid"].dump()));
                if (now.empty()) {
                    lost.push_back(id + ": gone");
                    continue;
                }
                const json after = json::parse(now.front());
                if (!sameExceptStatus(before, after)) {
                    lost.push_back(id + ": changed to " + after.dump());
                    continue;
                }
                if (after["local_status"] == before["local_status"]) continue;
                if (after["local_status"] != 0) {
                    lost.push_back(id + ": local_status " + after["local_status"].dump());
                    continue;
                }
                // Marked sent: the server must hold it as it was.
                const auto stored = before.contains("qorguid") && before["qorguid"].is_string()
                                        ? server.findRow(table, "qorguid", before["qorguid"])
                                        : std::nullopt;
                if (!stored) {
                    lost.push_back(id + ": marked sent, not on the server");
                } else if (!storedAsSent(before, *stored)) {
                    lost.push_back(id + ": the server holds " + stored->dump());
                }
            }
        }
        return lost;
    }

    std::string integrity() const {
        const auto answer = seed_databases::column(db_, "pragma integrity_check");
        return answer.empty() ? "" : answer.front();
    }

private:
    std::vector<std::string> tables() const {
        return seed_databases::column(db_,
                                      "select m.name from sqlite_master m where m.type = 'table' and exists"
                                      " (select 1 from pragma_table_info(m.name) p where p.name = 'local_status')"
                                      " order by m.name");
    }
    static std::string sqlText(const json& text) {
        std::string quoted = "'";
        for (char c : text.get<std::string>()) quoted += c == '\'' ? std::string("''") : std::string(1, c);
        return quoted + "'";
    }
    std::string rowQuery(const std::string& table) const {
        std::string object = "json_object('rowid', rowid";
        for (const std::string& c : seed_databases::column(db_, "select name from pragma_table_info('" + table + "')"))
            object += ", '" + c + "', \"" + c + "\"";
        return "select " + object + ") from \"" + table + "\"";
    }
    // Values as the two sides may spell them: numbers by value, date-times with or without the
    // "T", text against a number by the number's value.
    static bool sameValue(const json& a, const json& b) {
        if (a.is_null() || b.is_null()) return a.is_null() == b.is_null() || a == "" || b == "";
        const auto number = [](const json& v, double& out) {
            if (v.is_number()) return out = v.get<double>(), true;
            if (v.is_boolean()) return out = v.get<bool>() ? 1 : 0, true;
            if (!v.is_string()) return false;
            const std::string s = v.get<std::string>();
            char* end = nullptr;
            out = std::strtod(s.c_str(), &end);
            return !s.empty() && end == s.c_str() + s.size();
        };
        double x = 0, y = 0;
        if (number(a, x) && number(b, y)) return std::fabs(x - y) < 1e-9;
        if (!a.is_string() || !b.is_string()) return a == b;
        const auto plain = [](std::string s) {
            if (s.size() >= 19 && s[10] == 'T') s[10] = ' ';
            return s;
        };
        return plain(a.get<std::string>()) == plain(b.get<std::string>());
    }
    static bool sameExceptStatus(const json& before, const json& after) {
        for (const auto& [column, value] : before.items())
            if (column != "local_status" && column != "rowid" && (!after.contains(column) || !sameValue(value, after[column]))) return false;
        return true;
    }
    static bool storedAsSent(const json& before, const json& stored) {
        for (const auto& [column, value] : before.items())
            if (column != "local_status" && column != "rowid" && stored.contains(column) && !sameValue(value, stored[column]))
                return false;
        return true;
    }

    std::string db_;
    std::map<std::string, std::vector<json>> rows_;
};

class IntegrationTest : public sync_test::SyncServerTest {
protected:
    static constexpr const char* kServerTime = "2024-03-20 10:20:30";
    static constexpr const char* kOldPickDate = "2024-03-01 08:00:00";

    void SetUp() override {
        SyncServerTest::SetUp();
        api().InstallAsSyncStarter();
        // The host's own check of the local network asks the server time every 30 s of the test
        // clock; here it always reaches, so it neither uses up a fault scripted for a run nor
        // takes the device offline while a case restarts the server.
        UnDestoryWrapper::serverProbe = [](std::string, std::shared_ptr<bool> reached) { return alwaysReached(reached); };
        Q::_odometerDic.clear();
        std::filesystem::create_directories(Q::getAttachmentsPath());
    }
    void TearDown() override {
        Q::_odometerDic.clear();
        online();
        SyncServerTest::TearDown();
    }

    static platform::Routine alwaysReached(std::shared_ptr<bool> reached) {
        *reached = true;
        co_return;
    }


    std::vector<fleet::LoggedRequest> requests(const std::string& endpoint) { return server().log().forEndpoint(endpoint); }

    void offline() {
        platform::setReachability(platform::NetworkReachability::NotReachable);
        AppTool::RefreshNetConnectionStatus();
    }
    void online() {
        platform::setReachability(platform::NetworkReachability::ReachableViaLocalAreaNetwork);
        AppTool::RefreshNetConnectionStatus();
    }
    void attachment(const std::string& name) {
        std::ofstream(Q::getAttachmentsPath() + "/" + name, std::ios::binary) << "jpeg bytes of " << name;
    }
    static std::vector<std::string> failedUploads() { return QorVar::GetFailedAttachments(false); }
    static std::vector<std::string> failedDownloads() { return QorVar::GetFailedAttachments(true); }
    static int pref(std::string_view key) { return AppTool::GetInt(std::string(key)); }
    static void setPref(std::string_view key, int value) { AppTool::SetInt(std::string(key), value); }

    // Frames until no toast shows, so the next notice is the next run's.
    void noToast() { runUntil([this] { return toastText().empty(); }, std::chrono::seconds(10)); }

    const std::vector<std::string> kDownloads{"vehicle", "inspection_report", "inspection_object"};

    static void seedServer(fleet::FleetModel& m) {
        m.setUploadTables({"vehicle", "inspection_report", "inspection_notes"});
        m.setDownloadTables({"vehicle", "inspection_report", "inspection_object"});
        m.upsertRow("vehicle", json{{"id", 2}, {"qorguid", "sv"}, {"make", "server"}});
        m.upsertRow("inspection_report", json{{"inspectionid", "800"}, {"qorguid", "sr"}, {"attatchment", "sr.jpg"}});
        m.upsertRow("inspection_object", json{{"inspectionid", "800"}, {"itemid", 1}, {"qorguid", "so"}});
        m.putFile(fleet::FileKind::Attachment, "sr.jpg", fleet::makeJpegPhoto(64, 48, 3));
    }

    // A fresh server and the same local state for each case: three rows waiting for upload, one
    // with a file, old pick dates and no list fetched yet.
    void freshCase(const std::function<void(fleet::FleetModel&)>& more = {}) {
        startServer(kServerTime, [&more](fleet::FleetModel& m) {
            seedServer(m);
            if (more) more(m);
        });
        online();
        exec("delete from vehicle; delete from inspection_report; delete from inspection_notes;"
             "delete from inspection_object; delete from t_upload_table; delete from t_download_table;"
             "insert into vehicle (id, qorguid, make, local_status) values (1, 'pv', 'mine', 1), (3, 'ov', 'old', 0);"
             // A completed pre-trip report: its upload gives a reading for the odometer report.
             "insert into inspection_report (inspectionid, qorguid, attatchment, vehicleid, odometer, hour, reporttype, status,"
             " inspectiontime, edit_dt, local_status) values ('901', 'pr', '', 1, 1234, 56, 0, 2, '2024-03-20 08:00:00',"
             " '2024-03-20 08:00:00', 1);"
             "insert into inspection_notes (id, qorguid, photos, local_status) values ('1', 'pn', 'pn.jpg', 2);"
             "insert into t_download_table (tablename, pickdate) values ('vehicle', '" +
             std::string(kOldPickDate) + "'), ('inspection_report', '" + kOldPickDate + "'), ('inspection_object', '" +
             kOldPickDate + "')");
        attachment("pn.jpg");
        std::filesystem::remove(Q::getAttachmentsPath() + "/sr.jpg");
        for (const auto key : {ConstVar::KeyLastGetUploadTablesTime, ConstVar::KeyLastGetDownloadTablesTime,
                               ConstVar::KeyGlobalUploadFailedAttachPaths, ConstVar::KeyGlobalDownloadFailedAttachPaths,
                               Q::kPendingOdometerReadingsKey})
            AppTool::DeleteKey(std::string(key));
        setPref(ConstVar::KeyGlobalStartingSync, 0);
        noToast();
    }
    std::vector<std::string> pickDates() {
        std::vector<std::string> dates;
        for (const std::string& t : kDownloads) dates.push_back(pickDate(t));
        return dates;
    }
    // Files the run's side uploads and fetches are settled once their lists stop changing.
    void settleFiles() {
        runUntil([this] {
            for (const auto& r : server().log().entries())
                if (!r.finished) return false;
            return engine().idle();
        }, std::chrono::seconds(20));
        step().frames(5);
    }

    // After a failed or cancelled run: nothing lost, the database sound, nothing left running.
    void expectNothingLost(const NothingLost& before) {
        for (const std::string& line : before.check(model())) ADD_FAILURE() << line;
        EXPECT_EQ(before.integrity(), "ok");
        EXPECT_EQ(UnDestoryWrapper::_loadingCount, 0);
        EXPECT_FALSE(QorVar::isAsyncing);
        EXPECT_FALSE(Q::_isTasking);
        EXPECT_FALSE(SyncRuns::instance()->busy());
    }
};

}  // namespace sync_integration
