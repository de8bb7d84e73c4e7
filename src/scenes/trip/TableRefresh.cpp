/*
 * Brings one local table up to date with the server as a single job in the synchronisation's
 * queue. Both public calls go through start, which hands the queue a routine and a handler for a
 * job that ends early. The routine uploads first if asked, requests the changes since the stored
 * pick date and merges what comes back. The caller's callback sits in a shared wrapper, so the
 * routine and the early-end handler cannot both run it.
 */
#include "scenes/trip/TableRefresh.h"

#include <any>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "data/AppTool.h"
#include "data/JsonModel.h"
#include "data/QorVar.h"
#include "data/StringUtil.h"
#include "host/UnDestoryWrapper.h"
#include "net/AppGetData2.h"
#include "net/HttpUtil.h"
#include "net/QorApi.h"
#include "sync/QorSqliteTool+Sync.h"
#include "sync/SyncRuns.h"

namespace TableRefresh {
namespace {

// Runs the caller's `done` once, whichever way the refresh ends.
struct Once {
    // Empty once it has been called, which turns later calls into no-ops.
    std::function<void()> done;
    void operator()() {
        // The callback is moved out and the member cleared before the call, so a callback that
        // leads back here finds nothing left to run.
        std::function<void()> once = std::move(done);
        done = nullptr;
        if (once) once();
    }
};

// An unusable answer and an answer without changes both give an empty list, so the caller has one
// case to test.
std::vector<AppGetData2> readReply(const std::string& answer) {
    if (answer.empty() || StringUtil::Trimmed(answer) == "[]" || AppTool::IsWWWError(answer)) return {};
    try {
        return JsonModel::getListByString<AppGetData2>(answer);
    } catch (const std::exception&) {
        return {};
    }
}

platform::Routine refreshTable(std::string tablename, bool uploadFirst, std::shared_ptr<Once> done) {
    if (uploadFirst) {
        platform::Routine upload = QorApi::goUploadTables(tablename, {});
        // The upload is finished before the pick date is read and the download requested.
        co_await std::move(upload);
    }
    AppGetData2 request;
    request.tablename = tablename;
    // A table without a stored pick date sends an empty one.
    request.pickdate = QorSqliteTool::getLocalDownloadTablePickDate(tablename).value_or("");
    const std::string body = JsonModel::GetListString(std::vector<AppGetData2>{request});
    // Shared by this routine and the callback. It stays empty if no string is delivered, and
    // readReply then yields nothing to merge.
    auto reply = std::make_shared<std::string>();
    const VeskCallBack::CallBackByOneObj replied = [reply](std::any answer) {
        if (const auto* text = std::any_cast<std::string>(&answer)) *reply = *text;
    };
    platform::Routine post = HttpUtil::postDataSync(QorApi::downloadDataUrl2, body, replied, 15);
    co_await std::move(post);
    std::vector<AppGetData2> tables = readReply(*reply);
    if (!tables.empty()) {
        platform::Routine merge = QorSqliteTool::goDownloadData3(tables.front().tablename.value_or(""),
                                                                 tables.front().tabledata.value_or(""), {}, nullptr);
        co_await std::move(merge);
    }
    (*done)();
}

void start(const std::string& tablename, bool uploadFirst, std::function<void()> finished) {
    // Both handlers below hold this same object; whichever calls it first uses the callback up.
    auto done = std::make_shared<Once>(Once{std::move(finished)});
    if (SyncRuns* runs = SyncRuns::instance()) {
        runs->refresh([tablename, uploadFirst, done] { return refreshTable(tablename, uploadFirst, done); },
                      [done] { (*done)(); });
        return;
    }
    (*done)();
}

}  // namespace

void DownloadOne(const std::string& tablename, std::function<void()> done) { start(tablename, false, std::move(done)); }

void UploadAndDownload(const std::string& tablename, std::function<void()> done) {
    start(tablename, true, std::move(done));
}

}  // namespace TableRefresh
