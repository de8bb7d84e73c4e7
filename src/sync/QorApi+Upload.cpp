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

namespace {


// A table's t_download_table rows as they are stored, to be put back exactly.
struct PickDateRows {
    std::string tablename;
    struct Row {
        std::optional<std::int64_t> id;
        std::optional<std::string> pickdate;
    };
    std::vector<Row> rows;
    bool read = false;
};

PickDateRows readPickDateRows(const std::string& tablename) {
    PickDateRows saved;
    saved.tablename = tablename;
    QorSqliteTool::SelectDatasFromSqliteDB(
        "select id, pickdate from t_download_table where tablename=@tablename order by id", "getcheckoutvehicles",
        [&saved](SqliteDataReader* reader) {
            if (!reader) return;
            while (reader->Read()) {
                PickDateRows::Row row;
                if (!reader->IsDBNull(0)) row.id = reader->GetInt64(0);
                if (!reader->IsDBNull(1)) row.pickdate = reader->GetString(1);
                saved.rows.push_back(row);
            }
            saved.read = true;
        },
        {{"@tablename", tablename}});
    return saved;
}

// Puts the rows back as they were read, in one transaction.
void restorePickDateRows(const PickDateRows& saved) {
    if (!saved.read) return;
    std::vector<std::string> statements{"delete from t_download_table where tablename=@tablename"};
    std::vector<SqliteParameters> parameters{{{"@tablename", saved.tablename}}};
    for (const PickDateRows::Row& row : saved.rows) {
        statements.emplace_back("insert into t_download_table (id, tablename, pickdate) values (@id, @tablename, @pickdate)");
        parameters.push_back({{"@id", row.id}, {"@tablename", saved.tablename}, {"@pickdate", row.pickdate}});
    }
    QorSqliteTool::updateDataToSqliteDB(statements, "getcheckoutvehicles", parameters);
}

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
    const std::string tablename = record.tablename.value_or("");
    // The per-table step stamps the pick date outside a synchronisation; this download is not
    // one, and the next synchronisation asks for the table from where it stood.
    const PickDateRows saved = readPickDateRows(tablename);
    auto merged = std::make_shared<bool>(false);
    const VeskCallBack::CallBackByOneObj mergeAnswered = [merged, saved](std::any) {
        restorePickDateRows(saved);
        *merged = true;
    };
    platform::Routine merge = QorSqliteTool::goDownloadData3(tablename, record.tabledata.value_or(""), mergeAnswered, {});
    record.tabledata.reset();
    co_await std::move(merge);
    if (!*merged) restorePickDateRows(saved);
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
    platform::Component* owner = QorVar::unDestoryWrapper;
    if (!owner) owner = this;
    owner->startRoutine(checkoutVehicles(std::move(callBack)));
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
