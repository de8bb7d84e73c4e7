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

namespace TableRefresh {

void DownloadOne(const std::string& tablename, std::function<void()> done) {
    // Runs `done` once, whichever way the download ends.
    auto finished = std::make_shared<std::function<void()>>(std::move(done));
    const auto loaded = [finished] {
        std::function<void()> once = std::move(*finished);
        *finished = nullptr;
        if (once) once();
    };
    AppGetData2 request;
    request.tablename = tablename;
    request.pickdate = QorSqliteTool::getLocalDownloadTablePickDate(tablename).value_or("");
    const std::string body = JsonModel::GetListString(std::vector<AppGetData2>{request});
    UnDestoryWrapper* host = QorVar::unDestoryWrapper;
    if (!host) {
        loaded();
        return;
    }
    host->startRoutine(HttpUtil::postDataSync(
        QorApi::downloadDataUrl2, body,
        [loaded](std::any reply) {
            const auto* textReply = std::any_cast<std::string>(&reply);
            const std::string answer = textReply ? *textReply : std::string();
            if (answer.empty() || StringUtil::Trimmed(answer) == "[]" || AppTool::IsWWWError(answer)) {
                loaded();
                return;
            }
            std::vector<AppGetData2> tables;
            try {
                tables = JsonModel::getListByString<AppGetData2>(answer);
            } catch (const std::exception&) {
                tables.clear();
            }
            UnDestoryWrapper* again = QorVar::unDestoryWrapper;
            if (tables.empty() || !again) {
                loaded();
                return;
            }
            again->startRoutine(QorSqliteTool::goDownloadData3(tables.front().tablename.value_or(""),
                                                               tables.front().tabledata.value_or(""),
                                                               [loaded](std::any) { loaded(); }, nullptr));
        },
        15));
}

}  // namespace TableRefresh
