/*
 * Notices when the merge of the inspection_object table drags on and lets the user choose between
 * wiping local storage and waiting. A Watch made by begin on the main thread travels with one
 * merge. The merging worker calls step, which adds up elapsed time and posts progress to the main
 * thread, and progress decides whether to show the question whose buttons lead to Reset or Wait.
 * In test mode, numbered toggles let shapeRows alter the rows and the estimate, and hold stalls
 * the last step until the chosen timeouts have fired.
 */
#include "sync/LongMerge.h"

#include <algorithm>
#include <boost/json.hpp>
#include <chrono>
#include <mutex>
#include <thread>

#include "data/AppConfig.h"
#include "data/DateTime.h"
#include "data/FileTool.h"
#include "data/StringUtil.h"
#include "data/QorSqliteTool.h"
#include "data/QorVar.h"
#include "host/SceneBase.h"
#include "host/UnDestoryWrapper.h"
#include "host/VeskViewApi.h"
#include "net/QorApi.h"
#include "platform/EngineLog.h"
#include "platform/MainThread.h"
#include "platform/WorkerPool.h"
#include "sync/ExclusiveRun.h"
#include "sync/QorSqliteTool+Sync.h"

namespace LongMerge {
namespace {

// The steady clock keeps changes of the wall clock out of the measured intervals.
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool onLoginScene() { return QorVar::currentSceneName && QorVar::currentSceneName() == "SceneLogin"; }

const char* flag(bool value) { return value ? "true" : "false"; }

std::mutex togglesLock;
std::shared_ptr<TestToggles> installedToggles;

// The pointer is copied under the lock and asked outside it, so toggles replaced meanwhile stay
// alive until isOn returns. With none installed, every number reads as off.
bool toggle(int number) {
    std::shared_ptr<TestToggles> toggles;
    {
        std::lock_guard lock(togglesLock);
        toggles = installedToggles;
    }
    return toggles && toggles->isOn(number);
}

// A hold ends with its flag, or when the synchronisation is cancelled or over: the cancel's
// clean-up waits for the lock this worker holds.
void waitFor(const char* name, const std::function<bool()>& done) {
    platform::consoleEcho(std::string("waiting ") + name + " start");
    while (!done() && !QorSqliteTool::_cancelSync && QorVar::isAsyncing)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    platform::consoleEcho(std::string("waiting ") + name + " end");
}

}  // namespace

void setTestToggles(std::shared_ptr<TestToggles> toggles) {
    std::lock_guard lock(togglesLock);
    installedToggles = std::move(toggles);
}

bool testMode(const Watch& watch) {
    // The check for an empty account keeps a missing sign-in from matching an empty configured
    // test account.
    return !watch.account.empty() && watch.account == StringUtil::ToLower(AppConfig::testAccount()) &&
           watch.loginScene && QorApi::CurrentWebServer == QorApi::WEB_SERVER::SERVER_TestRemote &&
           watch.isSyncAllSuccess > 0 && watch.table == "inspection_object" && !QorVar::_isResetingAsyncing;
}

// The text, row count and estimate must stay consistent, because the caller finds the last step
// from rows. Malformed JSON throws, and runWorkerMerge records that as a failed merge.
void shapeRows(const Watch& watch, std::string& rowsText, int& rows, int& estimate,
               const std::function<int(int rows)>& estimateOf) {
    (void)watch;
    boost::json::value parsed = boost::json::parse(rowsText);
    boost::json::array* list = parsed.if_array();
    if (!list || list->empty()) return;
    const bool on2 = toggle(2), on3 = toggle(3), on4 = toggle(4);
    // This is a copy because push_back may move the array's elements.
    const boost::json::value first = list->front();
    if (!on4) {
        list->resize(1);  // the estimate stays that of all the rows
    } else if (on2 && !on3) {
        while (estimateOf(static_cast<int>(list->size())) < 60) list->push_back(first);
        estimate = estimateOf(static_cast<int>(list->size()));
    } else if (on3 && !on2) {
        while (estimateOf(static_cast<int>(list->size())) < 5) list->push_back(first);
        while (list->size() > 1 && estimateOf(static_cast<int>(list->size())) > 5) list->pop_back();
        estimate = estimateOf(static_cast<int>(list->size()));
    }
    rows = static_cast<int>(list->size());
    if (on4) FileTool::FileLog(std::to_string(rows) + "----------------", VarnuEnum::LogLevel::Warn);
    rowsText = boost::json::serialize(parsed);
}

void hold(const Watch& watch) {
    (void)watch;
    if (toggle(5)) {
        // Cleared before the routine is posted, so its later true is not overwritten. Without
        // toggle 5 the flag is already true, since writeStep sets it before calling step, and the
        // first wait ends at once.
        QorSqliteTool::_timeOuted20Test = false;
        platform::consoleEcho("----wait20s:" + DateTime::now().format("yyyy-MM-dd HH:mm:ss"));
        platform::dispatchToMainThread([] {
            if (UnDestoryWrapper* host = QorVar::unDestoryWrapper) host->startRoutine(QorSqliteTool::WaitTimeOut20());
            else QorSqliteTool::_timeOuted20Test = true;
        });
    }
    waitFor("timeout 20", [] { return QorSqliteTool::_timeOuted20Test.load(); });
    if (toggle(3)) waitFor("isAsyncingInspectionObjTimeOut2", [] { return QorVar::isAsyncingInspectionObjTimeOut2.load(); });
    if (toggle(2)) waitFor("isAsyncingInspectionObjTimeOut1", [] { return QorVar::isAsyncingInspectionObjTimeOut1.load(); });
}

// Account, scene and success state are captured here, so testMode on the worker judges this
// snapshot.
std::shared_ptr<Watch> begin(const std::string& table) {
    VI_ASSERT_MAIN_THREAD();
    auto watch = std::make_shared<Watch>();
    watch->table = table;
    watch->account = StringUtil::ToLower(SceneBase::StoredAccount().value_or(""));
    watch->isSyncAllSuccess = SceneBase::StoredIsAsyncAllSuccess();
    watch->loginScene = onLoginScene();
    return watch;
}

void step(const std::shared_ptr<Watch>& watch, int j, int n, bool record, float tempTime) {
    if (!watch) return;
    const bool test = testMode(*watch);
    const bool last = j == n - 1;
    // Holding comes before the clock is read, so the time held counts towards seconds.
    if (test && last) hold(*watch);
    const bool on = QorVar::isAsyncingInspectionObj && !QorVar::_isResetingAsyncing;
    if (!on && !test) return;
    const double now = steadySeconds();
    if (on) {
        // The first step only starts the clock and adds nothing. Steps at 100, 103 and 108 add up
        // to 8 seconds, which unrecorded steps carry forward until a recorded one takes them and
        // restarts from zero.
        if (watch->insertdateStart == 0) watch->insertdateStart = now;
        watch->seconds += now - watch->insertdateStart;
        watch->insertdateStart = now;
        if (j > 0 && watch->seconds > 20) FileTool::FileLog("seconds > 20", VarnuEnum::LogLevel::Info);
    }
    if (!record) return;
    double tempSeconds = watch->seconds;
    watch->seconds = 0;
    if (test) {
        // With an estimate of 60 and nothing remaining, toggle 4 gives 20.1, just over the third
        // that progress compares with; without it, 0 can never pass.
        tempTime = toggle(4) ? std::max(tempTime, QorSqliteTool::_TaskingTimeout / 3.0f) + 0.1f : 0.0f;
        if (!toggle(5)) tempSeconds = 0;
    }
    // The worker alone updates seconds, so its value is passed as a copy; isShowReseting, ignore
    // and alertStr belong to the main thread.
    platform::dispatchToMainThread(
        [watch, tempTime, tempSeconds, last] { progress(watch, tempTime, tempSeconds, last); });
}

void progress(const std::shared_ptr<Watch>& watch, float tempTime, double tempSeconds, bool last) {
    VI_ASSERT_MAIN_THREAD();
    if (!watch || !onLoginScene() || watch->isShowReseting || watch->ignore) return;
    const bool timeOut1 = QorVar::isAsyncingInspectionObjTimeOut1, timeOut2 = QorVar::isAsyncingInspectionObjTimeOut2;
    const double third = QorSqliteTool::_TaskingTimeout / 3.0;
    // tempTime is the estimated time remaining. With an estimate of 60, 21 seconds left can raise
    // the question and 20 cannot, and even then both timeouts must have fired or more than 20
    // seconds have passed since the last recorded step.
    const bool ask = SceneBase::StoredIsAsyncAllSuccess() > 0 && tempTime > third &&
                     ((timeOut1 && timeOut2) || tempSeconds > 20);
    if (!ask) {
        // A non-empty alertStr limits this test report to one per watch.
        if (last && watch->alertStr.empty() && testMode(*watch)) {
            watch->alertStr = std::string("timeout1 ") + flag(timeOut1) + ", timeout2 " + flag(timeOut2) +
                              ", seconds > 20 " + flag(tempSeconds > 20) + ", tempTime " + std::to_string(tempTime) +
                              ", a third of the estimate " + std::to_string(third) + ", all data synchronised " +
                              flag(SceneBase::StoredIsAsyncAllSuccess() > 0) + ", No Need Reset";
            FileTool::FileLog(watch->alertStr, VarnuEnum::LogLevel::Warn);
        }
        return;
    }
    UnDestoryWrapper* host = QorVar::unDestoryWrapper;
    // Returning before isShowReseting is set leaves a later step free to ask.
    if (!host || !host->GameUiMain) return;
    FileTool::FileLog(std::string("long merge question: timeout1 ") + flag(timeOut1) + ", timeout2 " + flag(timeOut2) +
                          ", seconds > 20 " + flag(tempSeconds > 20) + ", tempTime " + std::to_string(tempTime) +
                          ", a third of the estimate " + std::to_string(third),
                      VarnuEnum::LogLevel::Warn);
    VeskViewApi::MessageBox(
        "Synchronization took unusually long.  It's recommended to reset storage.  Reset storage will wipe all data in "
        "the phone and re-download from the website.  Please tap on \"Reset\" to proceed with reset, or tap on "
        "\"Wait\" to wait for synchronization to finish.",
        [watch] { Reset(watch); }, host->GameUiMain, [watch] { Wait(watch); }, "Reset", "Wait", "", true, 0);
    watch->isShowReseting = true;
}

void Reset(const std::shared_ptr<Watch>& watch) {
    VI_ASSERT_MAIN_THREAD();
    if (watch) watch->isShowReseting = false;
    UnDestoryWrapper* host = QorVar::unDestoryWrapper;
    // beginMerge and the cancel's clean-up both clear this flag, so a late tap may get only the
    // notice.
    if (!QorVar::isAsyncingInspectionObj) {
        if (host) host->alert("Synchronization already completed for the object.", true, 80);
        return;
    }
    // The cancel's clean-up reaches the main thread first; the lock is then taken and let go
    // on a worker, so the frame loop never waits for a merge, and the reset starts back here.
    ExclusiveRun::cancelThen([] {
        // Raised only after the cancel, because cancelSync lowers this flag and an earlier value
        // would be lost.
        QorVar::_isResetingAsyncing = true;
        platform::workers().run([] {
            { std::lock_guard lock(QorSqliteTool::_lockAsync); }
            platform::dispatchToMainThread([] {
                if (UnDestoryWrapper* h = QorVar::unDestoryWrapper) h->resetLocalDataNoTips();
                else QorVar::_isResetingAsyncing = false;
            });
        });
    });
}

void Wait(const std::shared_ptr<Watch>& watch) {
    VI_ASSERT_MAIN_THREAD();
    if (!watch) return;
    watch->isShowReseting = false;
    // Silences the question for this watch only; the next merge gets a new one from begin.
    watch->ignore = true;
}

}  // namespace LongMerge
