#pragma once
#include <memory>

#include "data/VeskCallBack.h"

// The host starts synchronisation runs (after a long offline or background stay, on the
// user's "Sync data") without knowing the engine that carries them out: the engine installs
// itself here. The callback gets the run's result text ("0" done, "1" failed, "4" offline,
// "5" nothing due; anything else is a failure of its own kind) once, on the main thread.
class SyncStarter {
public:
    virtual ~SyncStarter() = default;
    // A full run when autoall is set.
    virtual void OnSynchronizeFromBack(bool autoall, VeskCallBack::CallBackByOneObj callback) = 0;
};

// The engine in use; none until one is installed (nullptr takes it away again).
void setSyncStarter(std::shared_ptr<SyncStarter> starter);
SyncStarter* syncStarter();
