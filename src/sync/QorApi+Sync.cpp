// The server-API component's synchronisation entry points and its place as the host's
// synchronisation engine.
#include <any>
#include <memory>
#include <string>
#include <utility>

#include "data/FileTool.h"
#include "data/QorVar.h"
#include "host/SyncStarter.h"
#include "host/UnDestoryWrapper.h"
#include "net/HttpUtil.h"
#include "net/QorApi.h"
#include "platform/Object.h"
#include "sync/ExclusiveRun.h"
#include "sync/SyncRuns.h"

namespace {

// The host's starts go to the QorApi that installed this, while it lives.
class QorApiSyncStarter final : public SyncStarter {
public:
    // Held weakly, so an installed starter doesn't keep the component alive; each start looks the
    // pointer up anew.
    explicit QorApiSyncStarter(QorApi* api) : api_(api) {}
    void OnSynchronizeFromBack(bool autoall, VeskCallBack::CallBackByOneObj callback) override {
        if (QorApi* api = api_.get()) {
            api->OnSynchronizeFromBack(autoall, std::move(callback));
        } else if (callback) {
            // With the component gone no run will ever report, so the caller gets the same "1"
            // that noHost gives instead of waiting for an answer.
            callback(std::any(std::string("1")));
        }
    }
    void OnUploadFromBack(VeskCallBack::CallBackByOneObj callback) override {
        if (QorApi* api = api_.get()) {
            api->OnUploadFromBack(std::move(callback));
        } else if (callback) {
            callback(std::any(std::string("1")));
        }
    }
    // This and the two members below don't go through api_, so they still work once the component
    // is gone.
    void cancel(VeskCallBack::CallBackFunction cleanedUp) override { ExclusiveRun::cancelThen(std::move(cleanedUp)); }
    bool hasNewDataUpload() override { return QorApi::hasNewDataUpload(); }
    void exclusive(std::function<void(VeskCallBack::CallBackFunction done)> work) override {
        ExclusiveRun::run(std::move(work));
    }
    // Compares identity, so that onDestroy removes just the starter that points at the component
    // being destroyed.
    bool serves(const QorApi* api) const { return api_.get() == api; }

private:
    platform::Weak<QorApi> api_;
};

// Without a host nothing can run: the caller hears of a failed run at once.
bool noHost(const VeskCallBack::CallBackByOneObj& callBack) {
    if (QorVar::unDestoryWrapper) return false;
    FileTool::FileLog("a synchronisation was asked for without the host", VarnuEnum::LogLevel::Error);
    if (callBack) callBack(std::any(std::string("1")));
    return true;
}

// Both arguments are taken by value because the coroutine outlives the call that started it. The
// wait for the next frame puts the request, and so its answer, after the caller has returned.
platform::Routine getList(std::string url, VeskCallBack::CallBackByOneObj callBack) {
    co_await platform::nextFrame();
    platform::Routine get = HttpUtil::getDataSync(std::move(url), std::move(callBack));
    co_await std::move(get);
}

}  // namespace

void QorApi::InstallAsSyncStarter() { setSyncStarter(std::make_shared<QorApiSyncStarter>(this)); }

void QorApi::awake() {
    // A starter already in place stays: with two components awake, the first keeps serving the
    // host.
    if (!syncStarter()) InstallAsSyncStarter();
}

void QorApi::onDestroy() {
    // The cast gives null for no starter or one of another type, and serves fails for another
    // component's, so neither of those is cleared here.
    if (const auto* mine = dynamic_cast<const QorApiSyncStarter*>(syncStarter()); mine && mine->serves(this))
        setSyncStarter(nullptr);
}

void QorApi::OnSynchronizeFromBack(bool autoall, VeskCallBack::CallBackByOneObj callBack) {
    // noHost only borrows callBack and has already answered it when it returns true; otherwise it
    // is still whole for the move below.
    if (noHost(callBack)) return;
    SyncRuns::instance()->full(autoall, std::move(callBack));
}

void QorApi::OnUploadFromBack(VeskCallBack::CallBackByOneObj callBack) {
    if (noHost(callBack)) return;
    SyncRuns::instance()->upload(std::move(callBack));
}

bool QorApi::exchangeUnderWay() {
    // Without the host the runs object isn't asked for at all, and the answer is false.
    SyncRuns* runs = QorVar::unDestoryWrapper ? SyncRuns::instance() : nullptr;
    return runs && runs->busy();
}

void QorApi::getUploadTables(VeskCallBack::CallBackByOneObj callBack) {
    // Without a host nothing starts and callBack is not called, unlike in the two starts above.
    if (UnDestoryWrapper* host = QorVar::unDestoryWrapper) host->startRoutine(getList(uploadTablesUrl, std::move(callBack)));
}

void QorApi::getDownloadTables(VeskCallBack::CallBackByOneObj callBack) {
    if (UnDestoryWrapper* host = QorVar::unDestoryWrapper)
        host->startRoutine(getList(downloadTablesUrl, std::move(callBack)));
}
