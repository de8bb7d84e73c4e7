// The download half of the synchronisation: the request for the due tables, and the tables of
// its reply applied one after another through the merge.
#include <any>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/AppTool.h"
#include "data/FileTool.h"
#include "data/QorVar.h"
#include "data/StringUtil.h"
#include "data/synchrotables.h"
#include "data/booking.h"
#include "data/category.h"
#include "data/checklist_item.h"
#include "data/checklist_item_category.h"
#include "data/checklist_item_subcodes.h"
#include "data/checkout.h"
#include "data/checkout_history.h"
#include "data/department.h"
#include "data/devices.h"
#include "data/documents.h"
#include "data/driver_accident.h"
#include "data/driver_saftyincident.h"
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
#include "data/t_message.h"
#include "data/t_report_additional_info.h"
#include "data/t_sys_role.h"
#include "data/t_sys_user_role.h"
#include "data/t_user.h"
#include "data/template_object.h"
#include "data/trailer.h"
#include "data/vehicle.h"
#include "data/vehicle_category.h"
#include "data/vehicle_department.h"
#include "data/vehicle_template.h"
#include "host/SceneBase.h"
#include "net/HttpUtil.h"
#include "net/QorApi.h"
#include "platform/MainThread.h"
#include "platform/WorkerPool.h"
#include "sync/QorSqliteTool+Sync.h"
#include "widgets/ProcessBar.h"

namespace QorSqliteTool {
namespace {

using VarnuEnum::LogLevel;

// The tables the download merges, each with its row class.
const std::map<std::string, merge_detail::JsonMerge, std::less<>>& downloadTables() {
    static const std::map<std::string, merge_detail::JsonMerge, std::less<>> tables{
        {"booking", &RowMerge::mergeJson<booking>},
        {"category", &RowMerge::mergeJson<category>},
        {"checklist_item", &RowMerge::mergeJson<checklist_item>},
        {"checklist_item_category", &RowMerge::mergeJson<checklist_item_category>},
        {"checklist_item_subcodes", &RowMerge::mergeJson<checklist_item_subcodes>},
        {"checkout", &RowMerge::mergeJson<checkout>},
        {"checkout_history", &RowMerge::mergeJson<checkout_history>},
        {"department", &RowMerge::mergeJson<department>},
        {"devices", &RowMerge::mergeJson<devices>},
        {"documents", &RowMerge::mergeJson<documents>},
        {"driver_accident", &RowMerge::mergeJson<driver_accident>},
        {"driver_saftyincident", &RowMerge::mergeJson<driver_saftyincident>},
        {"insp_req_obj_link", &RowMerge::mergeJson<insp_req_obj_link>},
        {"inspection_local", &RowMerge::mergeJson<inspection_local>},
        {"inspection_notes", &RowMerge::mergeJson<inspection_notes>},
        {"inspection_object", &RowMerge::mergeJson<inspection_object>},
        {"inspection_report", &RowMerge::mergeJson<inspection_report>},
        {"inspection_template", &RowMerge::mergeJson<inspection_template>},
        {"item_help", &RowMerge::mergeJson<item_help>},
        {"maintenance_notes", &RowMerge::mergeJson<maintenance_notes>},
        {"maintenance_request", &RowMerge::mergeJson<maintenance_request>},
        {"request_object", &RowMerge::mergeJson<request_object>},
        {"t_message", &RowMerge::mergeJson<t_message>},
        {"t_report_additional_info", &RowMerge::mergeJson<t_report_additional_info>},
        {"t_sys_role", &RowMerge::mergeJson<t_sys_role>},
        {"t_sys_user_role", &RowMerge::mergeJson<t_sys_user_role>},
        {"t_user", &RowMerge::mergeJson<t_user>},
        {"template_object", &RowMerge::mergeJson<template_object>},
        {"trailer", &RowMerge::mergeJson<trailer>},
        {"vehicle", &RowMerge::mergeJson<vehicle>},
        {"vehicle_category", &RowMerge::mergeJson<vehicle_category>},
        {"vehicle_department", &RowMerge::mergeJson<vehicle_department>},
        {"vehicle_template", &RowMerge::mergeJson<vehicle_template>},
    };
    return tables;
}

std::vector<std::string> ignoresOf(const std::string& tablename) {
    if (tablename == "checklist_item") return {"categoryname"};
    return {};
}

void debugLog(const std::string& text) { FileTool::FileLog(text, LogLevel::Debug); }

void answerList(const VeskCallBack::CallBackByTwoObj& callBackList, bool ok, std::vector<AppGetData2> records) {
    if (callBackList) callBackList(std::any(ok), std::any(std::move(records)));
}

// The reply read as its list of records, on a worker: a large reply is a large JSON text.
struct ParsedReply {
    std::atomic<bool> done{false};
    bool ok = false;
    std::vector<AppGetData2> records;
};

}  // namespace

bool isDownloadTable(const std::string& tablename) { return downloadTables().count(tablename) > 0; }

merge_detail::JsonMerge downloadMergeOf(std::string_view tablename) {
    const auto table = downloadTables().find(tablename);
    return table == downloadTables().end() ? nullptr : table->second;
}

platform::Routine goDownloadTableData3(std::string downloadDataUrl, std::string tablenames,
                                       VeskCallBack::CallBackByTwoObj callBackList) {
    co_await platform::endOfFrame();
    std::string body;
    try {
        const std::optional<std::string> account = SceneBase::StoredAccount();
        std::vector<AppGetData2> request;
        for (const synchrotables& table : JsonModel::getListByString<synchrotables>(tablenames)) {
            const std::string name = table.name.value_or("");
            request.emplace_back(name, getLocalDownloadTablePickDate(name).value_or(""), account);
        }
        body = JsonModel::GetListString(request);
    } catch (const std::exception& e) {
        FileTool::FileLog(std::string("goDownloadTableData3") + e.what(), LogLevel::Error);
        answerList(callBackList, false, {});
        co_return;
    }

    auto reply = std::make_shared<std::string>();
    const VeskCallBack::CallBackByOneObj replied = [reply](std::any text) { *reply = std::any_cast<std::string>(text); };
    const VeskCallBack::CallBackByTwoObj progress = [](std::any bytes, std::any) {
        if (!QorVar::isAsyncing) return;
        SetProgressHelpText(std::to_string(std::any_cast<uint64_t>(bytes)) + " bytes downloaded");
    };
    platform::Routine post = HttpUtil::postDataSyncGzip(downloadDataUrl, std::move(body), replied, 240, true, progress);
    co_await std::move(post);

    const std::string_view text = StringUtil::Trimmed(*reply);
    if (text.empty() || text == "[]" || AppTool::IsWWWError(std::string(text))) {
        answerList(callBackList, false, {});
        co_return;
    }
    auto parsed = std::make_shared<ParsedReply>();
    platform::workers().run([parsed, reply] {
        try {
            parsed->records = JsonModel::getListByString<AppGetData2>(*reply);
            parsed->ok = true;
        } catch (const std::exception& e) {
            FileTool::FileLog(std::string("goDownloadTableData3") + e.what(), LogLevel::Error);
        }
        std::string().swap(*reply);
        parsed->done = true;
    });
    const auto parseEnded = [parsed] { return parsed->done.load(); };
    platform::Condition waitForParse{parseEnded};
    co_await waitForParse;
    answerList(callBackList, parsed->ok, std::move(parsed->records));
}

platform::Routine syncDownloadTableDataHttp3(std::string downloadData, VeskCallBack::CallBackByTwoObj callbackList) {
    co_await platform::endOfFrame();
    platform::Routine request = goDownloadTableData3(QorApi::downloadDataUrl5, std::move(downloadData), std::move(callbackList));
    co_await std::move(request);
}

platform::Routine syncDownloadTableData3(std::vector<AppGetData2> downloadDatas, int syncIndex, int num,
                                         VeskCallBack::CallBackByOneObj callback) {
    co_await platform::endOfFrame();
    // The pass's counters, shared with each table's completion.
    struct Pass {
        int syncIndex = 0;
        int num = 0;
        int flag = 0;
        std::vector<std::string> listNames;
    };
    auto pass = std::make_shared<Pass>();
    pass->syncIndex = syncIndex;
    pass->num = num;
    const auto failed = [&]() {
        alertTip();
        InvisbleProgress();
    };

    for (AppGetData2& record : downloadDatas) {
        if (pass->flag == 2) {
            failed();
            co_await platform::endOfFrame();
            if (callback) callback(std::any(std::string("1")));
            co_return;
        }
        co_await platform::endOfFrame();
        ++pass->num;
        pass->flag = 0;
        SetProgressHelpText("");
        co_await platform::endOfFrame();

        const std::string name = record.tablename.value_or("");
        const VeskCallBack::CallBackByOneObj completion = [pass, name](std::any answer) {
            pass->flag = std::any_cast<int>(answer);
            ++pass->syncIndex;
            if (pass->flag == 0) pass->listNames.push_back(name);
        };
        const VeskCallBack::CallBackByOneString tableProgress = [pass](std::string table) {
            if (ProcessBar* bar = progressBar())
                bar->SetProcess(static_cast<float>(pass->num), "Updating local dataset, please keep the app in foreground:",
                                table + " estimating time...");
        };
        platform::Routine step = goDownloadData3(name, record.tabledata.value_or(""), completion, tableProgress);
        record.tabledata.reset();
        co_await std::move(step);
    }

    // A failing last table ends the pass like any other: its tables come again next time.
    if (pass->flag == 2) {
        failed();
        co_await platform::endOfFrame();
        if (callback) callback(std::any(std::string("1")));
        co_return;
    }
    std::vector<std::string> statements;
    std::vector<SqliteParameters> parameters;
    for (const std::string& name : pass->listNames) {
        parameters.emplace_back();
        statements.push_back(GetUdpateLocalDownloadTableInfoPickDateSql(name, parameters.back()));
    }
    if (!statements.empty()) updateDataToSqliteDB(statements, "UdpateLocalDownloadTableInfoPickDate", parameters);
    if (!downloadDatas.empty()) InvisbleProgress();
    co_await platform::endOfFrame();
    if (callback) callback(std::any(std::string("0")));
}

platform::Routine goDownloadData3(std::string tablename, std::string tabledata, VeskCallBack::CallBackByOneObj callBackInt,
                                  VeskCallBack::CallBackByOneString refreshProcess, PickDate pickDate) {
    co_await platform::endOfFrame();
    const auto answer = [&callBackInt](int value) {
        if (callBackInt) callBackInt(std::any(value));
    };
    const bool writePickDate = pickDate == PickDate::Written;
    if (tabledata.empty()) {
        debugLog("tableName:" + tablename + " request back \"\"");
        answer(1);
        co_return;
    }
    const std::string_view text = StringUtil::Trimmed(tabledata);
    if (text == "[]") {
        debugLog("tableName:" + tablename + " data null []");
        answer(1);
        co_return;
    }
    if (AppTool::IsWWWError(std::string(text))) {
        if (writePickDate) UdpateLocalDownloadTableInfoPickDate(tablename, std::nullopt);
        answer(2);
        co_return;
    }
    if (refreshProcess) refreshProcess(tablename);
    const auto table = downloadTables().find(tablename);
    if (table == downloadTables().end()) {
        debugLog("tableName:" + tablename + " not exist");
        answer(1);
        co_return;
    }
    std::shared_ptr<const MergeOutcome> outcome;
    try {
        outcome = merge_detail::beginMerge(table->second, std::move(tabledata), tablename, ignoresOf(tablename));
    } catch (const std::exception& e) {
        _isTasking = false;
        FileTool::FileLog(std::string("qor DownloadData") + e.what(), LogLevel::Error);
    }
    if (outcome) {
        const auto mergeEnded = [outcome] { return outcome->done.load(); };
        platform::Condition waitForMerge{mergeEnded};
        co_await waitForMerge;
    }
    if (!outcome || !outcome->ok) {
        if (writePickDate) UdpateLocalDownloadTableInfoPickDate(tablename, std::nullopt);
        answer(2);
        co_return;
    }
    if (writePickDate && !QorVar::isAsyncing) UdpateLocalDownloadTableInfo(tablename);
    answer(0);
}

}  // namespace QorSqliteTool
