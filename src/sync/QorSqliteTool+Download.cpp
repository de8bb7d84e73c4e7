// The download half of the synchronisation: the request for the due tables, and the tables of
// its reply applied one after another through the merge.
#include <algorithm>
#include <any>
#include <array>
#include <cstring>
#include <atomic>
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

// Reads a reply of records whose members are texts (or null) in one pass over its bytes: the
// framing is scanned and each text unescaped straight into its record, run by run; a table's
// rows are copied once and not parsed (the merge reads them). A reply of any other shape (a
// member of another type, a table's rows given as an array, an element that is no object, a
// code point written as a backslash-u escape, bytes that are not UTF-8, a syntax error) stops
// it; the caller then reads the reply with the document reader, whose rules and errors are the
// ones that count.
class ReplyReader {
public:
    explicit ReplyReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    bool read(std::vector<AppGetData2>& records) {
        blanks();
        if (!eat('[')) return false;
        blanks();
        if (eat(']')) return atEnd();
        while (true) {
            blanks();
            if (!eat('{')) return false;
            if (!record(records.emplace_back())) return false;
            blanks();
            if (eat(',')) continue;
            if (eat(']')) return atEnd();
            return false;
        }
    }

private:
    bool record(AppGetData2& r) {
        blanks();
        if (eat('}')) return true;
        while (true) {
            blanks();
            key_.clear();
            if (!text(key_)) return false;
            blanks();
            if (!eat(':')) return false;
            blanks();
            std::optional<std::string>* target = key_ == "tablename" ? &r.tablename
                                                 : key_ == "tabledata" ? &r.tabledata
                                                 : key_ == "pickdate"  ? &r.pickdate
                                                 : key_ == "faccount"  ? &r.faccount
                                                                       : nullptr;
            if (p_ < end_ && *p_ == 'n') {
                if (end_ - p_ < 4 || std::string_view(p_, 4) != "null") return false;
                p_ += 4;
                if (target) target->reset();
            } else {
                // A member given twice counts with its later value; an empty text reads as none.
                std::string& into = target ? target->emplace() : other_;
                into.clear();
                if (!text(into)) return false;
                if (target && into.empty()) target->reset();
            }
            blanks();
            if (eat(',')) continue;
            return eat('}');
        }
    }

    // A JSON string at p_, unescaped into out (which is empty). A table's text has an escape
    // every few characters, so the runs between them are copied into room made ahead. (The
    // position is kept in locals: the copies write chars, which could alias the members.)
    bool text(std::string& out) {
        if (!eat('"')) return false;
        static const auto special = [] {
            std::array<bool, 256> t{};
            for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = c < 0x20 || c >= 0x80 || c == '"' || c == '\\';
            return t;
        }();
        const char* p = p_;
        const char* const end = end_;
        size_t n = 0;
        while (true) {
            const char* q = p;
            while (q != end && !special[static_cast<unsigned char>(*q)]) ++q;
            if (q == end) return false;
            // The run, and room for the character or sequence after it.
            const auto len = static_cast<size_t>(q - p);
            // Past 64 KiB, once to what the rest of the reply bounds.
            if (out.size() < n + len + 4)
                out.resize(out.size() >= kLongText ? n + static_cast<size_t>(end - p) + 4
                                                   : std::max(out.size() * 2, n + len + 64));
            std::memcpy(out.data() + n, p, len);
            n += len;
            p = q;
            const auto c = static_cast<unsigned char>(*p);
            if (c == '"') {
                out.resize(n);
                if (out.capacity() >= kLongText && out.capacity() - n > n / 4) out.shrink_to_fit();
                p_ = p + 1;
                return true;
            }
            if (c == '\\') {
                if (end - p < 2) return false;
                const char e = p[1];
                const char plain = e == '"' ? '"' : e == '\\' ? '\\' : e == '/' ? '/' : e == 'b' ? '\b' : e == 'f' ? '\f'
                                   : e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : '\0';
                if (plain == '\0') return false;
                out[n++] = plain;
                p += 2;
                continue;
            }
            const int length = c < 0x20 ? 0 : utf8(p, end);
            if (length == 0) return false;
            std::memcpy(out.data() + n, p, static_cast<size_t>(length));
            n += static_cast<size_t>(length);
            p += length;
        }
    }

    // The length of the well-formed UTF-8 sequence of two to four bytes at p (no overlong form,
    // surrogate or code point above U+10FFFF), 0 when there is none.
    static int utf8(const char* p, const char* end) {
        const auto at = [p](int i) { return static_cast<unsigned char>(p[i]); };
        const unsigned char c = at(0);
        int more = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) more = 1;
        else if (c >= 0xE0 && c <= 0xEF) more = 2, lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
        else if (c >= 0xF0 && c <= 0xF4) more = 3, lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
        else return 0;
        if (end - p <= more) return 0;
        if (at(1) < lo || at(1) > hi) return 0;
        for (int i = 2; i <= more; ++i)
            if (at(i) < 0x80 || at(i) > 0xBF) return 0;
        return more + 1;
    }

    void blanks() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
    }
    bool eat(char c) {
        if (p_ == end_ || *p_ != c) return false;
        ++p_;
        return true;
    }
    bool atEnd() {
        blanks();
        return p_ == end_;
    }

    static constexpr size_t kLongText = 64 * 1024;

    const char* p_;
    const char* end_;
    std::string key_;
    std::string other_;
};

// The records of a reply, read once; false when the reply is not of the plain shape (see
// ReplyReader).
bool readPlainReply(std::string_view text, std::vector<AppGetData2>& records) {
    if (ReplyReader(text).read(records)) return true;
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
    const VeskCallBack::CallBackByOneObj replied = [reply](std::any text) {
        *reply = std::any_cast<std::string>(std::move(text));
    };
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
