/*
 * Runs GET, POST and image requests as routines that end in a success or a failure callback. The
 * overloads taking a host build the routine of the same name and pass it to start, which gives it
 * to the host. The routine sends its request, yields a frame at a time until isDone, then consults
 * Failed. Callbacks receive the outcome inside std::any, so a receiver must cast to the exact type
 * put in. If the host stops the routine before the request is done, neither callback runs.
 */
#include "net/WwwTool.h"

#include "data/FileTool.h"
#include "platform/EngineLog.h"

namespace WwwTool {
namespace {

// Whole seconds, before WebRequest's time-out scale applies: with a scale of 0.001 a request gets
// 60 ms.
constexpr int kTimeout = 60;

void start(platform::Component* host, platform::Routine routine, const char* what) {
    if (!host) {
        // The overloads taking a host return nothing, so a missing host shows only in the engine
        // log.
        platform::engineLog(platform::LogType::Error, std::string(what) + ": no host to carry the request");
        return;
    }
    // A host that cannot run routines refuses on the engine log itself.
    host->startRoutine(std::move(routine));
}

}  // namespace

// InProgress counts as failed too, so the answer means something only after isDone.
bool Failed(const WebRequest& request) {
    return request.result() != WebRequest::Result::Success;
}

std::shared_ptr<WebRequest> Get(const std::string& url) {
    auto request = WebRequest::Get(url);
    request->timeout = kTimeout;
    request->certificateHandler = std::make_shared<AcceptAllCertificatesSignedWithASpecificKeyPublicKey>();
    return request;
}

std::shared_ptr<WebRequest> PostUrl(const std::string& url, const WWWForm& wwwForm) {
    auto request = WebRequest::PostForm(url, wwwForm);
    request->timeout = kTimeout;
    request->certificateHandler = std::make_shared<AcceptAllCertificatesSignedWithASpecificKeyPublicKey>();
    return request;
}

// The parameters are taken by value because the coroutine keeps them across its suspensions;
// references could dangle once the caller has returned.
platform::Routine RequestUrl(std::string url, VeskCallBack::CallBackByOneObj suceessCallBack,
                             VeskCallBack::CallBackByOneObj failedCallBack) {
    auto request = Get(url);
    // This may end the request on the spot, for instance without a network; the loop is then
    // skipped and the callback runs without waiting a frame.
    request->SendWebRequest();
    while (!request->isDone()) co_await platform::nextFrame();
    if (Failed(*request)) {
        if (failedCallBack) failedCallBack(std::any(request));
    } else if (suceessCallBack) {
        // The any holds a std::shared_ptr<WebRequest>, so the reply stays alive as long as the
        // receiver keeps a copy.
        suceessCallBack(std::any(request));
    }
}

// parms is not looked at here: it waits in the routine and comes back as the first callback
// argument, so a shared handler can tell its requests apart.
platform::Routine RequestUrl(std::string url, std::any parms, VeskCallBack::CallBackByTwoObj suceessCallBack,
                             VeskCallBack::CallBackByTwoObj failedCallBack) {
    auto request = Get(url);
    request->timeout = kTimeout;
    request->SendWebRequest();
    while (!request->isDone()) co_await platform::nextFrame();
    if (Failed(*request)) {
        if (failedCallBack) failedCallBack(parms, std::any(request));
    } else if (suceessCallBack) {
        suceessCallBack(parms, std::any(request));
    }
}

platform::Routine PostUrl(std::string url, WWWForm wwwForm, VeskCallBack::CallBackByOneObj suceessCallBack,
                          VeskCallBack::CallBackByOneObj failedCallBack) {
    auto request = PostUrl(url, wwwForm);
    request->timeout = kTimeout;
    request->SendWebRequest();
    while (!request->isDone()) co_await platform::nextFrame();
    if (Failed(*request)) {
        if (failedCallBack) failedCallBack(std::any(request));
    } else if (suceessCallBack) {
        suceessCallBack(std::any(request));
    }
}

platform::Routine PostUrl(std::string url, WWWForm wwwForm, std::any parms,
                          VeskCallBack::CallBackByTwoObj suceessCallBack, VeskCallBack::CallBackByTwoObj failedCallBack) {
    auto request = PostUrl(url, wwwForm);
    request->timeout = kTimeout;
    request->SendWebRequest();
    while (!request->isDone()) co_await platform::nextFrame();
    if (Failed(*request)) {
        if (failedCallBack) failedCallBack(parms, std::any(request));
    } else if (suceessCallBack) {
        suceessCallBack(parms, std::any(request));
    }
}

platform::Routine RequestTexture(std::string url, VeskCallBack::CallBackByOneObj suceessCallBack,
                                 VeskCallBack::CallBackByOneObj failedCallBack) {
    auto request = WebRequest::Get(url);
    // With this set, a reply that arrives whole but does not decode as an image ends in
    // DataProcessingError and so reaches failedCallBack.
    request->downloadTexture = true;
    request->timeout = kTimeout;
    request->certificateHandler = std::make_shared<AcceptAllCertificatesSignedWithASpecificKeyPublicKey>();
    request->SendWebRequest();
    while (!request->isDone()) co_await platform::nextFrame();
    if (Failed(*request)) {
        if (failedCallBack) failedCallBack(std::any(request));
    } else if (suceessCallBack) {
        // Success hands over a std::shared_ptr<const DownloadHandlerTexture>, const included,
        // while failure hands over the request itself.
        suceessCallBack(std::any(request->texture()));
    }
}

void RequestUrl(platform::Component* host, const std::string& url, VeskCallBack::CallBackByOneObj suceessCallBack,
                VeskCallBack::CallBackByOneObj failedCallBack) {
    FileTool::FileLog(url, VarnuEnum::LogLevel::Info);
    start(host, RequestUrl(url, std::move(suceessCallBack), std::move(failedCallBack)), "RequestUrl");
}

void RequestUrl(platform::Component* host, const std::string& url, std::any parms,
                VeskCallBack::CallBackByTwoObj suceessCallBack, VeskCallBack::CallBackByTwoObj failedCallBack) {
    start(host, RequestUrl(url, std::move(parms), std::move(suceessCallBack), std::move(failedCallBack)), "RequestUrl");
}

void PostUrl(platform::Component* host, const std::string& url, const WWWForm& wwwForm,
             VeskCallBack::CallBackByOneObj suceessCallBack, VeskCallBack::CallBackByOneObj failedCallBack) {
    FileTool::FileLog("Post===>" + url, VarnuEnum::LogLevel::Info);
    start(host, PostUrl(url, wwwForm, std::move(suceessCallBack), std::move(failedCallBack)), "PostUrl");
}

// The form comes before url here, the reverse of the overload without parms.
void PostUrl(platform::Component* host, const WWWForm& wwwForm, const std::string& url, std::any parms,
             VeskCallBack::CallBackByTwoObj suceessCallBack, VeskCallBack::CallBackByTwoObj failedCallBack) {
    start(host, PostUrl(url, wwwForm, std::move(parms), std::move(suceessCallBack), std::move(failedCallBack)),
          "PostUrl");
}

void RequestTexture(platform::Component* host, const std::string& url, VeskCallBack::CallBackByOneObj suceessCallBack,
                    VeskCallBack::CallBackByOneObj failedCallBack) {
    start(host, RequestTexture(url, std::move(suceessCallBack), std::move(failedCallBack)), "RequestTexture");
}

}  // namespace WwwTool
