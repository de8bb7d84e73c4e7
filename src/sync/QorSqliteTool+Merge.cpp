// The merge of one downloaded table: on a worker while a synchronisation runs, else at once.
#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "data/FileTool.h"
#include "data/PropertyValue.h"
#include "data/QorVar.h"
#include "data/SqliteHelper.h"
#include "data/StringUtil.h"
#include "host/SceneBase.h"
#include "net/HttpUtil.h"
#include "net/QorApi.h"
#include "platform/EngineLog.h"
#include "platform/MainThread.h"
#include "platform/WorkerPool.h"
#include "sync/LongMerge.h"
#include "sync/QorSqliteTool+Sync.h"

namespace QorSqliteTool {
namespace {

using VarnuEnum::LogLevel;

int secondsAt(double count, double perSecond) { return static_cast<int>(std::ceil(count / perSecond)); }

double secondsSince(const DateTime& start) { return static_cast<double>(DateTime::now() - start) / 1000.0; }

std::string estimateText(const std::string& callMethod, int seconds) {
    return callMethod + " estimated time " + std::to_string(seconds) + "s";
}

// What a merge takes from the main thread when it starts.
struct MergeStart {
    DateTime dateStart;
    std::string account;  // the signed-in account, lower-cased
};

MergeStart startNow() {
    return MergeStart{DateTime::now(), StringUtil::ToLower(SceneBase::StoredAccount().value_or(""))};
}

void logFailure(const std::string& callMethod, const std::string& message) {
    FileTool::FileLog("qor updateDataToSqliteDB Str==>" + callMethod + "\r\n" + message, LogLevel::Error);
}

// The rows of a reply that could not be read are named by their keys, the first ones each on a
// line of its own; none of their values goes to the log.
constexpr size_t kSkippedRowsNamed = 20;

void logSkippedRows(const std::string& callMethod, const std::vector<RowMergeResult::SkippedRow>& skipped) {
    for (size_t i = 0; i < skipped.size() && i < kSkippedRowsNamed; ++i) {
        const RowMergeResult::SkippedRow& row = skipped[i];
        const std::string which = row.key ? "with " + row.keyName + " " + *row.key : "without a readable " + row.keyName;
        FileTool::FileLog(callMethod + ": the downloaded row " + which + " cannot be read (" + row.member +
                              ") and was left out",
                          LogLevel::Warn);
    }
    if (skipped.size() > kSkippedRowsNamed)
        FileTool::FileLog(callMethod + ": " + std::to_string(skipped.size() - kSkippedRowsNamed) +
                              " more downloaded rows cannot be read and were left out",
                          LogLevel::Warn);
}

void logOutcome(const std::string& callMethod, const MergeStart& start, const RowMergeResult& result) {
    if (!result.ok) logFailure(callMethod, result.error);
    logSkippedRows(callMethod, result.skipped);
    if (result.kept > 0)
        FileTool::FileLog(callMethod + ": " + std::to_string(result.kept) +
                              " downloaded rows were not applied, their local rows hold changes not yet uploaded",
                          LogLevel::Info);
    const DateTime end = DateTime::now();
    const int64_t elapsedMs = end - start.dateStart;
    FileTool::FileLog("<===>sync from " + start.dateStart.format("HH:mm:ss") + " to " + end.format("HH:mm:ss") +
                          " used " + std::to_string(elapsedMs / 60000 % 60) + "min and " +
                          std::to_string(elapsedMs / 1000 % 60) + "s update " + std::to_string(result.rows) +
                          " rows to table -------" + callMethod,
                      LogLevel::Info, true);
}

// Main thread: each attachment on its own; a failed one stays on the failed-download list
// until a later download of it succeeds.
void fetchAttachments(const std::vector<std::string>& names) {
    VI_ASSERT_MAIN_THREAD();
    for (const std::string& name : names)
        HttpUtil::downAttachmentDataAsync(
            QorApi::downloadAttachDataUrl + name, getAttachmentsPath(),
            [](std::string file) { QorVar::RefreshFailedAttachments(file, true, false); },
            [](std::string file) { QorVar::RefreshFailedAttachments(file, true, true); });
}

// The options every merge of a downloaded table shares: the t_user rule, and the attachments
// of merged report rows collected for fetching once the merge has committed.
RowMergeOptions tableOptions(const std::string& callMethod, const std::vector<std::string>& ignores,
                             const std::string& account, std::vector<std::string>& attachments) {
    RowMergeOptions options;
    options.ignores = ignores;
    if (callMethod == "t_user") {
        options.adjust = [account](JsonModel& row) {
            if (StringUtil::ToLower(PropertyValues::text(row.getProperty("faccount"))) != account)
                JsonModel::FixedPropertyFormDictinaory(row, {{"fpassword", std::string()}}, false);
        };
    } else if (callMethod == "inspection_report") {
        options.adjust = [&attachments](JsonModel& row) {
            std::string name = PropertyValues::text(row.getProperty("attatchment"));
            if (!name.empty()) attachments.push_back(std::move(name));
        };
    }
    return options;
}

bool mergeHere(merge_detail::JsonMerge merge, const std::string& text, const std::string& callMethod,
               const std::vector<std::string>& ignores) {
    const MergeStart start = startNow();
    try {
        std::vector<std::string> attachments;
        RowMergeOptions options = tableOptions(callMethod, ignores, start.account, attachments);
        // Outside a synchronisation these two tables hold exactly what the server sent, when it
        // sent any row.
        options.replaceTable = (callMethod == "vehicle_category" || callMethod == "vehicle_department") &&
                               RowMerge::countElements(text) > 0;
        RowMergeResult result;
        {
            HelperLease lease;
            result = merge(*lease, text, options);
        }
        if (result.ok && callMethod == "inspection_report") fetchAttachments(attachments);
        logOutcome(callMethod, start, result);
        return result.ok;
    } catch (const std::exception& e) {
        _isTasking = false;
        _isTaskingSuccess = false;
        logFailure(callMethod, e.what());
        return false;
    }
}

// One merge on a worker and what its progress steps share.
struct WorkerMerge {
    merge_detail::JsonMerge merge;
    std::string text;
    std::string callMethod;
    std::vector<std::string> ignores;
    MergeStart start;
    std::shared_ptr<MergeOutcome> outcome;

    int rows = 0;
    // The next row and statement whose step has work to do (see prepareStep and writeStep).
    int nextRead = 0;
    int nextWrite = 0;
    DateTime insertdateTest;
    // The time of the latest progress step; the long-merge watch measures from it.
    DateTime insertdateStart;
    int lastTime = 0;
    std::vector<std::string> attachments;
    std::shared_ptr<LongMerge::Watch> watch;
};

// Main thread: the watch of a long first download, then the estimate.
void startWatch(const std::string& callMethod, int estimate) {
    if (QorVar::currentSceneName && QorVar::currentSceneName() == "SceneLogin" && SceneBase::StoredIsAsyncAllSuccess() > 0 &&
        callMethod == "inspection_object" && !QorVar::_isResetingAsyncing) {
        QorVar::isAsyncingInspectionObj = true;
        if (platform::Component* owner = syncOwner()) owner->startRoutine(TimeOutCheck());
    }
    SetProgressHelpText(estimateText(callMethod, estimate));
}

void showLater(std::string text) {
    platform::dispatchToMainThread([text = std::move(text)] { SetProgressHelpText(text); });
}

void stepLog(const WorkerMerge& m, const std::string& what, int index) {
    FileTool::FileLog(m.callMethod + "--" + std::to_string(index) + "--" + what + "--" + std::to_string(m.rows) +
                          "--use seconds from start: " + std::to_string(secondsSince(m.insertdateTest)) + "s",
                      LogLevel::Info, true);
}

// The progress steps work once per batch of this many rows, not once per row.
constexpr int kProgressRows = 100;

// After each row is read. Rows are written as they are read, so the estimate shown is the
// write step's; this step keeps the flags the long-merge watch's test mode reads, once per
// batch of rows and at the last.
void prepareStep(WorkerMerge& m, int i) {
    if (i < m.nextRead && i != m.rows - 1) return;
    m.nextRead = i + kProgressRows;
    _timeOuted30Test = true;
    _timeOuted2Test = true;
    _timeOutedTempTest = true;
    if (i == 0 || i == m.rows - 1) stepLog(m, std::string("prepare ") + (i == 0 ? "start" : "end"), i);
    m.insertdateStart = DateTime::now();
}

// After each statement; its work is done at the first and the last row's statement, at the
// statements where the whole-second estimate changes, and once per batch of rows between them
// (for the long-merge watch, whose time adds up the same over fewer steps).
void writeStep(WorkerMerge& m, int j, std::string_view statement) {
    const int n = m.rows;
    if (j != 0 && j != n - 1 && j < m.nextWrite) return;
    {
        // Up to the statement before the estimate drops below its current whole second, it
        // stays what it is now.
        const int now = secondsAt(n - j - 1, _updateSpeed);
        const int change = now > 0 ? static_cast<int>(std::floor(n - 1 - (now - 1) * static_cast<double>(_updateSpeed)))
                                   : n - 1;
        m.nextWrite = std::min({j + kProgressRows, std::max(change, j + 1), std::max(n - 1, j + 1)});
    }
    if (j == 0 || j == n - 1)
        stepLog(m, std::string("row data ") + (statement.substr(0, 6) == "update" ? "update" : "insert"), j);
    _timeOuted20Test = true;
    // The long-merge watch keeps its time and asks its question here.
    const int remaining = secondsAt(n - j - 1, _updateSpeed);
    if (!QorVar::isAsyncing) return;
    const bool record = !((remaining < 0 || remaining == m.lastTime) && j != n - 1);
    LongMerge::step(m.watch, j, n, record, static_cast<float>(remaining));
    if (!record) return;
    m.lastTime = remaining;
    if (remaining > 0) showLater(estimateText(m.callMethod, remaining));
}

void runWorkerMerge(WorkerMerge& m) {
    std::lock_guard lock(_lockAsync);
    bool ok = false;
    RowMergeResult result;
    try {
        m.rows = static_cast<int>(RowMerge::countElements(m.text));
        // The rows are read as they are written; the reading estimate is shown once, up front.
        const int parsing = secondsAt(m.rows, _parseingSpeed);
        if (QorVar::isAsyncing && parsing > 0)
            showLater(m.callMethod + " parsing estimated time " + std::to_string(parsing) + "s");
        platform::consoleEcho(m.callMethod + "-----parsing end--- -" + std::to_string(m.rows) + "-----useTime-- - -" +
                              std::to_string(secondsSince(m.start.dateStart)));
        _TaskingTimeout = secondsAt(m.rows, _updateSpeed) + secondsAt(m.rows, _preparingSqlSpeed);
        // The long-merge watch's test mode may change the rows and the estimate here.
        if (m.watch && LongMerge::testMode(*m.watch)) {
            int rows = m.rows;
            int shaped = _TaskingTimeout;
            LongMerge::shapeRows(*m.watch, m.text, rows, shaped, [](int r) {
                return secondsAt(r, _updateSpeed) + secondsAt(r, _preparingSqlSpeed);
            });
            m.rows = rows;
            _TaskingTimeout = shaped;
            platform::consoleEcho(std::string("inspection_object---------") +
                                  (QorVar::_isResetingAsyncing ? "true" : "false"));
        }
        const int estimate = _TaskingTimeout;
        if (QorVar::isAsyncing && estimate > 0)
            platform::dispatchToMainThread([callMethod = m.callMethod, estimate] { startWatch(callMethod, estimate); });

        m.insertdateTest = DateTime::now();
        m.insertdateStart = m.insertdateTest;
        m.lastTime = estimate;
        RowMergeOptions options = tableOptions(m.callMethod, m.ignores, m.start.account, m.attachments);
        options.rowRead = [&m](int i) { prepareStep(m, i); };
        options.statementRun = [&m](int j, std::string_view text) { writeStep(m, j, text); };
        // A connection of its own: a write of the main thread meanwhile waits for this
        // transaction's commit instead of running inside it.
        auto helper = GetNewHelper();
        result = m.merge(*helper, m.text, options);
        helper->CloseConnection();
        std::string().swap(m.text);
        ok = result.ok;
        platform::consoleEcho(m.callMethod + "-----end--- -" + std::to_string(result.rows));
        if (ok && m.callMethod == "inspection_report" && !m.attachments.empty())
            platform::dispatchToMainThread([names = std::move(m.attachments)] { fetchAttachments(names); });
    } catch (const std::exception& e) {
        ok = false;
        result.ok = false;
        result.error = e.what();
    }
    _isTaskingSuccess = ok;
    _isTasking = false;
    m.outcome->ok = ok;
    m.outcome->done = true;
    try {
        logOutcome(m.callMethod, m.start, result);
    } catch (...) {
    }
}

}  // namespace

namespace merge_detail {

std::shared_ptr<const MergeOutcome> beginMerge(JsonMerge merge, std::string text, std::string callMethod,
                                               std::vector<std::string> ignores) {
    VI_ASSERT_MAIN_THREAD();
    if (!QorVar::isAsyncing) {
        auto outcome = std::make_shared<MergeOutcome>(false);
        outcome->ok = mergeHere(merge, text, callMethod, ignores);
        outcome->done = true;
        return outcome;
    }
    auto job = std::make_shared<WorkerMerge>();
    job->merge = merge;
    job->text = std::move(text);
    job->callMethod = std::move(callMethod);
    job->ignores = std::move(ignores);
    job->start = startNow();
    job->outcome = std::make_shared<MergeOutcome>(true);
    job->watch = LongMerge::begin(job->callMethod);

    _isTasking = true;
    _isTaskingSuccess = false;
    _TaskingStart = job->start.dateStart;
    QorVar::isAsyncingInspectionObj = false;
    QorVar::isAsyncingInspectionObjTimeOut1 = false;
    QorVar::isAsyncingInspectionObjTimeOut2 = false;
    _updateSpeed = job->callMethod == "inspection_object" ? 400 : 800;
    _preparingSqlSpeed = 4000;
    try {
        platform::workers().run([job] { runWorkerMerge(*job); });
    } catch (const std::exception& e) {
        _isTasking = false;
        logFailure(job->callMethod, e.what());
        job->outcome->done = true;
    }
    return job->outcome;
}

bool mergeNow(JsonMerge merge, const std::string& text, const std::string& callMethod,
              const std::vector<std::string>& ignores) {
    VI_ASSERT_MAIN_THREAD();
    return mergeHere(merge, text, callMethod, ignores);
}

bool mergeRows(bool empty, const std::string& callMethod, const std::vector<std::string>& ignores,
               const VeskCallBack::CallBackByOneObj& preRefreshProgress,
               const VeskCallBack::CallBackByTwoObj& refreshProgress, const RowsMerge& merge) {
    if (empty) return true;
    RowMergeOptions options;
    options.ignores = ignores;
    if (preRefreshProgress) options.rowRead = [&preRefreshProgress](int i) { preRefreshProgress(std::any(i)); };
    if (refreshProgress)
        options.statementRun = [&refreshProgress](int j, std::string_view text) {
            refreshProgress(std::any(j), std::any(std::string(text)));
        };
    try {
        HelperLease lease;
        const RowMergeResult result = merge(*lease, options);
        if (!result.ok) FileTool::FileLog("qor updateDataToSqliteDB==>" + callMethod + "\r\n" + result.error, LogLevel::Error);
        return result.ok;
    } catch (const std::exception& e) {
        FileTool::FileLog("qor updateDataToSqliteDB==>" + callMethod + "\r\n" + e.what(), LogLevel::Error);
        return false;
    }
}

}  // namespace merge_detail
}  // namespace QorSqliteTool
