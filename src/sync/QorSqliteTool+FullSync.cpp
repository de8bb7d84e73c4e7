// The full synchronisation run: what is due, the upload of every listed table, the odometer
// reports and the download.
#include <any>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/AppTool.h"
#include "data/FileTool.h"
#include "data/JsonModel.h"
#include "data/QorVar.h"
#include "data/StringUtil.h"
#include "data/synchrotables.h"
#include "host/SceneBase.h"
#include "host/UnDestoryWrapper.h"
#include "net/AppGetConfig.h"
#include "net/HttpUtil.h"
#include "net/QorApi.h"
#include "sync/QorSqliteTool+Sync.h"
#include "sync/QorSqliteTool+Upload.h"
#include "sync/SyncRuns.h"
#include "widgets/ProcessBar.h"

namespace QorSqliteTool {
namespace {

using VarnuEnum::LogLevel;

// Null both when no host is set and when the host's current scene is not a SceneBase, so callers
// must test the result.
SceneBase* currentScene() {
    UnDestoryWrapper* host = QorVar::unDestoryWrapper;
    return host ? dynamic_cast<SceneBase*>(host->CurrentScene.get()) : nullptr;
}

// An empty or unreadable configuration is passed over; the run goes on without it.
void applyConfiguration(const std::string& reply) {
    // The view points into reply and is parsed in place, so reply has to outlive the parse.
    const std::string_view text = StringUtil::Trimmed(reply);
    if (text.empty()) return;
    AppGetConfig config;
    try {
        config = JsonModel::Parse<AppGetConfig>(text);
    } catch (const std::exception& e) {
        FileTool::FileLog(std::string("getappconfig ") + e.what(), LogLevel::Error);
        return;
    }
    // The scene takes the values only if there is one; the database update below happens either
    // way, so a run without a SceneBase still stores the configuration.
    if (SceneBase* scene = currentScene())
        scene->setGlobalConfigs(config.safetyIncidentUrl, config.laserficheUrl, config.odometerHugeHeight,
                                config.hourHugeHeight, config.UserDataCacheDays);
    updateConfigToSqliteDB(config);
}

// Filled by getDownloadList. ok tells a list that was read and may be empty from one that could
// not be had.
struct DownloadList {
    bool ok = false;
    std::vector<synchrotables> tables;
};

// The download list: fetched when due (the fetch recorded in LastGetDownloadTablesTime), else
// the tables of t_download_table.
platform::Routine getDownloadList(bool fetch, std::shared_ptr<DownloadList> list) {
    // Starting from a failed, empty list lets each early return below report failure without
    // setting anything.
    list->ok = false;
    list->tables.clear();
    if (!fetch) {
        // Only the table name is carried over, which is the one field the download request reads
        // from each entry.
        for (const t_download_table& table : getLocalDownloadTables()) {
            synchrotables item;
            item.name = table.tablename.value_or("");
            list->tables.push_back(std::move(item));
        }
        list->ok = true;
        co_return;
    }
    auto reply = std::make_shared<std::string>();
    platform::Routine get = HttpUtil::getDataSync1(QorApi::downloadTablesUrl, 60, reply);
    co_await std::move(get);
    if (AppTool::IsWWWError(*reply)) co_return;
    try {
        list->tables = JsonModel::getListByString<synchrotables>(StringUtil::Trimmed(*reply));
    } catch (const std::exception& e) {
        FileTool::FileLog(std::string("getsynchrodownloadtables ") + e.what(), LogLevel::Error);
        list->tables.clear();
        co_return;
    }
    // Recorded only after the reply has parsed: a failed fetch or an unreadable list leaves the
    // recorded time as it was.
    SetLastGetDownloadTablesTime();
    list->ok = true;
}

// What the download's callback leaves for the waiting run. answered stays false if the callback
// never ran, which the run treats like a refused reply.
struct DownloadReply {
    bool answered = false;
    bool ok = false;
    std::vector<AppGetData2> records;
};

}  // namespace

platform::Routine OnSynchronizeFromBack(bool autoall, VeskCallBack::CallBackByOneObj completion,
                                        std::shared_ptr<FullRunDecisions> decisions) {
    // Holds completion by reference, so it must not be used once completion has been moved into
    // failSyncRun or syncDownloadTableData3; each such path returns without calling it.
    const auto finish = [&completion](const char* code) {
        if (completion) completion(std::any(std::string(code)));
    };
    if (!AppTool::LocalNetConnectionStatus()) {
        finish("4");
        co_return;
    }
    ResetProgressCancel();
    AutoUpdateProgress();
    resendFailedAttachments();
    if (ProcessBar* bar = progressBar()) bar->SetProcess(0.0f, "Getting system configuration");

    // A caller that passes its own object can read there what this run decided; otherwise a
    // private one is made. The three answers are settled here, before any fetch can record a new
    // time, and taken is set last.
    if (!decisions) decisions = std::make_shared<FullRunDecisions>();
    decisions->uploadList = isGetUploadTable();
    decisions->downloadList = isGetDownloadloadTable();
    // autoall forces the table download only; whether the two lists are fetched still depends on
    // their own checks.
    decisions->download = isSynDownloadloadData() || autoall;
    decisions->taken = true;

    auto timeRead = std::make_shared<bool>(false);
    platform::Routine serverTime = readServerTime(timeRead);
    co_await std::move(serverTime);
    if (!*timeRead) {
        platform::Routine fail = failSyncRun(std::move(completion), false);
        co_await std::move(fail);
        co_return;
    }
    // Nothing is due, which is answered with "5" rather than the "0" of a run that did its work.
    if (!decisions->uploadList && !decisions->downloadList && !decisions->download) {
        InvisbleProgress();
        finish("5");
        co_return;
    }
    AutoInVisbleProgress();
    co_await platform::endOfFrame();

    auto uploads = std::make_shared<UploadList>();
    platform::Routine uploadsRead = getUploadList(decisions->uploadList, uploads);
    co_await std::move(uploadsRead);
    if (!uploads->ok) {
        platform::Routine fail = failSyncRun(std::move(completion), true);
        co_await std::move(fail);
        co_return;
    }

    // The configuration is fetched only along with a due download list. A transport failure here
    // ends the run, while a reply that arrives but is empty or unreadable does not.
    if (decisions->downloadList) {
        auto config = std::make_shared<std::string>();
        platform::Routine configRead = HttpUtil::getDataSync1(QorApi::configUrl, 60, config);
        co_await std::move(configRead);
        if (AppTool::IsWWWError(*config)) {
            platform::Routine fail = failSyncRun(std::move(completion), true);
            co_await std::move(fail);
            co_return;
        }
        applyConfiguration(*config);
    }
    auto downloads = std::make_shared<DownloadList>();
    platform::Routine downloadsRead = getDownloadList(decisions->downloadList, downloads);
    co_await std::move(downloadsRead);
    if (!downloads->ok) {
        platform::Routine fail = failSyncRun(std::move(completion), false);
        co_await std::move(fail);
        co_return;
    }
    // Sent as text because goDownloadTableData3 parses it back and adds each table's pick date and
    // the stored account.
    std::string downloadData = JsonModel::GetListString(downloads->tables);

    AutoInVisbleProgress();
    // Download tables count only if they will be fetched: 5 uploads and 8 download tables give 13
    // with the download, 5 without.
    const std::size_t total = uploads->tablenames.size() + (decisions->download ? downloads->tables.size() : 0);
    // A refresh asked for meanwhile goes first; a start from here on gets a run of its own.
    platform::Routine paused = SyncRuns::pause();
    co_await std::move(paused);
    SyncRuns::uploadBegins();
    // Besides the failure flag, this carries syncIndex and num out of the upload loop, so the
    // download goes on counting from there.
    auto state = std::make_shared<UploadLoopState>();
    platform::Routine loop = uploadListedTables(uploads->tablenames, total, true, state);
    co_await std::move(loop);
    // The last table's failure ends the run like any other's: no reports, no download.
    if (state->flag == 2) {
        platform::Routine fail = failSyncRun(std::move(completion), true);
        co_await std::move(fail);
        co_return;
    }
    ReportOdometerReadings();
    if (!decisions->download) {
        InvisbleProgress();
        finish("0");
        co_return;
    }

    if (ProcessBar* bar = progressBar()) bar->Description("Downloading data...");
    auto reply = std::make_shared<DownloadReply>();
    // The casts need the exact types that answerList packs, a bool and a vector of AppGetData2.
    // The records are moved out, since they hold whole tables as text.
    const VeskCallBack::CallBackByTwoObj listed = [reply](std::any ok, std::any records) {
        reply->answered = true;
        reply->ok = std::any_cast<bool>(ok);
        reply->records = std::any_cast<std::vector<AppGetData2>>(std::move(records));
    };
    // The refreshes asked for meanwhile run while the reply is awaited; the tables are applied
    // once they have ended.
    platform::Routine request =
        SyncRuns::pauseAround(syncDownloadTableDataHttp3(std::move(downloadData), listed));
    co_await std::move(request);
    // An empty reply or "[]" also arrives as not ok, so it ends the run with "1" as a transport or
    // parse failure does.
    if (!reply->answered || !reply->ok) {
        alertTip();
        InvisbleProgress();
        finish("1");
        co_return;
    }
    if (ProcessBar* bar = progressBar()) bar->AutoPoint(false);
    // With num at 5 after the uploads, the first downloaded table shows as 6. The completion goes
    // along: the merge pass answers "0" when it reaches its end, or "1" once a table has failed.
    platform::Routine apply =
        syncDownloadTableData3(std::move(reply->records), state->syncIndex, state->num, std::move(completion));
    co_await std::move(apply);
}

}  // namespace QorSqliteTool
