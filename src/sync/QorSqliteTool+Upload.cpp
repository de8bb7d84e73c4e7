// The upload half of the synchronisation: one table's changed rows to the server, the files and
// odometer readings they carry, the pending-upload test and the upload-only run.
#include "sync/QorSqliteTool+Upload.h"

#include <algorithm>
#include <any>
#include <cctype>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <boost/json.hpp>

#include "data/AppTool.h"
#include "data/ConstVar.h"
#include "data/FileTool.h"
#include "data/QorVar.h"
#include "data/SqliteDataReader.h"
#include "data/SqliteHelper.h"
#include "data/StringUtil.h"
#include "data/booking.h"
#include "data/category.h"
#include "data/checklist_item.h"
#include "data/checklist_item_category.h"
#include "data/checkout.h"
#include "data/checkout_history.h"
#include "data/config.h"
#include "data/defect_codes.h"
#include "data/department.h"
#include "data/devices.h"
#include "data/documents.h"
#include "data/driver_accident.h"
#include "data/driver_saftyincident.h"
#include "data/guid_rel.h"
#include "data/insp_req_obj_link.h"
#include "data/inspection_local.h"
#include "data/inspection_notes.h"
#include "data/inspection_object.h"
#include "data/inspection_report.h"
#include "data/inspection_template.h"
#include "data/item_help.h"
#include "data/maintenance_notes.h"
#include "data/maintenance_request.h"
#include "data/request_object.h"
#include "data/synchrotables.h"
#include "data/t_message.h"
#include "data/t_report_additional_info.h"
#include "data/t_sys_role.h"
#include "data/t_sys_user_role.h"
#include "data/t_user.h"
#include "data/template_object.h"
#include "data/trailer.h"
#include "data/trigger_message.h"
#include "data/vehicle.h"
#include "data/vehicle_category.h"
#include "data/vehicle_department.h"
#include "data/vehicle_summary.h"
#include "data/vehicle_template.h"
#include "host/UiTool.h"
#include "host/UnDestoryWrapper.h"
#include "net/AppPostData.h"
#include "net/HttpUtil.h"
#include "net/QorApi.h"
#include "platform/MainThread.h"
#include "sync/QorSqliteTool+Sync.h"
#include "sync/SyncRuns.h"
#include "widgets/ProcessBar.h"

namespace QorSqliteTool {
namespace {

using VarnuEnum::LogLevel;
using upload_detail::MakeRow;
using upload_detail::makeRow;

constexpr const char* kTriggerMessage = "trigger_message";
// The column every upload query reads beside the row, to find the row again without a qorguid.
constexpr const char* kRowidColumn = "upload_rowid";

// The served tables in the order of the server's documentation, each with its row class.
const std::vector<std::pair<std::string, MakeRow>>& servedTables() {
    static const std::vector<std::pair<std::string, MakeRow>> tables{
        {"t_user", &makeRow<t_user>},
        {"booking", &makeRow<booking>},
        {"category", &makeRow<category>},
        {"checklist_item", &makeRow<checklist_item>},
        {"checklist_item_category", &makeRow<checklist_item_category>},
        {"checkout", &makeRow<checkout>},
        {"defect_codes", &makeRow<defect_codes>},
        {"department", &makeRow<department>},
        {"devices", &makeRow<devices>},
        {"documents", &makeRow<documents>},
        {"driver_accident", &makeRow<driver_accident>},
        {"driver_saftyincident", &makeRow<driver_saftyincident>},
        {"inspection_local", &makeRow<inspection_local>},
        {"inspection_notes", &makeRow<inspection_notes>},
        {"inspection_object", &makeRow<inspection_object>},
        {"inspection_report", &makeRow<inspection_report>},
        {"inspection_template", &makeRow<inspection_template>},
        {"item_help", &makeRow<item_help>},
        {"maintenance_notes", &makeRow<maintenance_notes>},
        {"maintenance_request", &makeRow<maintenance_request>},
        {"request_object", &makeRow<request_object>},
        {"template_object", &makeRow<template_object>},
        {"vehicle", &makeRow<vehicle>},
        {"vehicle_category", &makeRow<vehicle_category>},
        {"vehicle_department", &makeRow<vehicle_department>},
        {"trailer", &makeRow<trailer>},
        {"vehicle_template", &makeRow<vehicle_template>},
        {"vehicle_summary", &makeRow<vehicle_summary>},
        {"t_sys_role", &makeRow<t_sys_role>},
        {"t_sys_user_role", &makeRow<t_sys_user_role>},
        {"guid_rel", &makeRow<guid_rel>},
        {"config", &makeRow<config>},
        {"t_message", &makeRow<t_message>},
        {"trigger_message", &makeRow<trigger_message>},
        {"checkout_history", &makeRow<checkout_history>},
        {"insp_req_obj_link", &makeRow<insp_req_obj_link>},
        {"t_report_additional_info", &makeRow<t_report_additional_info>},
    };
    return tables;
}


// The table's column names in lower case; none when the probe itself fails. A missing table has
// no columns.
std::optional<std::set<std::string>> columnsOf(const std::string& tablename, const std::string& callMethod) {
    bool read = false;
    std::set<std::string> names;
    SelectDatasFromSqliteDB(
        "select name from pragma_table_info(@tablename)", callMethod,
        [&](SqliteDataReader* reader) {
            if (!reader) return;
            while (reader->Read()) names.insert(StringUtil::ToLower(reader->GetString(0)));
            read = true;
        },
        {{"@tablename", tablename}});
    if (!read) return std::nullopt;
    return names;
}

// The condition that leaves out t_user rows the server cannot take.
constexpr const char* kUserWithPassword = " and fpassword is not null and fpassword<>''";

std::string updatedRowsSql(const std::string& tablename) {
    std::string sql = std::string("select rowid as ") + kRowidColumn + ",* from " + SqlText::quotedName(tablename) +
                      " where local_status>0";
    if (tablename == "t_user") sql += kUserWithPassword;
    return sql;
}

std::string qorguidOf(const JsonModel& row) {
    if (!row.GetPropertyInfo("qorguid")) return "";
    const PropertyValue value = row.getProperty("qorguid");
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    return "";
}

void answer(const VeskCallBack::CallBackByOneObj& callBackInt, int value) {
    if (callBackInt) callBackInt(std::any(value));
}

// Whether a reply text says the server stored the rows: exactly "true".
bool stored(const std::string& reply) { return !reply.empty() && reply == "true"; }

// Each name of a comma-separated list.
void uploadFiles(const std::string& names) {
    size_t start = 0;
    while (start <= names.size()) {
        const size_t comma = std::min(names.find(',', start), names.size());
        if (comma > start) uploadAttachment(names.substr(start, comma - start));
        start = comma + 1;
    }
}

// Odometer readings kept until the server takes them (below).
void keepPending(const std::vector<App_VehicleOdometerAndHourWithTime>& readings);

// What the server's "true" sets off besides the rows' status.
void afterStored(const UploadBatch& batch, const std::vector<App_VehicleOdometerAndHourWithTime>& readings) {
    const std::string& tablename = batch.tablename;
    const std::string tabledata = batch.tabledata();
    if (tablename == "inspection_notes") {
        for (const inspection_notes& note : JsonModel::getListByString<inspection_notes>(tabledata))
            if (note.photos && !note.photos->empty()) uploadFiles(*note.photos);
        return;
    }
    if (tablename == "inspection_report") {
        for (const inspection_report& report : JsonModel::getListByString<inspection_report>(tabledata))
            if (report.attatchment && !report.attatchment->empty()) uploadAttachment(*report.attatchment);
    }
    if (tablename == "inspection_report" || tablename == "checkout_history") {
        // The rows are in step now and will not give these readings again: they are kept until
        // the server has taken them, even when this run fails before its reports.
        mergeOdometerReadings(readings);
        keepPending(readings);
    }
}

}  // namespace

// ---- Rows to upload --------------------------------------------------------------------------

std::string UploadBatch::tabledata() const {
    std::string out = "[";
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i) out += ',';
        out += rows[i].json;
    }
    out += ']';
    return out;
}

namespace upload_detail {

MakeRow rowClassOf(const std::string& tablename) {
    for (const auto& [name, make] : servedTables())
        if (name == tablename) return make;
    return nullptr;
}

UploadBatch getUpdatedRows(const std::string& tablename, MakeRow make) {
    UploadBatch batch;
    batch.tablename = tablename;
    if (!make || !hasLocalStatus(tablename)) return batch;
    SelectDatasFromSqliteDB(updatedRowsSql(tablename), "qor108", [&](SqliteDataReader* reader) {
        if (!reader) return;
        const int rowidAt = reader->GetOrdinal(kRowidColumn);
        while (reader->Read()) {
            UploadRow r;
            r.row = make();
            model_detail::readRow(*reader, *r.row, {"local_status", kRowidColumn});
            r.rowid = reader->GetInt64(rowidAt);
            r.json = r.row->JsonStr();
            r.qorguid = qorguidOf(*r.row);
            batch.rows.push_back(std::move(r));
        }
    });
    return batch;
}

platform::Routine goUploadTableData(std::string uploadDataUrl, std::string tablename, MakeRow make,
                                    VeskCallBack::CallBackByOneObj callBackInt) {
    if (!make) {
        answer(callBackInt, 2);
        co_return;
    }
    getLocalUploadTablePickDate(tablename);
    auto batch = std::make_shared<UploadBatch>(getUpdatedRows(tablename, make));
    if (batch->rows.empty()) {
        if (hasLocalStatus(tablename)) UpdateLocalStatus(*batch);
        UdpateLocalUploadTableInfo(tablename);
        answer(callBackInt, 0);
        co_return;
    }
    co_await platform::endOfFrame();
    const AppPostData message(tablename, batch->tabledata());
    platform::Routine post = goUploadData(std::move(uploadDataUrl), message.JsonStr(), batch, std::move(callBackInt));
    co_await std::move(post);
}

}  // namespace upload_detail

bool isUploadTable(const std::string& tablename) { return upload_detail::rowClassOf(tablename) != nullptr; }

const std::vector<std::string>& uploadTableNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const auto& table : servedTables()) list.push_back(table.first);
        return list;
    }();
    return names;
}

bool hasLocalStatus(const std::string& tablename) {
    const auto columns = columnsOf(tablename, "qor108");
    return columns && columns->count("local_status") > 0;
}

UploadBatch getUpdatedRows(const std::string& tablename) {
    return upload_detail::getUpdatedRows(tablename, upload_detail::rowClassOf(tablename));
}

bool UpdateLocalStatus(const UploadBatch& batch) {
    const std::string& tablename = batch.tablename;
    std::vector<std::string> statements;
    std::vector<SqliteParameters> parameters;
    if (!batch.rows.empty()) {
        // The rows as they read now; a row changed since it was read no longer matches what went.
        const MakeRow make = upload_detail::rowClassOf(tablename);
        const UploadBatch now = upload_detail::getUpdatedRows(tablename, make);
        std::multimap<std::string, const UploadRow*> byGuid;
        std::map<std::int64_t, const UploadRow*> byRowid;
        for (const UploadRow& r : now.rows) {
            if (!r.qorguid.empty()) byGuid.emplace(r.qorguid, &r);
            byRowid.emplace(r.rowid, &r);
        }
        std::set<std::int64_t> inStep;
        for (const UploadRow& sent : batch.rows) {
            if (!sent.qorguid.empty()) {
                const auto [first, last] = byGuid.equal_range(sent.qorguid);
                for (auto it = first; it != last; ++it)
                    if (it->second->json == sent.json) inStep.insert(it->second->rowid);
            } else if (const auto it = byRowid.find(sent.rowid); it != byRowid.end() && it->second->json == sent.json) {
                inStep.insert(sent.rowid);
            }
        }
        const std::string update = "update " + SqlText::quotedName(tablename) + " set local_status=0 where rowid=@rowid";
        for (const std::int64_t rowid : inStep) {
            statements.push_back(update);
            parameters.push_back({{"@rowid", rowid}});
        }
    }
    // Rows the server can never take would otherwise wait for upload for ever.
    if (tablename == "t_user") {
        statements.emplace_back("update t_user set local_status=0 where local_status>0 and "
                                "(fpassword is null or fpassword='')");
        parameters.emplace_back();
    }
    return updateDataToSqliteDB(statements, "qor109", parameters);
}

platform::Routine goUploadTableData(std::string uploadDataUrl, std::string tablename,
                                    VeskCallBack::CallBackByOneObj callBackInt) {
    const MakeRow make = upload_detail::rowClassOf(tablename);
    return upload_detail::goUploadTableData(std::move(uploadDataUrl), std::move(tablename), make,
                                            std::move(callBackInt));
}

platform::Routine goUploadData(std::string uploadurl, std::string jsonbody, std::shared_ptr<const UploadBatch> batch,
                               VeskCallBack::CallBackByOneObj callBackInt) {
    co_await platform::endOfFrame();
    auto reply = std::make_shared<std::string>();
    auto readings = std::make_shared<std::vector<App_VehicleOdometerAndHourWithTime>>();
    std::optional<platform::Routine> post;
    try {
        // Read while the rows are still marked.
        if (batch->tablename == "checkout_history") *readings = getOdomandHoursFromCheckouthistory();
        else if (batch->tablename == "inspection_report") *readings = getOdomandHoursFromReport();
        const VeskCallBack::CallBackByOneObj replied = [reply](std::any text) {
            *reply = std::any_cast<std::string>(text);
        };
        post.emplace(HttpUtil::postDataSync(std::move(uploadurl), std::move(jsonbody), replied, 60, true));
    } catch (const std::exception& e) {
        FileTool::FileLog(std::string("qor DownloadData") + e.what(), LogLevel::Error);
        answer(callBackInt, 2);
        co_return;
    }
    co_await std::move(*post);

    if (!stored(*reply)) {
        // Anything but "true" (a refusal, an empty or unreadable answer, no answer at all, an
        // error status, a reply past the transport's bound): the server may not hold the rows,
        // so the table fails and the run stops and reports it rather than end as done. The rows
        // stay marked and go again; the server upserts by qorguid, and holds a notice (no
        // qorguid) by its fid, so a post it stored before its answer got lost is not doubled.
        const std::string why = AppTool::IsWWWError(*reply) ? "upload failed: " + *reply
                                                            : "upload not stored: " + reply->substr(0, 40);
        FileTool::FileLog("tableName:" + batch->tablename + " " + why, LogLevel::Warn);
        answer(callBackInt, 2);
        co_return;
    }
    UpdateLocalStatus(*batch);
    UdpateLocalUploadTableInfo(batch->tablename);
    afterStored(*batch, *readings);
    answer(callBackInt, 0);
}

// ---- Files ----------------------------------------------------------------------------------

void uploadAttachment(const std::string& filename) {
    VI_ASSERT_MAIN_THREAD();
    const std::string folder = getAttachmentsPath();
    if (!HttpUtil::IsBareFileName(filename) || filename.find(',') != std::string::npos) {
        FileTool::FileLog("uploadAttachment refused the name " + filename, LogLevel::Error);
        return;
    }
    const std::filesystem::path path = std::filesystem::path(folder) / filename;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        FileTool::FileLog("File " + path.string() + " not exist", LogLevel::Error);
        return;
    }
    // Listed first: an upload that never answers is still sent again later.
    QorVar::RefreshFailedAttachments(filename, false, true);
    const VeskCallBack::CallBackByOneString sent = [](std::string name) {
        QorVar::RefreshFailedAttachments(name, false, false);
    };
    const VeskCallBack::CallBackByOneString failed = [](std::string name) {
        QorVar::RefreshFailedAttachments(name, false, true);
    };
    // On the synchronisation's owner: a cancel cuts the upload off, and the name, still listed,
    // goes with the next run.
    HttpUtil::uploadAttachmentDataAsync1(QorApi::uploadAttachmentDataUrl, folder, filename, sent, failed, syncOwner());
}

// A file that fails again stays listed for the next run.
void resendFailedAttachments() {
    for (const std::string& name : QorVar::GetFailedAttachments(false))
        if (!name.empty()) uploadAttachment(name);
}

// ---- Odometer readings ------------------------------------------------------------------------

std::vector<App_VehicleOdometerAndHourWithTime> getOdomandHoursFromCheckouthistory() {
    return SelectDatasFromSqliteDB<App_VehicleOdometerAndHourWithTime>(
        "select vehicleid as id,odometer,hour as hours,edit_dt as timestamp from checkout_history where "
        "local_status=1 and checkout_time is null and checkin_time not null order by checkin_time desc",
        "getOdomandHoursFromCheckouthistory");
}

std::vector<App_VehicleOdometerAndHourWithTime> getOdomandHoursFromReport() {
    return SelectDatasFromSqliteDB<App_VehicleOdometerAndHourWithTime>(
        "select vehicleid as id,odometer,hour as hours,edit_dt as timestamp from inspection_report where "
        "(local_status=1 or local_status=2) and reporttype=0 and status=2 and inspectiontime = edit_dt order by "
        "edit_dt desc",
        "getOdomandHoursFromReport");
}

namespace {

using Readings = std::map<int, App_VehicleOdometerAndHourWithTime>;

// The newest reading per vehicle: one not yet held is added; a held one is replaced only when
// both have a time and the held one is earlier. Readings without a vehicle id are skipped.
void keepNewest(Readings& held, const std::vector<App_VehicleOdometerAndHourWithTime>& readings) {
    for (const App_VehicleOdometerAndHourWithTime& reading : readings) {
        if (!reading.id) continue;
        const auto found = held.find(*reading.id);
        if (found == held.end()) {
            held.emplace(*reading.id, reading);
            continue;
        }
        const auto& storedTime = found->second.timestamp;
        if (storedTime && reading.timestamp && *storedTime < *reading.timestamp) found->second = reading;
    }
}

Readings readPending() {
    Readings held;
    const std::string text = AppTool::GetString(std::string(kPendingOdometerReadingsKey));
    try {
        keepNewest(held, JsonModel::getListByString<App_VehicleOdometerAndHourWithTime>(StringUtil::Trimmed(text)));
    } catch (const std::exception& e) {
        FileTool::FileLog(std::string("PendingOdometerReadings unreadable, dropped: ") + e.what(), LogLevel::Error);
    }
    return held;
}

void writePending(const Readings& held) {
    const std::string key(kPendingOdometerReadingsKey);
    if (held.empty()) {
        AppTool::DeleteKey(key);
        return;
    }
    std::vector<App_VehicleOdometerAndHourWithTime> list;
    for (const auto& entry : held) list.push_back(entry.second);
    AppTool::SetString(key, JsonModel::GetListString(list));
}

// Kept for a later report until the server takes them.
void keepPending(const std::vector<App_VehicleOdometerAndHourWithTime>& readings) {
    Readings held = readPending();
    keepNewest(held, readings);
    writePending(held);
}

// The server took the reading sent as body: it is no longer kept, unless a newer one for the
// vehicle has been kept meanwhile.
void takenPending(int vehicleid, const std::string& body) {
    Readings held = readPending();
    const auto found = held.find(vehicleid);
    if (found == held.end() || found->second.JsonStr() != body) return;
    held.erase(found);
    writePending(held);
}

// A reply that says the server took the reading: a JSON object whose "success" is true.
bool readingTaken(const std::string& reply) {
    boost::system::error_code ec;
    const boost::json::value value = boost::json::parse(reply, ec);
    if (ec || !value.is_object()) return false;
    const boost::json::value* success = value.as_object().if_contains("success");
    return success && success->is_bool() && success->as_bool();
}

}  // namespace

void mergeOdometerReadings(const std::vector<App_VehicleOdometerAndHourWithTime>& readings) {
    keepNewest(_odometerDic, readings);
}

std::vector<App_VehicleOdometerAndHourWithTime> pendingOdometerReadings() {
    std::vector<App_VehicleOdometerAndHourWithTime> list;
    for (const auto& entry : readPending()) list.push_back(entry.second);
    return list;
}

void ReportOdometerReadings() {
    mergeOdometerReadings(pendingOdometerReadings());
    std::vector<App_VehicleOdometerAndHourWithTime> all;
    for (const auto& entry : _odometerDic) all.push_back(entry.second);
    keepPending(all);
    // On the synchronisation's owner, so the bar's cancel stops them with the run (a reading
    // cut off stays kept for the next run).
    platform::Component* host = syncOwner();
    if (!host) return;
    for (const auto& entry : _odometerDic) {
        if (!AppTool::LocalNetConnectionStatus()) continue;
        const int vehicleid = entry.first;
        const std::string body = entry.second.JsonStr();
        const UiTool::Action report = [vehicleid, body] {
            platform::Component* owner = syncOwner();
            if (!owner) return;
            const VeskCallBack::CallBackByOneObj replied = [vehicleid, body](std::any reply) {
                const std::string text = std::any_cast<std::string>(reply);
                if (readingTaken(text)) {
                    FileTool::FileLog("setOdometerAndHour " + text, LogLevel::Debug);
                    takenPending(vehicleid, body);
                    return;
                }
                FileTool::FileLog("setOdometerAndHour not taken, kept for the next run: " + text.substr(0, 40),
                                  LogLevel::Warn);
            };
            owner->startRoutine(HttpUtil::postDataSync(QorApi::setOdometerAndHourUrl, body, replied, 60, true));
        };
        UiTool::RunMethodAsync(host, report, true);
    }
}

// ---- Pending-upload test -----------------------------------------------------------------------

bool hasNewDataUpload() {
    constexpr const char* tag = "qor78";
    bool listRead = false;
    std::vector<std::string> listed;
    SelectDatasFromSqliteDB("select tablename from t_upload_table", tag, [&](SqliteDataReader* reader) {
        if (!reader) return;
        while (reader->Read()) listed.push_back(reader->IsDBNull(0) ? std::string() : reader->GetString(0));
        listRead = true;
    });
    if (!listRead) return true;
    if (listed.empty()) return false;
    if (listed.size() == 1 && listed.front() == kTriggerMessage) return false;

    std::set<std::string> asked;
    for (const std::string& tablename : listed) {
        if (!asked.insert(tablename).second) continue;
        const auto columns = columnsOf(tablename, tag);
        if (!columns) return true;
        if (!columns->count("local_status")) continue;
        std::string sql = "select 1 from " + SqlText::quotedName(tablename) + " where local_status>0";
        if (tablename != kTriggerMessage && columns->count("delete_dt")) sql += " and delete_dt is null";
        if (tablename == "t_user") sql += kUserWithPassword;
        sql += " limit 1";
        bool read = false;
        bool found = false;
        SelectDatasFromSqliteDB(sql, tag, [&](SqliteDataReader* reader) {
            if (!reader) return;
            found = reader->Read();
            read = true;
        });
        if (!read || found) return true;
    }
    return false;
}

// ---- The upload loop and the upload-only run ------------------------------------------------

namespace {
// A fetched upload list counts as fetched ("LastGetUploadTablesTime" stored) only once the loop
// has passed every table of it. The tables' bookkeeping rows, which the next runs take as the
// list while it is not due, are written as each pass is reached, so a run that ends early (a
// cancel, a table answering 2) must fetch the list again or its later tables would wait.
bool fetchedListPending = false;
}  // namespace

platform::Routine uploadTableLoop(std::vector<std::string> tablenames, std::shared_ptr<UploadLoopState> state) {
    state->maxCount = static_cast<int>(tablenames.size());
    for (const std::string& tablename : tablenames) {
        if (state->flag == 2) co_return;
        co_await platform::endOfFrame();
        ++state->num;
        state->flag = 0;
        state->tablename = tablename;
        co_await platform::endOfFrame();
        if (ProcessBar* bar = progressBar()) bar->SetProcess(static_cast<float>(state->num), "Uploading data...");
        const VeskCallBack::CallBackByOneObj answered = [state](std::any value) {
            state->flag = std::any_cast<int>(value);
            ++state->syncIndex;
        };
        // A child of this routine: it runs on the same owner, stops with it, and the next table
        // starts only once it has ended.
        platform::Routine upload = QorApi::goUploadTables(tablename, answered);
        co_await std::move(upload);
        // A pass that ended without an answer failed to run.
        if (state->syncIndex != state->num) {
            state->flag = 2;
            state->syncIndex = state->num;
        }
    }
    if (state->flag != 2 && fetchedListPending) {
        fetchedListPending = false;
        SetLastGetUploadTablesTime();
    }
}

platform::Routine uploadListedTables(std::vector<std::string> tablenames, std::size_t barMaximum, bool dots,
                                     std::shared_ptr<UploadLoopState> state) {
    if (ProcessBar* bar = progressBar()) {
        bar->usePercent = true;
        bar->showTotal = true;
        if (bar->ProcessSlider) bar->ProcessSlider->setMaxValue(static_cast<float>(barMaximum));
        bar->show(true);
        bar->AutoPoint(dots);
    }
    _odometerDic.clear();
    platform::Routine loop = uploadTableLoop(std::move(tablenames), std::move(state));
    co_await std::move(loop);
}

platform::Routine getUploadList(bool fetch, std::shared_ptr<UploadList> list) {
    fetchedListPending = false;
    list->ok = false;
    list->tablenames.clear();
    if (fetch) {
        auto reply = std::make_shared<std::string>();
        platform::Routine get = HttpUtil::getDataSync1(QorApi::uploadTablesUrl, 60, reply);
        co_await std::move(get);
        if (AppTool::IsWWWError(*reply)) co_return;
        // An empty answer is no list at all, not a list without tables: the run would upload
        // nothing and end as done.
        if (StringUtil::Trimmed(*reply).empty()) {
            FileTool::FileLog("getsynchrouploadtables answered nothing", LogLevel::Error);
            co_return;
        }
        try {
            for (const synchrotables& table : JsonModel::getListByString<synchrotables>(StringUtil::Trimmed(*reply)))
                list->tablenames.push_back(table.name.value_or(""));
        } catch (const std::exception& e) {
            FileTool::FileLog(std::string("getsynchrouploadtables ") + e.what(), LogLevel::Error);
            list->tablenames.clear();
            co_return;
        }
        // Stored once the loop has passed the whole list (uploadTableLoop).
        fetchedListPending = true;
    } else {
        for (const t_upload_table& table : getLocalUploadTables()) list->tablenames.push_back(table.tablename.value_or(""));
    }
    if (std::find(list->tablenames.begin(), list->tablenames.end(), kTriggerMessage) == list->tablenames.end())
        list->tablenames.emplace_back(kTriggerMessage);
    list->ok = true;
}

platform::Routine readServerTime(std::shared_ptr<bool> ok) {
    auto reply = std::make_shared<std::string>();
    platform::Routine get = HttpUtil::getDataSync1(QorApi::systimeUrl, 60, reply);
    co_await std::move(get);
    const std::string code(StringUtil::Trimmed(*reply));
    if (AppTool::IsWWWError(code)) {
        current_syncdate = code;
        *ok = false;
        co_return;
    }
    const std::optional<std::string> pickDate = ServerTimeToPickDate(*reply);
    if (!pickDate) {
        FileTool::FileLog("getsyncdate answered no date-time", LogLevel::Error);
        current_syncdate = std::string(ConstVar::HttpErrorStr);
        *ok = false;
        co_return;
    }
    current_syncdate = *pickDate;
    *ok = true;
}

platform::Routine failSyncRun(VeskCallBack::CallBackByOneObj completion, bool waitFrame) {
    alertTip();
    InvisbleProgress();
    if (waitFrame) co_await platform::endOfFrame();
    if (completion) completion(std::any(std::string("1")));
}

platform::Routine UploadLocalData(VeskCallBack::CallBackByOneObj completion) {
    if (!AppTool::LocalNetConnectionStatus()) {
        if (completion) completion(std::any(std::string("4")));
        co_return;
    }
    // The files are changes of the phone as much as the rows are: a reset after this run would
    // lose the ones still listed.
    resendFailedAttachments();
    if (ProcessBar* bar = progressBar()) bar->SetProcess(0.0f, "Getting system configuration");
    const bool fetchList = isGetUploadTable();

    auto timeRead = std::make_shared<bool>(false);
    platform::Routine serverTime = readServerTime(timeRead);
    co_await std::move(serverTime);
    if (!*timeRead) {
        platform::Routine fail = failSyncRun(std::move(completion), false);
        co_await std::move(fail);
        co_return;
    }
    co_await platform::endOfFrame();

    auto list = std::make_shared<UploadList>();
    platform::Routine listRead = getUploadList(fetchList, list);
    co_await std::move(listRead);
    if (!list->ok) {
        platform::Routine fail = failSyncRun(std::move(completion), true);
        co_await std::move(fail);
        co_return;
    }

    platform::Routine paused = SyncRuns::pause();
    co_await std::move(paused);
    SyncRuns::uploadBegins();
    auto state = std::make_shared<UploadLoopState>();
    platform::Routine loop = uploadListedTables(list->tablenames, list->tablenames.size(), false, state);
    co_await std::move(loop);
    // The last table's failure counts like any other's.
    if (state->flag == 2) {
        platform::Routine fail = failSyncRun(std::move(completion), true);
        co_await std::move(fail);
        co_return;
    }
    ReportOdometerReadings();
    InvisbleProgress();
    if (completion) completion(std::any(std::string("0")));
}

}  // namespace QorSqliteTool
