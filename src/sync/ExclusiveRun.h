#pragma once
#include <functional>

#include "data/VeskCallBack.h"

// The engine's side of the host's reset and troubleshooting seam (SyncStarter): a cancel whose
// end the caller hears of, and work alone with the local database. Main thread only.
namespace ExclusiveRun {

// Asks a running synchronisation to stop (the progress bar's cancel, with the reset flag set
// so the user's notice stays away), then runs cleanedUp on the main thread once the cancel's
// clean-up has let go of the shared connection and nothing else of the engine runs. Without
// a synchronisation running it only waits for the other exchanges.
void cancelThen(VeskCallBack::CallBackFunction cleanedUp);

// Work as one exchange of its own: it starts when no other exchange runs and a thread of ours
// holds the data layer's lock (_lockAsync), taken after any worker has let go of it; that
// thread keeps it, and the exchanges asked for meanwhile wait, until work calls done. The
// frame loop runs on throughout. Without the host's exchange queue, work runs at once.
void run(std::function<void(VeskCallBack::CallBackFunction done)> work);

}  // namespace ExclusiveRun
