#include "platform/Reachability.h"

namespace platform {
namespace {
std::atomic<NetworkReachability> state{NetworkReachability::ReachableViaLocalAreaNetwork};
}

NetworkReachability reachability() { return state.load(); }
void setReachability(NetworkReachability value) { state = value; }

}  // namespace platform
