// The server-API component's upload members: the table-upload dispatcher, the pending-upload
// test, the check-out rows download and the hidden switch to the test server.
#include <any>
#include <cctype>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/AppConfig.h"
#include "data/ConstVar.h"
#include "data/FileTool.h"
#include "data/QorSqliteTool.h"
#include "data/QorVar.h"
#include "data/SqliteDataReader.h"
#include "data/StringUtil.h"
#include "host/UnDestoryWrapper.h"
#include "net/AppGetData2.h"
#include "net/QorApi.h"
#include "sync/QorSqliteTool+Sync.h"
#include "sync/QorSqliteTool+Upload.h"
#include "sync/SyncRuns.h"

namespace {

platform::Routine checkoutVehicles(VeskCallBack::CallBackByOneObj callBack) {
    const auto answer = [&callBack](bool ok) {
        if (callBack) callBack(std::any(ok));
    };
    // The phone's own changes first, so the download cannot bring back what the user replaced.
    platform::Routine upload = QorApi::goUploadTables("vehicle", {});
    co_await std::move(upload);

    struct Reply {
        bool answered = false;
        bool ok = false;
        std::vector<AppGetData2> records;
    };
    auto reply = std::make_shared<Reply>();
    const VeskCallBack::CallBackByTwoObj listed = [reply](std::any ok, std::any records) {
        reply->answered = true;
        reply->ok = std::any_cast<bool>(ok);
        reply->records = std::any_cast<std::vector<AppGetData2>>(std::move(records));
    };
    platform::Routine download =
        QorSqliteTool::goDownloadTableData3(QorApi::downloadDataUrl4, "[{\"name\":\"vehicle\"}]", listed);
    co_await std::move(download);
    if (!reply->answered || !reply->ok) {
        answer(false);
        co_return;
    }
    if (reply->records.empty()) {
        answer(true);
        co_return;
    }

    AppGetData2& record = reply->records.front();
    // Not a synchronisation: the table's pick date stays where it stood, so the next
    // synchronisation asks for the table from there.
    platform::Routine merge = QorSqliteTool::goDownloadData3(record.tablename.value_or(""), record.tabledata.value_or(""),
                                                             {}, {}, QorSqliteTool::PickDate::Kept);
    record.tabledata.reset();
    co_await std::move(merge);
    answer(true);
}

}  // namespace

platform::Routine QorApi::goUploadTables(std::string tablename, VeskCallBack::CallBackByOneObj callBackInt) {
    if (tablename.empty() || !QorSqliteTool::isUploadTable(tablename)) {
        if (!tablename.empty())
            FileTool::FileLog(tablename + "=====>goUploadTableData not proxy this table", VarnuEnum::LogLevel::Error);
        if (callBackInt) callBackInt(std::any(2));
        co_return;
    }
    platform::Routine pass =
        QorSqliteTool::goUploadTableData(QorApi::uploadDataUrl, std::move(tablename), std::move(callBackInt));
    co_await std::move(pass);
}

bool QorApi::hasNewDataUpload() { return QorSqliteTool::hasNewDataUpload(); }

void QorApi::getcheckoutvehicles(const std::string&, VeskCallBack::CallBackByOneObj callBack) {
    // Its merge would race a running synchronisation's: it waits for the run's next pause (or
    // its end), and a cancel of that run answers false.
    if (SyncRuns* runs = SyncRuns::instance()) {
        const auto unanswered = [callBack] {
            if (callBack) callBack(std::any(false));
        };
        runs->refresh([callBack = std::move(callBack)]() mutable { return checkoutVehicles(std::move(callBack)); },
                      unanswered);
        return;
    }
    startRoutine(checkoutVehicles(std::move(callBack)));
}

QorApi::ServerSwitch QorApi::switchServerForAccount(const std::string& account) {
    if (StringUtil::ToLower(account) != StringUtil::ToLower(AppConfig::serverSwitchAccount())) return ServerSwitch::NotSwitchAccount;
    if (QorSqliteTool::hasNewDataUpload()) {
        FileTool::FileLog("server switch refused: rows wait for upload", VarnuEnum::LogLevel::Info);
        showToast(std::string(ConstVar::ServerSwitchRefusedTips));
        return ServerSwitch::Refused;
    }
    CurrentWebServer = WEB_SERVER::SERVER_TestRemote;
    ResetWebServer();
    return ServerSwitch::Switched;
}

void QorApi::showToast(const std::string& msg) {
    if (UnDestoryWrapper* host = QorVar::unDestoryWrapper) host->alert(msg, true, 80);
}
