#pragma once
#include <functional>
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

    // What the local-data reset and the troubleshooting upload ask of the engine. The defaults
    // are those of an engine that can do none of it, and never let a caller delete data.

    // An upload-only run; the callback as above. Default: "3" at once.
    virtual void OnUploadFromBack(VeskCallBack::CallBackByOneObj callback);
    // Asks a running synchronisation to stop, without the user's notice; cleanedUp runs on the
    // main thread once the cancel's clean-up has let go of the local database (soon after the
    // call when nothing runs). Default: cleanedUp at once.
    virtual void cancel(VeskCallBack::CallBackFunction cleanedUp);
    // Whether any local row still waits for upload. Default: true (it cannot tell).
    virtual bool hasNewDataUpload() { return true; }
    // Runs work on the main thread alone with the local database: once no exchange with the
    // server runs and no worker holds the data layer's lock; exchanges asked for meanwhile and
    // workers that want the lock wait until work calls done (exactly once). Default: at once.
    virtual void exclusive(std::function<void(VeskCallBack::CallBackFunction done)> work);
};

// The engine in use; none until one is installed (nullptr takes it away again).
void setSyncStarter(std::shared_ptr<SyncStarter> starter);
SyncStarter* syncStarter();
