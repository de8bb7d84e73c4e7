// One exchange with the server at a time: the queue of full runs, upload-only runs and the
// other exchanges, with the start and completion steps of the two runs.
#include "sync/SyncRuns.h"

#include <any>
#include <exception>
#include <utility>

#include "data/AppConfig.h"
#include "data/AppTool.h"
#include "data/ConstVar.h"
#include "data/FileTool.h"
#include "data/QorSqliteTool.h"
#include "data/QorVar.h"
#include "data/SqliteHelper.h"
#include "data/StringUtil.h"
#include "host/SceneBase.h"
#include "host/UnDestoryWrapper.h"
#include "net/QorApi.h"
#include "platform/MainThread.h"
#include "sync/QorSqliteTool+Sync.h"
#include "sync/QorSqliteTool+Upload.h"

namespace {

using VarnuEnum::LogLevel;

platform::Weak<SyncRuns> instance_;

std::string resultText(const std::any& result) {
    if (const auto* text = std::any_cast<std::string>(&result)) return *text;
    return {};
}

void closeSharedConnection() {
    try {
        QorSqliteTool::GetHelper()->CloseConnection();
    } catch (const std::exception& e) {
        FileTool::FileLog(std::string("closing the synchronisation's connection: ") + e.what(), LogLevel::Error);
    }
}

void beginRun(bool full) {
    QorVar::isAsyncing = true;
    if (full) AppTool::SetInt(std::string(ConstVar::KeyGlobalStartingSync), 1);
}

void completeFullRun(const std::string& result) {
    closeSharedConnection();
    QorVar::isAsyncing = false;
    QorVar::isAsyncingInspectionObj = false;
    QorVar::isAsyncingInspectionObjTimeOut1 = false;
    QorVar::isAsyncingInspectionObjTimeOut2 = false;
    QorVar::_isResetingAsyncing = false;
    QorSqliteTool::_timeOuted30Test = true;
    QorSqliteTool::_timeOuted20Test = true;
    QorSqliteTool::_timeOuted2Test = true;
    if (result == "0") AppTool::SetInt(std::string(ConstVar::KeyIsAsyncAllSuccess), 1);
    AppTool::SetInt(std::string(ConstVar::KeyGlobalStartingSync), result == "0" || result == "5" ? 0 : 1);
    // The test account on the test server fetches its inspection items whole on every run.
    if (StringUtil::ToLower(SceneBase::StoredAccount().value_or("")) == StringUtil::ToLower(AppConfig::testAccount()) &&
        QorApi::CurrentWebServer == QorApi::WEB_SERVER::SERVER_TestRemote)
        QorSqliteTool::UdpateLocalDownloadTableInfoToNull("inspection_object");
}

void completeUploadRun() {
    closeSharedConnection();
    QorVar::isAsyncing = false;
    QorSqliteTool::_timeOuted30Test = true;
    QorSqliteTool::_timeOuted20Test = true;
    QorSqliteTool::_timeOuted2Test = true;
    QorSqliteTool::_timeOutedTempTest = true;
}

}  // namespace

struct SyncRuns::Job {
    enum class Kind { Full, Upload, Other };
    Kind kind = Kind::Other;
    bool autoall = false;
    // The routine has begun its work; until then a full run can still be made to download.
    bool started = false;
    // The run has begun its upload step: rows left waiting after this go with a later run.
    bool uploadBegun = false;
    // A refresh, which may run at a pause of the running run; beside: it does.
    bool refresh = false;
    bool beside = false;
    // For a refresh stopped before it answered (a cancel of the run it ran beside).
    std::function<void()> unanswered;
    // Its result was given (or dropped by a cancel): nobody joins it any more.
    bool finished = false;
    std::shared_ptr<QorSqliteTool::FullRunDecisions> decisions = std::make_shared<QorSqliteTool::FullRunDecisions>();
    std::vector<VeskCallBack::CallBackByOneObj> callers;
    std::function<platform::Routine()> exchange;

    // Whether a full start asking for autoall gets what it needs from this run.
    bool covers(bool wantsDownload) const {
        if (!wantsDownload || autoall || !started) return true;
        return decisions->taken && decisions->download;
    }
};

// Lets the queue go on when a job's routine ends without giving its result: stopped with its
// owner, or failed.
struct SyncRuns::JobEnd {
    platform::Weak<SyncRuns> queue;
    std::shared_ptr<Job> job;
    ~JobEnd() {
        if (job->finished) return;
        FileTool::FileLog("a synchronisation exchange ended without a result", LogLevel::Error);
        if (SyncRuns* q = queue.get()) q->abandoned(job);
    }
};

SyncRuns* SyncRuns::instance() {
    VI_ASSERT_MAIN_THREAD();
    if (SyncRuns* queue = instance_.get()) return queue;
    UnDestoryWrapper* host = QorVar::unDestoryWrapper;
    if (!host) return nullptr;
    SyncRuns& queue = host->node().addComponent<SyncRuns>();
    instance_ = &queue;
    return &queue;
}

void SyncRuns::full(bool autoall, VeskCallBack::CallBackByOneObj callBack) {
    VI_ASSERT_MAIN_THREAD();
    if (current_ && current_->kind == Job::Kind::Full && !current_->finished && !current_->uploadBegun &&
        current_->covers(autoall)) {
        if (!current_->started) current_->autoall = current_->autoall || autoall;
        current_->callers.push_back(std::move(callBack));
        return;
    }
    for (const auto& job : waiting_) {
        if (job->kind != Job::Kind::Full) continue;
        job->autoall = job->autoall || autoall;
        job->callers.push_back(std::move(callBack));
        return;
    }
    auto job = std::make_shared<Job>();
    job->kind = Job::Kind::Full;
    job->autoall = autoall;
    job->callers.push_back(std::move(callBack));
    add(std::move(job));
}

void SyncRuns::upload(VeskCallBack::CallBackByOneObj callBack) {
    VI_ASSERT_MAIN_THREAD();
    if (current_ && current_->kind == Job::Kind::Upload && !current_->finished && !current_->uploadBegun) {
        current_->callers.push_back(std::move(callBack));
        return;
    }
    for (const auto& job : waiting_) {
        if (job->kind != Job::Kind::Upload) continue;
        job->callers.push_back(std::move(callBack));
        return;
    }
    auto job = std::make_shared<Job>();
    job->kind = Job::Kind::Upload;
    job->callers.push_back(std::move(callBack));
    add(std::move(job));
}

void SyncRuns::exchange(std::function<platform::Routine()> begin) {
    VI_ASSERT_MAIN_THREAD();
    auto job = std::make_shared<Job>();
    job->exchange = std::move(begin);
    add(std::move(job));
}

void SyncRuns::refresh(std::function<platform::Routine()> begin, std::function<void()> unanswered) {
    VI_ASSERT_MAIN_THREAD();
    auto job = std::make_shared<Job>();
    job->exchange = std::move(begin);
    job->refresh = true;
    job->unanswered = std::move(unanswered);
    add(std::move(job));
}

void SyncRuns::add(std::shared_ptr<Job> job) {
    waiting_.push_back(std::move(job));
    pump();
}

std::shared_ptr<SyncRuns::Job> SyncRuns::takeRefresh() {
    for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
        if (!(*it)->refresh) continue;
        std::shared_ptr<Job> job = std::move(*it);
        waiting_.erase(it);
        return job;
    }
    return nullptr;
}

void SyncRuns::pump() {
    // Nothing starts while a cancel is letting go of the shared connection.
    if (QorSqliteTool::_cancelSync) return;
    if (!current_) {
        if (waiting_.empty()) return;
        current_ = std::move(waiting_.front());
        waiting_.pop_front();
        begin(current_, delivering_);
        return;
    }
    // A run at a pause lets one refresh at a time in.
    if (!paused_ || refresh_ || current_->kind == Job::Kind::Other) return;
    refresh_ = takeRefresh();
    if (!refresh_) return;
    refresh_->beside = true;
    begin(refresh_, delivering_);
}

void SyncRuns::uploadBegins() {
    SyncRuns* queue = instance_.get();
    if (queue && queue->current_ && queue->current_->kind != Job::Kind::Other) queue->current_->uploadBegun = true;
}

platform::Routine SyncRuns::pause() {
    platform::Routine nothing;
    platform::Routine paused = pauseAround(std::move(nothing));
    co_await std::move(paused);
}

platform::Routine SyncRuns::pauseAround(platform::Routine work) {
    SyncRuns* queue = instance_.get();
    // Pauses are the runs' own: work of a test played without the queue just runs.
    const bool pausing = queue && queue->current_ && queue->current_->kind != Job::Kind::Other;
    if (pausing) {
        queue->paused_ = true;
        queue->pump();
    }
    co_await std::move(work);
    if (!pausing) co_return;
    // Work without a wait of its own still lets every waiting refresh through, one after another.
    platform::Weak<SyncRuns> weak(queue);
    const auto refreshEnded = [weak] {
        SyncRuns* q = weak.get();
        return !q || !q->refresh_;
    };
    while (SyncRuns* q = weak.get()) {
        if (!q->refresh_) break;
        co_await platform::until(refreshEnded);
    }
    if (SyncRuns* q = weak.get()) q->paused_ = false;
}

platform::Routine SyncRuns::run(platform::Weak<SyncRuns> queue, std::shared_ptr<Job> job, bool defer) {
    JobEnd end{queue, job};
    if (defer) co_await platform::nextFrame();
    job->started = true;
    if (job->kind == Job::Kind::Other) {
        platform::Routine exchange = job->exchange();
        co_await std::move(exchange);
        if (SyncRuns* q = queue.get()) q->deliver(job, {});
        co_return;
    }
    const bool full = job->kind == Job::Kind::Full;
    beginRun(full);
    const VeskCallBack::CallBackByOneObj completion = [queue, job, full](std::any result) {
        const std::string text = resultText(result);
        if (full) completeFullRun(text);
        else completeUploadRun();
        if (SyncRuns* q = queue.get()) q->deliver(job, text);
    };
    platform::Routine routine = full ? QorSqliteTool::OnSynchronizeFromBack(job->autoall, completion, job->decisions)
                                     : QorSqliteTool::UploadLocalData(completion);
    co_await std::move(routine);
}

void SyncRuns::begin(std::shared_ptr<Job> job, bool defer) {
    // A refresh beside a run is the run's, so a cancel stops it with the run.
    platform::Component* owner = job->kind == Job::Kind::Other && !job->beside
                                     ? static_cast<platform::Component*>(QorVar::unDestoryWrapper)
                                     : QorSqliteTool::syncOwner();
    platform::RoutineHandle handle;
    if (owner) handle = owner->startRoutine(run(this, job, defer));
    // A routine that could not start never runs its end: let the next one go.
    if (!owner || handle.refused()) {
        FileTool::FileLog("a synchronisation exchange could not start", LogLevel::Error);
        abandoned(job);
    }
}

void SyncRuns::deliver(const std::shared_ptr<Job>& job, const std::string& result) {
    if (job->finished) return;
    job->finished = true;
    if (current_ == job) {
        current_.reset();
        paused_ = false;
    }
    if (refresh_ == job) refresh_.reset();
    std::vector<VeskCallBack::CallBackByOneObj> callers = std::move(job->callers);
    const bool outer = !delivering_;
    delivering_ = true;
    pump();
    if (job->kind != Job::Kind::Other)
        for (const auto& callBack : callers)
            if (callBack) callBack(std::any(result));
    if (outer) delivering_ = false;
}

void SyncRuns::abandoned(const std::shared_ptr<Job>& job) {
    job->finished = true;
    job->callers.clear();
    if (job->beside && job->unanswered) platform::dispatchToMainThread(std::move(job->unanswered));
    if (refresh_ == job) {
        refresh_.reset();
    } else if (current_ == job) {
        current_.reset();
        paused_ = false;
    } else {
        return;
    }
    // Called as a routine's frame goes away: the next exchange starts from the main-thread
    // queue, not from inside that destruction.
    platform::Weak<SyncRuns> queue(this);
    platform::dispatchToMainThread([queue] {
        if (SyncRuns* q = queue.get()) q->pump();
    });
}

void SyncRuns::cancelling() {
    SyncRuns* queue = instance_.get();
    if (!queue) return;
    const auto drop = [](const std::shared_ptr<Job>& job) {
        job->finished = true;
        job->callers.clear();
    };
    std::deque<std::shared_ptr<Job>> kept;
    for (auto& job : queue->waiting_) {
        if (job->kind == Job::Kind::Other) kept.push_back(std::move(job));
        else drop(job);
    }
    queue->waiting_ = std::move(kept);
    if (queue->current_ && queue->current_->kind != Job::Kind::Other) {
        drop(queue->current_);
        queue->current_.reset();
        queue->paused_ = false;
    }
}

void SyncRuns::cancelEnded() {
    if (SyncRuns* queue = instance_.get()) queue->pump();
}
