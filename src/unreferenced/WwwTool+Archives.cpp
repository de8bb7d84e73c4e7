// Resource archives fetched by address, for the earlier product's skins.
#include <memory>
#include <string>

#include "data/FileTool.h"
#include "net/WwwTool.h"
#include "platform/EngineLog.h"
#include "unreferenced/ResourceArchive.h"

namespace WwwTool {
namespace {

// Sends the GET and waits for it; the archive of a whole reply, or null. The request is gone
// when this returns.
platform::Routine fetchArchive(std::string url, std::shared_ptr<std::shared_ptr<ResourceArchive>> out) {
    // A routine returns no value, so the archive goes into the shared slot that the awaiting
    // caller also holds. The slot starts out null and stays so when the request fails; only a
    // reply that is no archive is logged here.
    auto request = Get(url);
    request->SendWebRequest();
    while (!request->isDone()) co_await platform::nextFrame();
    if (!Failed(*request)) {
        std::string why;
        *out = ResourceArchive::FromBytes(request->data(), &why);
        if (!*out) FileTool::FileLog("RequestAsset: " + why, VarnuEnum::LogLevel::Warn);
    }
}

// No archive becomes an empty any, not an any holding a null pointer, so receivers can tell by
// has_value().
std::any boxed(const std::shared_ptr<ResourceArchive>& archive) {
    return archive ? std::any(archive) : std::any();
}

void start(platform::Component* host, platform::Routine routine) {
    if (!host) {
        // Without a host the routine is dropped on return, and the log entry is the only sign of
        // it given here.
        platform::engineLog(platform::LogType::Error, "RequestAsset: no host to carry the request");
        return;
    }
    host->startRoutine(std::move(routine));
}

}  // namespace

// At most one of the two callbacks runs, and only after the fetch has ended. The parameters are
// taken by value because the routine outlives the call that made it.
platform::Routine RequestAsset(std::string url, VeskCallBack::CallBackByOneObj suceessCallBack,
                               VeskCallBack::CallBackByOneObj failedCallBack) {
    auto archive = std::make_shared<std::shared_ptr<ResourceArchive>>();
    co_await fetchArchive(std::move(url), archive);
    if (!*archive) {
        if (failedCallBack) failedCallBack(std::any());
    } else if (suceessCallBack) {
        suceessCallBack(boxed(*archive));
    }
}

platform::Routine RequestAsset(std::string url, std::any parms, VeskCallBack::CallBackByTwoObj suceessCallBack,
                               VeskCallBack::CallBackByTwoObj failedCallBack) {
    auto archive = std::make_shared<std::shared_ptr<ResourceArchive>>();
    co_await fetchArchive(std::move(url), archive);
    if (!*archive) {
        // The caller's parms come back unchanged on both paths. One handler can therefore serve as
        // both callbacks, as the skin loader does, and tell failure by the empty second argument.
        if (failedCallBack) failedCallBack(parms, std::any());
    } else if (suceessCallBack) {
        suceessCallBack(parms, boxed(*archive));
    }
}

void RequestAsset(platform::Component* host, const std::string& url, VeskCallBack::CallBackByOneObj suceessCallBack,
                  VeskCallBack::CallBackByOneObj failedCallBack) {
    FileTool::FileLog(url, VarnuEnum::LogLevel::Info);
    // The string as first argument picks the routine overload, which keeps its own copy of the
    // address.
    start(host, RequestAsset(url, std::move(suceessCallBack), std::move(failedCallBack)));
}

void RequestAsset(platform::Component* host, const std::string& url, std::any parms,
                  VeskCallBack::CallBackByTwoObj suceessCallBack, VeskCallBack::CallBackByTwoObj failedCallBack) {
    start(host, RequestAsset(url, std::move(parms), std::move(suceessCallBack), std::move(failedCallBack)));
}

}  // namespace WwwTool
