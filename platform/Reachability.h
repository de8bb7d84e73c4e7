#pragma once
#include <atomic>

namespace platform {

// The device's network reachability, as the device reports it.
enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

// Desktop builds have no carrier network: the app counts itself on a local network unless a
// test or a scenario says otherwise. Tests and scenarios set the state directly.
NetworkReachability reachability();
void setReachability(NetworkReachability value);

}  // namespace platform
