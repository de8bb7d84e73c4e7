#pragma once
#include <any>
#include <memory>
#include <string>

#include "data/VeskCallBack.h"
#include "platform/Component.h"
#include "platform/Routine.h"
#include "net/WebRequest.h"

// The lowest layer of the app's HTTP access: the fixed kinds of request (a GET, a form POST,
// an image GET) with the app's 60-second time-out and certificate policy, and the plain
// request routines whose callbacks receive the finished request.
//
// A callback's std::any holds a std::shared_ptr<WebRequest> (the image GET's success: a
// std::shared_ptr<const DownloadHandlerTexture>); the request stays readable for as long as
// the callback keeps that pointer. A routine belongs to the component it is started on and
// ends with it, without a callback.
namespace WwwTool {

// ---- Builders (the request is returned unsent)
std::shared_ptr<WebRequest> Get(const std::string& url);
// Multipart when the form holds a file field, otherwise URL-encoded.
std::shared_ptr<WebRequest> PostUrl(const std::string& url, const WWWForm& wwwForm);

// ---- Routines: send, wait, then one callback (failure on an error status, a network
// failure or, for the image GET, a reply that is no picture; success otherwise)
platform::Routine RequestUrl(std::string url, VeskCallBack::CallBackByOneObj suceessCallBack,
                             VeskCallBack::CallBackByOneObj failedCallBack);
platform::Routine RequestUrl(std::string url, std::any parms, VeskCallBack::CallBackByTwoObj suceessCallBack,
                             VeskCallBack::CallBackByTwoObj failedCallBack);
platform::Routine PostUrl(std::string url, WWWForm wwwForm, VeskCallBack::CallBackByOneObj suceessCallBack,
                          VeskCallBack::CallBackByOneObj failedCallBack);
platform::Routine PostUrl(std::string url, WWWForm wwwForm, std::any parms,
                          VeskCallBack::CallBackByTwoObj suceessCallBack, VeskCallBack::CallBackByTwoObj failedCallBack);
platform::Routine RequestTexture(std::string url, VeskCallBack::CallBackByOneObj suceessCallBack,
                                 VeskCallBack::CallBackByOneObj failedCallBack);

// ---- Starters: start the matching routine on host (normally the persistent host). A host
// that is missing or cannot run routines is reported on the engine log; no callback follows.
// Logs the URL at Info first.
void RequestUrl(platform::Component* host, const std::string& url, VeskCallBack::CallBackByOneObj suceessCallBack,
                VeskCallBack::CallBackByOneObj failedCallBack);
void RequestUrl(platform::Component* host, const std::string& url, std::any parms,
                VeskCallBack::CallBackByTwoObj suceessCallBack, VeskCallBack::CallBackByTwoObj failedCallBack);
// Logs "Post===>" and the URL at Info first.
void PostUrl(platform::Component* host, const std::string& url, const WWWForm& wwwForm,
             VeskCallBack::CallBackByOneObj suceessCallBack, VeskCallBack::CallBackByOneObj failedCallBack);
void PostUrl(platform::Component* host, const WWWForm& wwwForm, const std::string& url, std::any parms,
             VeskCallBack::CallBackByTwoObj suceessCallBack, VeskCallBack::CallBackByTwoObj failedCallBack);
void RequestTexture(platform::Component* host, const std::string& url, VeskCallBack::CallBackByOneObj suceessCallBack,
                    VeskCallBack::CallBackByOneObj failedCallBack);

// ---- Resource archives (src/unreferenced/WwwTool+Archives.cpp): a GET as Get builds, whose
// reply must open as a zip archive. Success gets a std::shared_ptr<ResourceArchive>; failure
// (an error status, a network failure, a reply that is no archive) gets an empty value. The
// request is released once the callback has run.
platform::Routine RequestAsset(std::string url, VeskCallBack::CallBackByOneObj suceessCallBack,
                               VeskCallBack::CallBackByOneObj failedCallBack);
platform::Routine RequestAsset(std::string url, std::any parms, VeskCallBack::CallBackByTwoObj suceessCallBack,
                               VeskCallBack::CallBackByTwoObj failedCallBack);
// Starters: the first logs the URL at Info first; the second logs nothing.
void RequestAsset(platform::Component* host, const std::string& url, VeskCallBack::CallBackByOneObj suceessCallBack,
                  VeskCallBack::CallBackByOneObj failedCallBack);
void RequestAsset(platform::Component* host, const std::string& url, std::any parms,
                  VeskCallBack::CallBackByTwoObj suceessCallBack, VeskCallBack::CallBackByTwoObj failedCallBack);

// Whether a finished request counts as failed for these routines.
bool Failed(const WebRequest& request);

}  // namespace WwwTool
