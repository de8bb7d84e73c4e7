// The download half of the synchronisation: the request for the due tables, and the tables of
// its reply applied one after another through the merge.
#include <boost/json/basic_parser_impl.hpp>

#include <any>
#include <atomic>
#include <limits>
#include <optional>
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
#include "sync/DownloadReply.h"
#include "sync/QorSqliteTool+Sync.h"
#include "widgets/ProcessBar.h"

namespace QorSqliteTool {
namespace {

namespace json = boost::json;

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

// A transport failure code in place of a reply or a table's text (trimmed), told without
// copying a long text: the codes are a character or two.
bool isFailureCode(std::string_view text) { return text.size() <= 16 && AppTool::IsWWWError(std::string(text)); }

void answerList(const VeskCallBack::CallBackByTwoObj& callBackList, bool ok, std::vector<AppGetData2> records) {
    if (callBackList) callBackList(std::any(ok), std::any(std::move(records)));
}

// The reply read as its list of records, on a worker: a large reply is a large JSON text.
struct ParsedReply {
    std::atomic<bool> done{false};
    bool ok = false;
    std::vector<AppGetData2> records;
};

// Reads a reply of records whose members are texts (or null) in one pass, each text unescaped
// straight into its record: no document of the reply is built and no text copied twice. A
// reply of any other shape (a member of another type, a table's rows given as an array, an
// element that is no object, a syntax error) stops it; the caller then reads the reply with
// the document reader, whose rules and errors are the ones that count.
class ReplyReader {
public:
    static constexpr std::size_t max_object_size = std::numeric_limits<std::size_t>::max();
    static constexpr std::size_t max_array_size = std::numeric_limits<std::size_t>::max();
    static constexpr std::size_t max_key_size = std::numeric_limits<std::size_t>::max();
    static constexpr std::size_t max_string_size = std::numeric_limits<std::size_t>::max();

    std::vector<AppGetData2>* records = nullptr;

    bool on_document_begin(json::error_code&) { return true; }
    bool on_document_end(json::error_code&) { return true; }
    bool on_array_begin(json::error_code& ec) { return depth_++ == 0 || stop(ec); }
    bool on_array_end(std::size_t, json::error_code&) { return --depth_, true; }
    bool on_object_begin(json::error_code& ec) {
        if (depth_++ != 1) return stop(ec);
        records->emplace_back();
        return true;
    }
    bool on_object_end(std::size_t, json::error_code&) { return --depth_, true; }
    bool on_key_part(json::string_view s, std::size_t, json::error_code&) { return key_.append(s.data(), s.size()), true; }
    bool on_key(json::string_view s, std::size_t, json::error_code&) {
        key_.append(s.data(), s.size());
        AppGetData2& r = records->back();
        target_ = key_ == "tablename" ? &r.tablename
                  : key_ == "tabledata" ? &r.tabledata
                  : key_ == "pickdate"  ? &r.pickdate
                  : key_ == "faccount"  ? &r.faccount
                                        : nullptr;
        known_ = target_ != nullptr;
        // A member given twice counts with its later value.
        if (target_) target_->emplace();
        key_.clear();
        return true;
    }
    bool on_string_part(json::string_view s, std::size_t, json::error_code&) {
        if (target_) target_->value().append(s.data(), s.size());
        return true;
    }
    bool on_string(json::string_view s, std::size_t, json::error_code& ec) {
        if (depth_ != 2) return stop(ec);
        if (target_) {
            target_->value().append(s.data(), s.size());
            if (target_->value().empty()) target_->reset();
        }
        return done();
    }
    bool on_null(json::error_code& ec) {
        if (depth_ != 2) return stop(ec);
        if (target_) target_->reset();
        return done();
    }
    // Any other value of a member this reader reads goes to the document reader.
    bool on_number_part(json::string_view, json::error_code&) { return true; }
    bool on_int64(int64_t, json::string_view, json::error_code& ec) { return other(ec); }
    bool on_uint64(uint64_t, json::string_view, json::error_code& ec) { return other(ec); }
    bool on_double(double, json::string_view, json::error_code& ec) { return other(ec); }
    bool on_bool(bool, json::error_code& ec) { return other(ec); }
    bool on_comment_part(json::string_view, json::error_code&) { return true; }
    bool on_comment(json::string_view, json::error_code&) { return true; }

private:
    static bool stop(json::error_code& ec) {
        ec = json::make_error_code(json::error::exception);
        return false;
    }
    bool other(json::error_code& ec) {
        if (depth_ != 2 || known_) return stop(ec);
        return true;
    }
    bool done() {
        target_ = nullptr;
        known_ = false;
        return true;
    }

    int depth_ = 0;
    std::string key_;
    std::optional<std::string>* target_ = nullptr;
    bool known_ = false;
};

// The records of a reply, read once; false when the reply is not of the plain shape (see
// ReplyReader).
bool readPlainReply(std::string_view text, std::vector<AppGetData2>& records) {
    json::basic_parser<ReplyReader> parser(json::parse_options{}, ReplyReader{});
    parser.handler().records = &records;
    json::error_code ec;
    const size_t used = parser.write_some(false, text.data(), text.size(), ec);
    if (!ec && used == text.size() && parser.done()) return true;
    records.clear();
    return false;
}

}  // namespace

bool isDownloadTable(const std::string& tablename) { return downloadTables().count(tablename) > 0; }

std::vector<AppGetData2> readDownloadReply(std::string_view reply) {
    std::vector<AppGetData2> records;
    if (!readPlainReply(reply, records)) records = JsonModel::getListByString<AppGetData2>(reply);
    return records;
}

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
    if (text.empty() || text == "[]" || isFailureCode(text)) {
        answerList(callBackList, false, {});
        co_return;
    }
    auto parsed = std::make_shared<ParsedReply>();
    platform::workers().run([parsed, reply] {
        try {
            parsed->records = readDownloadReply(*reply);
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
        // The table's text moves on to the merge: it is not copied.
        platform::Routine step = goDownloadData3(name, std::move(record.tabledata).value_or(""), completion, tableProgress);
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
    if (isFailureCode(text)) {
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
