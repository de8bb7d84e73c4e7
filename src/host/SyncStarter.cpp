#include "host/SyncStarter.h"

namespace {
std::shared_ptr<SyncStarter> installed;
}

void setSyncStarter(std::shared_ptr<SyncStarter> starter) { installed = std::move(starter); }

SyncStarter* syncStarter() { return installed.get(); }
