// The network state the app believes in. The desktop always has a local network unless a test
// or a scenario says otherwise.
#include "platform/Reachability.h"

namespace platform {
namespace {
std::atomic<NetworkReachability> state{NetworkReachability::ReachableViaLocalAreaNetwork};
}

NetworkReachability reachability() { return state.load(); }
void setReachability(NetworkReachability value) { state = value; }

}  // namespace platform
