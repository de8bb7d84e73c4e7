// The old-data clean-up: old logs, dealt-with reports, closed stand-alone maintenance requests
// and old check-out rows leave the phone; the server keeps its own copies.
//
// Everything here runs on one connection of its own, opened for the run: the clean-up may run
// beside a synchronisation, whose shared connection can hold the merge's open transaction.
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "data/DateTime.h"
#include "data/FileTool.h"
#include "data/IdKey.h"
#include "data/ReqObjStatus.h"
#include "data/RequestStatus.h"
#include "data/StringUtil.h"
#include "data/ValueText.h"
#include "data/VarnuEnum.h"
#include "platform/EngineLog.h"
#include "platform/MainThread.h"
#include "sync/QorSqliteTool+Sync.h"

namespace QorSqliteTool {
namespace {

using VarnuEnum::LogLevel;

// Reports per page when their items are read.
constexpr size_t kReportsPerPage = 20;
// Bound values per statement for the other id lists.
constexpr size_t kIdsPerStatement = 500;
// The timed steps' scene: the login scene starts the clean-up.
constexpr const char* kScene = "SceneLogin";

// A row (of the table under alias) is pending while it has not reached the server.
std::string pending(const std::string& alias = "") {
    return "coalesce(" + (alias.empty() ? std::string() : alias + ".") + "local_status, 0) > 0";
}

// "@p0,@p1,..." for ids[from, to), each bound as its text, or with asNumber as a number when it
// reads as one (so that it also meets a column that stores the id as a number, or a cast).
std::string bindTexts(const std::vector<std::string>& ids, size_t from, size_t to, SqliteParameters& parameters,
                      bool asNumber = false) {
    std::string names;
    for (size_t i = from; i < to; ++i) {
        const std::string name = "@p" + std::to_string(i - from);
        if (i > from) names += ",";
        names += name;
        const std::optional<int64_t> number = asNumber ? WholeNumberOf(ids[i]) : std::nullopt;
        if (number) parameters.emplace_back(name, *number);
        else parameters.emplace_back(name, ids[i]);
    }
    return names;
}

// The rows of one query as texts (NULL as none); an empty list, logged under tag, when it fails
// (and then failed, when given, is set).
std::vector<std::vector<std::optional<std::string>>> query(SqliteHelper& db, const std::string& sql,
                                                            const std::string& tag,
                                                            const SqliteParameters& parameters = {},
                                                            bool* failed = nullptr) {
    std::vector<std::vector<std::optional<std::string>>> rows;
    try {
        const std::unique_ptr<SqliteDataReader> reader = db.ExecuteQuery(sql, parameters);
        if (!reader) {
            FileTool::FileLog(tag + " query failed", LogLevel::Error);
            if (failed) *failed = true;
            return rows;
        }
        while (reader->Read()) {
            std::vector<std::optional<std::string>> row;
            for (int i = 0; i < reader->FieldCount(); ++i)
                row.push_back(reader->IsDBNull(i) ? std::nullopt : std::optional(reader->GetString(i)));
            rows.push_back(std::move(row));
        }
        reader->Close();
    } catch (const std::exception& e) {
        FileTool::FileLog(tag + " " + e.what(), LogLevel::Error);
        if (failed) *failed = true;
        rows.clear();
    }
    return rows;
}

// The same for the reads that decide whether a report with defects may go: a defect list or a
// request item status that could not be read would make open defects look dealt with, so a
// failure there ends the step and no report is deleted in this run.
std::vector<std::vector<std::optional<std::string>>> queryOrThrow(SqliteHelper& db, const std::string& sql,
                                                                  const std::string& tag,
                                                                  const SqliteParameters& parameters) {
    bool failed = false;
    auto rows = query(db, sql, tag, parameters, &failed);
    if (failed) throw std::runtime_error(tag + " could not be read");
    return rows;
}

// The first column of sql, once per slice of ids ("{ids}" stands for the slice's values).
std::vector<std::string> columnByIds(SqliteHelper& db, const std::string& sql, const std::string& tag,
                                     const std::vector<std::string>& ids, size_t perStatement = kIdsPerStatement) {
    std::vector<std::string> values;
    for (size_t start = 0; start < ids.size(); start += perStatement) {
        SqliteParameters parameters;
        const std::string names = bindTexts(ids, start, std::min(ids.size(), start + perStatement), parameters);
        std::string text = sql;
        for (size_t at = text.find("{ids}"); at != std::string::npos; at = text.find("{ids}", at + names.size()))
            text.replace(at, 5, names);
        for (auto& row : query(db, text, tag, parameters))
            if (!row.empty() && row[0]) values.push_back(std::move(*row[0]));
    }
    return values;
}

// Statements of one transaction with their parameters, in the order they are queued.
struct Batch {
    std::vector<std::string> statements;
    std::vector<SqliteParameters> parameters;

    // One statement per slice of ids; "{ids}" stands for the slice's values.
    void byIds(const std::string& sql, const std::vector<std::string>& ids) {
        for (size_t start = 0; start < ids.size(); start += kIdsPerStatement) {
            SqliteParameters values;
            const std::string names = bindTexts(ids, start, std::min(ids.size(), start + kIdsPerStatement), values);
            std::string text = sql;
            for (size_t at = text.find("{ids}"); at != std::string::npos; at = text.find("{ids}", at + names.size()))
                text.replace(at, 5, names);
            statements.push_back(std::move(text));
            parameters.push_back(std::move(values));
        }
    }
    void add(std::string sql, SqliteParameters values) {
        statements.push_back(std::move(sql));
        parameters.push_back(std::move(values));
    }
};

std::string cutOffText(int days) { return DateTime::now().addDays(-days).format("yyyy-MM-dd HH:mm:ss"); }

void postHelpText(const char* text) {
    platform::dispatchToMainThread([text] { SetProgressHelpText(text); });
}

struct LinkRow {
    std::string inspobjectid;
    std::optional<std::string> reqobjectid;
    bool confirmed = false;
};

std::vector<std::string> deletableReports(SqliteHelper& db, int days) {
    const std::string cutOffDay = cutOffText(days).substr(0, 10);
    // Candidates: last edited before the cut-off's day, whatever their status or deletion mark;
    // none whose report, items, maintenance requests or items' request objects are pending.
    const std::string candidatesSql =
        "select r.inspectionid, max(r.create_dt) as created from inspection_report r "
        "where r.inspectionid is not null and substr(r.edit_dt, 1, 10) < @day "
        "and not exists (select 1 from inspection_report p where p.inspectionid = r.inspectionid and " +
        pending("p") +
        ") and not exists (select 1 from inspection_object o where o.inspectionid = r.inspectionid and " +
        pending("o") +
        ") and not exists (select 1 from maintenance_request m where m.inspectionid = r.inspectionid and " +
        pending("m") +
        ") and not exists (select 1 from inspection_object o join request_object q on q.inspobjectid = "
        "o.inspobjectid where o.inspectionid = r.inspectionid and " +
        pending("q") + ") group by r.inspectionid order by created desc";
    std::vector<std::string> candidates;
    for (auto& row : query(db, candidatesSql, "GetCanDeleteReport", {{"@day", cutOffDay}}))
        if (row[0]) candidates.push_back(std::move(*row[0]));
    if (candidates.empty()) return {};

    // Live defect items of the candidates, by report.
    std::map<std::string, std::vector<std::string>> defectsOf;
    std::vector<std::string> defectIds;
    bool defectsRead = false;
    FileTool::FileLog(
        [&] {
            for (size_t start = 0; start < candidates.size(); start += kReportsPerPage) {
                SqliteParameters parameters;
                const std::string names =
                    bindTexts(candidates, start, std::min(candidates.size(), start + kReportsPerPage), parameters);
                const auto rows = queryOrThrow(
                    db,
                    "select inspectionid, inspobjectid from inspection_object where delete_dt is null and "
                    "(driver0 = 1 or driver1 = 1 or driver2 = 1) and inspectionid in (" +
                        names + ")",
                    "getdInspectionObjectsByReportIds", parameters);
                for (const auto& row : rows) {
                    if (!row[0] || !row[1]) continue;
                    defectsOf[*row[0]].push_back(*row[1]);
                    defectIds.push_back(*row[1]);
                }
            }
            defectsRead = true;
        },
        "GettotaldInspectionObjects1", kScene);
    // The timed step has logged why.
    if (!defectsRead) throw std::runtime_error("the defect items could not be read");

    std::vector<LinkRow> links;
    std::map<int64_t, std::vector<std::optional<int>>> requestStatus;
    if (!defectIds.empty()) {
        for (size_t start = 0; start < defectIds.size(); start += kIdsPerStatement) {
            SqliteParameters parameters;
            const std::string names =
                bindTexts(defectIds, start, std::min(defectIds.size(), start + kIdsPerStatement), parameters);
            for (const auto& row :
                 queryOrThrow(db,
                       "select cast(inspobjectid as text), cast(reqobjectid as text), confirmed_by from "
                       "insp_req_obj_link where inspobjectid in (" +
                           names + ")",
                       "insp_req_obj_link", parameters)) {
                if (!row[0]) continue;
                links.push_back({*row[0], row[1], row[2] && !row[2]->empty()});
            }
        }
        std::vector<std::string> reqIds;
        std::set<std::string> seen;
        for (const LinkRow& link : links)
            if (link.reqobjectid && seen.insert(*link.reqobjectid).second) reqIds.push_back(*link.reqobjectid);
        // A number also finds a text that writes it differently ("06001", " 6001").
        for (size_t start = 0; start < reqIds.size(); start += kIdsPerStatement) {
            SqliteParameters parameters;
            const std::string names =
                bindTexts(reqIds, start, std::min(reqIds.size(), start + kIdsPerStatement), parameters, true);
            for (const auto& row : queryOrThrow(db,
                                         "select reqobjectid, status from request_object where reqobjectid in (" +
                                             names + ") or cast(trim(reqobjectid) as integer) in (" + names + ")",
                                         "request_object", parameters)) {
                if (!row[0]) continue;
                const std::optional<int64_t> id = WholeNumberOf(*row[0]);
                if (!id) throw std::runtime_error("request object id is no number: " + *row[0]);
                std::optional<int> status;
                if (row[1]) {
                    if (const auto number = WholeNumberOf(*row[1])) status = static_cast<int>(*number);
                }
                requestStatus[*id].push_back(status);
            }
        }
    }

    std::vector<std::string> deletable;
    for (const std::string& report : candidates) {
        const auto items = defectsOf.find(report);
        if (items == defectsOf.end()) {
            deletable.push_back(report);
            continue;
        }
        std::set<IdKey> itemKeys;
        for (const std::string& id : items->second) itemKeys.insert(IdKey::of(id));
        bool linked = false;
        bool open = false;
        bool unconfirmed = false;
        for (const LinkRow& link : links) {
            if (!itemKeys.count(IdKey::of(link.inspobjectid))) continue;
            linked = true;
            if (!link.confirmed) unconfirmed = true;
            const std::optional<int64_t> id = link.reqobjectid ? WholeNumberOf(*link.reqobjectid) : std::nullopt;
            if (!id) continue;
            const auto found = requestStatus.find(*id);
            if (found == requestStatus.end()) continue;
            for (const std::optional<int>& status : found->second)
                if (status && ReqObjStatus::isOpen(*status)) open = true;
        }
        if (linked && !open && !unconfirmed) deletable.push_back(report);
    }
    return deletable;
}

}  // namespace

std::vector<std::string> GetCanDeleteReportIds(int days) {
    try {
        SqliteHelper db(connectionString());
        return deletableReports(db, days);
    } catch (const std::exception& e) {
        FileTool::FileLog("GetCanDeleteReportIds " + std::string(e.what()), LogLevel::Error);
        return {};
    }
}

void DelOldDataNew(int days) {
    // The caller holds it already; taking it again (it is recursive) keeps a careless caller safe.
    std::lock_guard lock(_lockAsync);
    FileTool::DeleteLogs(days);
    postHelpText("Querying old data");
    FileTool::FileLog("DelOldDataNew " + std::to_string(days) + " days", LogLevel::Info);
    const std::string cutOff = cutOffText(days);

    std::vector<std::string> reports;
    FileTool::FileLog([&] { reports = GetCanDeleteReportIds(days); }, "GetCanDeleteReportIds", kScene);

    SqliteHelper db(connectionString());
    Batch batch;
    if (!reports.empty()) {
        batch.byIds("delete from inspection_report where inspectionid in ({ids})", reports);
        batch.byIds("delete from maintenance_request where inspectionid in ({ids})", reports);
        FileTool::FileLog(
            [&] {
                for (size_t start = 0; start < reports.size(); start += kReportsPerPage) {
                    const std::vector<std::string> page(
                        reports.begin() + static_cast<std::ptrdiff_t>(start),
                        reports.begin() +
                            static_cast<std::ptrdiff_t>(std::min(reports.size(), start + kReportsPerPage)));
                    const std::vector<std::string> items =
                        columnByIds(db, "select inspobjectid from inspection_object where inspectionid in ({ids})",
                                    "GettotaldInspectionObjects", page);
                    if (items.empty()) continue;
                    platform::engineLog(platform::LogType::Warning,
                                        "DelOldDataNew items of " + std::to_string(page.size()) +
                                            " reports: " + std::to_string(items.size()));
                    batch.byIds("delete from inspection_object where inspobjectid in ({ids})", items);
                    batch.byIds("delete from request_object where inspobjectid in ({ids})", items);
                }
            },
            "GettotaldInspectionObjects", kScene);
    }

    // Canceled or closed requests not raised from a report; status 8 (closed and noted) stays.
    std::vector<std::string> requests;
    for (auto& row : query(db,
                           std::string("select m.requestid from maintenance_request m where m.inspectionid = '-1' "
                                       "and m.status in (") +
                               std::to_string(RequestStatus::CANCELED) + "," + std::to_string(RequestStatus::CLOSED) +
                               ") and m.edit_dt < @cutoff and m.requestid is not null and not (" + pending("m") +
                               ") and not exists (select 1 from request_object q where q.requestid = m.requestid "
                               "and " + pending("q") + ")",
                           "maintenance_request", {{"@cutoff", cutOff}}))
        if (row[0]) requests.push_back(std::move(*row[0]));
    if (!requests.empty()) {
        batch.byIds("delete from maintenance_request where requestid in ({ids})", requests);
        batch.byIds("delete from request_object where requestid in ({ids})", requests);
    }

    batch.add(std::string("delete from checkout_history where edit_dt < @cutoff and not (") + pending() + ")",
              {{"@cutoff", cutOff}});
    batch.add(std::string("delete from checkout where edit_dt < @cutoff and not (") + pending() + ")",
              {{"@cutoff", cutOff}});
    postHelpText("Deleting old data");

    FileTool::FileLog(
        [&] {
            if (!db.ExecuteQueryWithTransaction(batch.statements, batch.parameters))
                FileTool::FileLog("DelOldData failed; nothing was deleted", LogLevel::Error);
        },
        "DelOldDataSql", kScene);
}

}  // namespace QorSqliteTool
