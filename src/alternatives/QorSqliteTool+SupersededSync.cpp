// Earlier per-table forms of the synchronisation, a check-out download and timing routines,
// kept beside the live engine. Results are whole numbers: 0 handled, 1 nothing (or a table this
// form does not know), 2 failed. A failure is never reported as handled: a table's pick date
// moves only after a good merge, and an upload's rows stay marked unless the server said "true".
#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <stdexcept>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "alternatives/QorSqliteTool+SupersededSync.h"
#include "data/AppTool.h"
#include "data/FileTool.h"
#include "data/QorVar.h"
#include "data/SqliteHelper.h"
#include "data/StringUtil.h"
#include "data/VarnuEnum.h"
#include "data/synchrotables.h"
#include "data/vehicle.h"
#include "host/SceneBase.h"
#include "host/UnDestoryWrapper.h"
#include "net/AppGetData.h"
#include "net/AppGetData2.h"
#include "net/HttpUtil.h"
#include "net/QorApi.h"
#include "platform/Clock.h"
#include "sync/QorSqliteTool+Sync.h"
#include "widgets/ProcessBar.h"

namespace QorSqliteTool {
namespace {

using VarnuEnum::LogLevel;

void debugLog(const std::string& text) { FileTool::FileLog(text, LogLevel::Debug); }

// The value travels as an int inside std::any, so the receiver must cast to exactly int. An empty
// callback is allowed and simply skipped.
void answer(const VeskCallBack::CallBackByOneObj& callBack, int value) {
    if (callBack) callBack(std::any(value));
}

// May be null, so each caller tests it before starting a routine.
platform::Component* owner() { return QorVar::unDestoryWrapper; }

// Blank text and an empty JSON array both count as no data, with surrounding white space ignored.
bool nothing(std::string_view reply) {
    const std::string_view text = StringUtil::Trimmed(reply);
    return text.empty() || text == "[]";
}

// The pointer form of any_cast returns null instead of throwing when the reply holds another type
// or nothing. Such a reply becomes empty text, which the table downloads answer with 1 and the
// upload with 2.
std::string replyText(const std::any& reply) {
    if (const auto* text = std::any_cast<std::string>(&reply)) return *text;
    return "";
}

// A routine started on the host; without one the callback hears of the failure at once.
void startOnHost(platform::Routine routine, const VeskCallBack::CallBackByOneObj& onRefused) {
    // The callback is used here only when the routine did not start. Once started, the routine has
    // to answer by itself; answering here as well would report twice.
    platform::Component* host = owner();
    if (host && !host->startRoutine(std::move(routine)).refused()) return;
    FileTool::FileLog("qor DownloadData: no host to run the request on", LogLevel::Error);
    answer(onRefused, 2);
}

}  // namespace

// ---- Name dispatch ---------------------------------------------------------------------------

const std::vector<std::string>& supersededDownloadTables() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The same names gate both the merging of downloads and the marking of uploads: a
    // table left out here is refused by both.
    static const std::vector<std::string> names{
        "booking",        "category",           "checklist_item",     "checklist_item_category",
        "checkout",       "department",         "devices",            "documents",
        "driver_accident", "driver_saftyincident", "insp_req_obj_link", "inspection_local",
        "inspection_notes", "inspection_object", "inspection_report", "inspection_template",
        "item_help",      "maintenance_notes",  "maintenance_request", "request_object",
        "t_message",      "t_sys_role",         "t_sys_user_role",    "t_user",
        "template_object", "trailer",           "vehicle",            "vehicle_category",
        "vehicle_department", "vehicle_template"};
    return names;
}

// Three outcomes: no value for a table without a merge, false for a merge that failed, true for a
// good one. Callers must test the optional before its content. The pick date is left to them, to
// be moved only on true.
std::optional<bool> mergeSupersededTable(const std::string& tablename, std::string rows) {
    static const std::set<std::string, std::less<>> known(supersededDownloadTables().begin(),
                                                          supersededDownloadTables().end());
    if (!known.count(tablename)) return std::nullopt;
    // A listed name can still lack a merge function; it is then treated like an unknown table.
    const merge_detail::JsonMerge merge = downloadMergeOf(tablename);
    if (!merge) return std::nullopt;
    // Here and now, also while a synchronisation runs: the pick date is written only once the
    // merge's outcome is known.
    return merge_detail::mergeNow(merge, rows, tablename, {});
}

// ---- Per-table download -----------------------------------------------------------------------

platform::Routine goDownloadTableData(std::string downloadDataUrl, std::string tablename,
                                      VeskCallBack::CallBackByOneObj callBackInt) {
    // The parameters are taken by value because the routine goes on after its caller has returned;
    // a reference could point to a destroyed string by then.
    co_await platform::endOfFrame();
    std::optional<DateTime> pickdate;
    // A table with no stored pick date leaves the optional empty, and the request is built without
    // one.
    if (const auto stored = getLocalDownloadTablePickDate(tablename)) pickdate = DateTime::parse(*stored);
    const std::string body = AppGetData(tablename, pickdate).JsonStr();
    // The callback is handed over twice, but one use excludes the other: goDownloadData answers
    // when it runs, startOnHost when it could not be started.
    startOnHost(goDownloadData(std::move(downloadDataUrl), body, tablename, callBackInt), callBackInt);
}

platform::Routine goDownloadData(std::string downloadurl, std::string jsonbody, std::string tablename,
                                 VeskCallBack::CallBackByOneObj callBackInt) {
    co_await platform::endOfFrame();
    // The handler owns copies of the name and the callback, so it does not depend on the routine's
    // own variables. Its branches all lead to the single answer at its end.
    const auto handle = [tablename, callBackInt](std::any reply) {
        const std::string text = replyText(reply);
        int result = 0;
        // Tested before the error check, so a blank reply counts as "nothing" (1) and not as a
        // failure (2).
        if (nothing(text)) {
            result = 1;
        } else if (AppTool::IsWWWError(text)) {
            result = 2;
        } else {
            try {
                debugLog("download-------------- >" + tablename);
                const std::optional<bool> merged = mergeSupersededTable(tablename, text);
                // The first test asks whether there is a merge for the table, the second whether
                // it succeeded. Reading *merged without the first would be undefined for an
                // unknown table.
                if (!merged) {
                    debugLog("tableName:" + tablename + " not exist");
                    result = 1;
                } else if (!*merged) {
                    result = 2;
                } else {
                    UdpateLocalDownloadTableInfo(tablename);
                }
            } catch (const std::exception& e) {
                // Caught inside the handler so that the callback is still answered. This covers an
                // exception from the merge as well as one from storing the pick date.
                FileTool::FileLog(std::string("qor DownloadData:") + e.what(), LogLevel::Error);
                result = 2;
            }
        }
        answer(callBackInt, result);
    };
    co_await HttpUtil::postDataSync(std::move(downloadurl), std::move(jsonbody), handle, std::nullopt, true);
}

// ---- Several tables in one request -----------------------------------------------------------

platform::Routine goDownloadTableData2(std::string downloadDataUrl, std::string tablenames,
                                       VeskCallBack::CallBackByOneObj callBackInt) {
    // Here tablenames is a JSON list of synchrotables, not a comma list. One record per table is
    // built and all of them go out in one request.
    co_await platform::endOfFrame();
    std::vector<AppGetData2> records;
    const std::string account = SceneBase::StoredAccount().value_or("");
    for (const synchrotables& table : JsonModel::getListByString<synchrotables>(tablenames)) {
        const std::string name = table.name.value_or("");
        AppGetData2 record;
        record.tablename = name;
        // A table never picked before is sent with an empty pick date. The account, read once
        // above, is the same in each record and empty when none is stored.
        record.pickdate = getLocalDownloadTablePickDate(name).value_or("");
        record.faccount = account;
        records.push_back(std::move(record));
    }
    startOnHost(goDownloadData2(std::move(downloadDataUrl), JsonModel::GetListString(records), callBackInt),
                callBackInt);
}

platform::Routine goDownloadData2(std::string downloadurl, std::string jsonbody,
                                  VeskCallBack::CallBackByOneObj callBackInt) {
    co_await platform::endOfFrame();
    // Unlike the single-table handler, this one moves pick dates table by table. If the first item
    // merges, the second is empty and the third fails, the first table's date moves, the other two
    // stay as they were, and the answer is 2.
    const auto handle = [callBackInt](std::any reply) {
        const std::string text = replyText(reply);
        if (nothing(text)) return answer(callBackInt, 1);
        if (AppTool::IsWWWError(text)) return answer(callBackInt, 2);
        // Every item is applied; the reply counts as failed when any item failed.
        bool failed = false;
        try {
            for (AppGetData2& item : JsonModel::getListByString<AppGetData2>(text)) {
                const std::string name = item.tablename.value_or("");
                // The inner try keeps an exception within its own item, so the loop goes on to the
                // next; the outer one is for a reply that cannot be read as a list.
                try {
                    if (nothing(item.tabledata.value_or(""))) continue;
                    // value() cannot throw here: missing data was read as empty text above and
                    // skipped. The text is moved out, so the item's tabledata must not be read
                    // afterwards.
                    const std::optional<bool> merged = mergeSupersededTable(name, std::move(item.tabledata).value());
                    // An unknown table is only logged and does not set failed, so the answer can
                    // still be 0; goDownloadData answers 1 in the same case.
                    if (!merged) debugLog("tableName:" + name + " not exist");
                    else if (!*merged) failed = true;
                    else UdpateLocalDownloadTableInfo(name);
                } catch (const std::exception& e) {
                    FileTool::FileLog(std::string("qor DownloadData") + e.what(), LogLevel::Error);
                    failed = true;
                }
            }
        } catch (const std::exception& e) {
            FileTool::FileLog(std::string("qor DownloadData") + e.what(), LogLevel::Error);
            failed = true;
        }
        answer(callBackInt, failed ? 2 : 0);
    };
    co_await HttpUtil::postDataSync(std::move(downloadurl), std::move(jsonbody), handle, std::nullopt, true);
}

platform::Routine syncDownloadTableDataHttp3_test(std::string downloadData, VeskCallBack::CallBackByTwoObj callbackList) {
    co_await platform::endOfFrame();
    // Wraps the two-value callback so that an empty one can be passed in without being called.
    const auto passOn = [callbackList](std::any ok, std::any records) {
        if (callbackList) callbackList(std::move(ok), std::move(records));
    };
    platform::Routine download = goDownloadTableData3(QorApi::downloadDataUrl2, std::move(downloadData), passOn);
    if (platform::Component* host = owner()) host->startRoutine(std::move(download));
}

// ---- Upload ------------------------------------------------------------------------------------

platform::Routine goUploadData_old(std::string uploadurl, std::string jsonbody, std::string tablename,
                                   VeskCallBack::CallBackByOneObj callBackInt) {
    co_await platform::endOfFrame();
    const auto handle = [tablename, callBackInt](std::any reply) {
        // Only the exact answer counts: anything else leaves the rows marked for the next upload.
        if (replyText(reply) != "true") return answer(callBackInt, 2);
        // The rows are marked before the upload information is updated. If marking fails, that
        // information stays as it was and the answer is 2.
        if (!markTableUploaded(tablename)) return answer(callBackInt, 2);
        UdpateLocalUploadTableInfo(tablename);
        answer(callBackInt, 0);
    };
    co_await HttpUtil::postDataSync(std::move(uploadurl), std::move(jsonbody), handle, std::nullopt, true);
}

bool markTableUploaded(const std::string& tablename) {
    // SQLite cannot bind a table name as a parameter, so the name has to become part of the
    // statement text. That is why it must first be found in this fixed set.
    static const std::set<std::string, std::less<>> known(supersededDownloadTables().begin(),
                                                          supersededDownloadTables().end());
    if (!known.count(tablename)) {
        FileTool::FileLog("goUploadData_old: " + tablename + " is no table of the upload", LogLevel::Warn);
        return false;
    }
    // The name is one of the fixed list above, quoted all the same.
    return updateDataToSqliteDB("update " + SqlText::quotedName(tablename) + " set local_status = 0",
                                "UpdateLocalStatus");
}

// ---- Check-out download ------------------------------------------------------------------------

void getcheckoutvehicles(const std::string& account, VeskCallBack::CallBackByOneObj callBack) {
    // The account is sent as the request body just as it was given.
    GetCheckOutData(QorApi::getcheckoutDataUrl, account, std::move(callBack));
}

// This callback receives a bool inside std::any, not the whole numbers used by the table
// downloads, so a receiver that casts to int would fail.
void GetCheckOutData(const std::string& uploadurl, const std::string& jsonbody, VeskCallBack::CallBackByOneObj callBack) {
    const auto done = [callBack](bool ok) {
        if (callBack) callBack(std::any(ok));
    };
    const auto handle = [done](std::any reply) {
        const std::string text = replyText(reply);
        // No checked-out vehicles is a success with nothing to write. The comparison is exact,
        // with no trimming as in nothing().
        if (text.empty() || text == "[]") return done(true);
        if (AppTool::IsWWWError(text)) return done(false);
        done(updateDataToSqliteDB<vehicle>(text, "GetCheckOutData"));
    };
    platform::Component* host = owner();
    // The null test comes first, so startRoutine is reached only with a host. Both cases end in
    // the same answer of false, since the handler will not run.
    if (!host || host->startRoutine(HttpUtil::postDataSync(uploadurl, jsonbody, handle, 15, true)).refused()) {
        FileTool::FileLog("GetCheckOutData: no host to run the request on", LogLevel::Error);
        done(false);
    }
}

// ---- Timing routines -------------------------------------------------------------------------

platform::Routine WaitTimeOut30() {
    // The wait is 32 seconds, not 30. The flag is only ever set here, so whoever watches it has to
    // clear it before starting the routine.
    co_await platform::seconds(32);
    debugLog("WaitTimeOut30");
    _timeOuted30Test = true;
}

platform::Routine WaitTimeOutTemp(float seconds) {
    co_await platform::seconds(seconds);
    debugLog("WaitTimeOutTemp");
    _timeOutedTempTest = true;
}

platform::Routine WaitTimeOut2() {
    // The timeout is read once, when the wait begins: a value of 10 waits 12 seconds, and a later
    // change does not affect a wait already running.
    co_await platform::seconds(_TaskingTimeout.load() + 2.0);
    debugLog("WaitTimeOut2");
    _timeOuted2Test = true;
}

platform::Routine InvisbleProgressAsync() {
    co_await platform::endOfFrame();
    // The bar may be absent, in which case nothing is done. It is fetched after the wait, so a bar
    // removed or created during the frame is seen as it is now.
    if (ProcessBar* bar = progressBar()) {
        bar->AutoIncrement(false);
        bar->showTotal = false;
        bar->show(false);
    }
}

// Runs once per frame until the timeout and records the elapsed seconds each time, for example
// "0.016000". The shared pointer keeps the list alive while the routine is suspended; null means
// that the times are only logged.
platform::Routine WaitForString(std::shared_ptr<std::vector<std::string>> yielded) {
    using Clock = std::chrono::steady_clock;
    // A steady clock keeps the measured time right even if the device's time of day is changed
    // during the wait.
    const auto start = Clock::now();
    for (;;) {
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        // The timeout is read anew each frame, so a change takes effect during the wait. At 0 or
        // below the loop ends at once with no entry, and only the final frame is waited for.
        if (elapsed >= _TaskingTimeout.load()) break;
        debugLog(std::to_string(elapsed));
        if (yielded) yielded->push_back(std::to_string(elapsed));
        co_await platform::nextFrame();
    }
    co_await platform::nextFrame();
}

std::future<void> RunIEnumeratorStringTestAsync() {
    debugLog("Waiting for ienumerator...");
    // The promise is shared because the routine fulfils it after this function has returned. The
    // future is taken first, so every early return can hand it back with its error already set.
    auto promise = std::make_shared<std::promise<void>>();
    std::future<void> ended = promise->get_future();
    // Capturing by reference is enough here, since fail is used only before this function returns.
    const auto fail = [&promise](const char* why) {
        promise->set_exception(std::make_exception_ptr(std::runtime_error(why)));
    };
    platform::Component* host = owner();
    if (!host) {
        fail("no host to run the routine on");
        return ended;
    }
    // The promise comes in as a parameter, not as a capture: parameters are copied into the
    // coroutine's frame, while captures live in the lambda object, which is gone once this
    // function returns.
    const auto awaitString = [](std::shared_ptr<std::promise<void>> done) -> platform::Routine {
        platform::Routine wait = WaitForString(nullptr);
        // The awaited result tells a normal end from a stopped routine. Both set the promise, so
        // the future's holder gets either a value or an exception instead of waiting on.
        const bool normally = co_await std::move(wait);
        if (normally) done->set_value();
        else done->set_exception(std::make_exception_ptr(std::runtime_error("the awaited routine was stopped")));
    };
    // A promise can be set only once. The refusal is reported here because the refused routine
    // will not get to set it.
    if (host->startRoutine(awaitString(promise)).refused()) fail("the routine was refused");
    return ended;
}

}  // namespace QorSqliteTool

// ---- The starter on the server-API component ----------------------------------------------

platform::Routine QorApi::goDownloadTables(std::string tablename, VeskCallBack::CallBackByOneObj callBackInt) {
    co_await platform::nextFrame();
    // The name and callback are moved in one branch only, so the other can still use the callback.
    // Without a host it answers 2, the same failure value the downloads give.
    if (platform::Component* host = QorVar::unDestoryWrapper)
        host->startRoutine(
            QorSqliteTool::goDownloadTableData(QorApi::downloadDataUrl2, std::move(tablename), std::move(callBackInt)));
    else if (callBackInt)
        callBackInt(std::any(2));
}
