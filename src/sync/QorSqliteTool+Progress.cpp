// The synchronisation's progress bar, its cancel and the merge watchdog.
#include "sync/QorSqliteTool+Sync.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <string>

#include "data/FileTool.h"
#include "data/QorVar.h"
#include "data/SqliteHelper.h"
#include "host/UnDestoryWrapper.h"
#include "platform/MainThread.h"
#include "platform/Object.h"
#include "platform/WorkerPool.h"
#include "sync/SyncRuns.h"
#include "widgets/ProcessBar.h"

namespace QorSqliteTool {
namespace {

// Owns the synchronisation's routines, so that a cancel can stop them without touching the
// host's other work.
class SyncOwner : public platform::Component {};

platform::Weak<SyncOwner> syncOwner_;

void logCancelError(const std::string& message) {
    FileTool::FileLog(std::string("ResetProgressCancel==>") + "_cancelFuction" + "\r\n" + message,
                      VarnuEnum::LogLevel::Error);
}

// Runs on the main thread once the worker has let go of the connection.
void cancelEnded() {
    _cancelSync = false;
    UnDestoryWrapper::HideLoading(true);
    InvisbleProgress();
    // What waited for the clean-up (an exchange of another kind, a start made meanwhile) goes now.
    SyncRuns::cancelEnded();
}

// Runs on a worker: the merge workers hold _lockAsync around their database work, so taking
// it here means the connection is never closed under a running merge step.
void cancelCleanUp() {
    std::lock_guard lock(_lockAsync);
    try {
        // Only the shared connection: opening a fresh one merely to close it would do nothing.
        std::shared_ptr<SqliteHelper> shared;
        {
            std::lock_guard guard(_sqliteHelperLock);
            shared = _sqliteHelper;
        }
        if (shared) shared->CloseConnection();
    } catch (const std::exception& e) {
        logCancelError(e.what());
    }
    QorVar::isAsyncing = false;
    QorVar::isAsyncingInspectionObj = false;
    QorVar::isAsyncingInspectionObjTimeOut1 = false;
    QorVar::isAsyncingInspectionObjTimeOut2 = false;
    platform::dispatchToMainThread(cancelEnded);
}

void cancelSync() {
    VI_ASSERT_MAIN_THREAD();
    if (_cancelSync) return;
    _cancelSync = true;
    _timeOuted30Test = true;
    _timeOuted2Test = true;
    _timeOuted20Test = true;
    _timeOutedTempTest = true;
    bool handedOver = false;
    try {
        if (ProcessBar* b = progressBar()) b->SetHelpText("canceling synchronization");
        if (QorVar::isAsyncing && !QorVar::_isResetingAsyncing && QorVar::unDestoryWrapper)
            QorVar::unDestoryWrapper->alert("Incomplete synchronization may result in data error.", true, 80);
        FileTool::FileLog("cancel_all-----------------", VarnuEnum::LogLevel::Info);
        // The running and waiting runs end here without a result; the routines stop next.
        SyncRuns::cancelling();
        if (SyncOwner* owner = syncOwner_.get()) owner->stopAllRoutines();
        QorVar::_isResetingAsyncing = false;
        platform::workers().run(cancelCleanUp);
        handedOver = true;
    } catch (const std::exception& e) {
        logCancelError(e.what());
    }
    // Without the clean-up nothing would end this cancel, and every later one would be ignored.
    if (!handedOver) {
        QorVar::_isResetingAsyncing = false;
        _cancelSync = false;
        SyncRuns::cancelEnded();
    }
}

}  // namespace

ProcessBar* progressBar() {
    UnDestoryWrapper* host = QorVar::unDestoryWrapper;
    if (!host || !host->processBar) return nullptr;
    return host->processBar->getComponent<ProcessBar>();
}

void SetProgressHelpText(const std::string& text) {
    VI_ASSERT_MAIN_THREAD();
    if (ProcessBar* b = progressBar()) b->SetHelpText(text);
}

platform::Component* syncOwner() {
    VI_ASSERT_MAIN_THREAD();
    if (SyncOwner* owner = syncOwner_.get()) return owner;
    UnDestoryWrapper* host = QorVar::unDestoryWrapper;
    if (!host) return nullptr;
    SyncOwner& owner = host->node().addComponent<SyncOwner>();
    syncOwner_ = &owner;
    return &owner;
}

void AutoUpdateProgress() {
    VI_ASSERT_MAIN_THREAD();
    ProcessBar* b = progressBar();
    if (!b) return;
    b->show(true);
    b->showTotal = false;
    b->Description("Requesting network data...");
    b->AutoIncrement(true);
    b->SetHelpText("");
}

void AutoInVisbleProgress() {
    VI_ASSERT_MAIN_THREAD();
    if (ProcessBar* b = progressBar()) b->AutoIncrement(false);
}

void InvisbleProgress() {
    VI_ASSERT_MAIN_THREAD();
    ProcessBar* b = progressBar();
    if (!b) return;
    b->AutoIncrement(false);
    b->AutoPoint(false);
    b->showTotal = false;
    b->usePercent = false;
    b->SetHelpText("");
    b->show(false);
}

void alertTip() {
    VI_ASSERT_MAIN_THREAD();
    UnDestoryWrapper* host = QorVar::unDestoryWrapper;
    if (!host) return;
    if (platform::ui::Text* label = host->Synctext.get()) {
        label->setText(kSyncFailedNotice);
        return;
    }
    host->alert(kSyncFailedNotice, true, 80);
}

const VeskCallBack::CallBackFunction& CancelFunction() {
    static const VeskCallBack::CallBackFunction cancel = cancelSync;
    return cancel;
}

void ResetProgressCancel() {
    VI_ASSERT_MAIN_THREAD();
    if (ProcessBar* b = progressBar()) b->_cancelFuction = CancelFunction();
}

platform::Routine TimeOutCheck() {
    const int estimate = _TaskingTimeout;
    const int bound1 = estimate + 30;
    const int bound2 = 2 * estimate;
    const int lower = std::min(bound1, bound2);
    const int upper = std::max(bound1, bound2);
    const auto watched = [] { return QorVar::isAsyncing && QorVar::isAsyncingInspectionObj; };

    co_await platform::seconds(lower);
    if (watched()) {
        if (bound1 <= bound2) QorVar::isAsyncingInspectionObjTimeOut1 = true;
        if (bound2 <= bound1) QorVar::isAsyncingInspectionObjTimeOut2 = true;
        FileTool::FileLog("InspectionObjTimeOutMin", VarnuEnum::LogLevel::Info);
    }
    if (upper - lower > 0) {
        co_await platform::seconds(upper - lower);
        if (watched()) {
            if (bound1 > bound2)
                QorVar::isAsyncingInspectionObjTimeOut1 = true;
            else
                QorVar::isAsyncingInspectionObjTimeOut2 = true;
            FileTool::FileLog("InspectionObjTimeOutMax", VarnuEnum::LogLevel::Info);
        }
    }
}

platform::Routine WaitTimeOut20() {
    co_await platform::seconds(20);
    _timeOuted20Test = true;
    FileTool::DebugLog("WaitTimeOut20", VarnuEnum::LogLevel::Debug);
}

}  // namespace QorSqliteTool
