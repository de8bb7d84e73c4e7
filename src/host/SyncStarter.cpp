/*
 * Keeps the one installed engine, which callers borrow as a plain pointer, and supplies the
 * base-class defaults, each of which answers its callback inside the call so that no caller is
 * left waiting.
 */
#include "host/SyncStarter.h"

#include <any>
#include <string>

namespace {
std::shared_ptr<SyncStarter> installed;
}

void setSyncStarter(std::shared_ptr<SyncStarter> starter) { installed = std::move(starter); }

SyncStarter* syncStarter() { return installed.get(); }

void SyncStarter::OnUploadFromBack(VeskCallBack::CallBackByOneObj callback) {
    if (callback) callback(std::any(std::string("3")));
}

void SyncStarter::cancel(VeskCallBack::CallBackFunction cleanedUp) {
    if (cleanedUp) cleanedUp();
}

void SyncStarter::exclusive(std::function<void(VeskCallBack::CallBackFunction done)> work) {
    if (work) work([] {});
}
