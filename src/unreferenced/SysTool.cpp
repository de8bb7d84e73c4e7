/*
 * Asks the platform for its network reachability on each call and keeps no state; one method
 * reduces the answer to yes or no, the other echoes a line for the two reachable kinds.
 */
#include "unreferenced/SysTool.h"

#include "platform/EngineLog.h"
#include "platform/Reachability.h"

bool SysTool::checkNetworkState() {
    return platform::reachability() != platform::NetworkReachability::NotReachable;
}

void SysTool::isNetworkAvailable() {
    switch (platform::reachability()) {
    case platform::NetworkReachability::ReachableViaLocalAreaNetwork: platform::consoleEcho("wifi-------------"); break;
    case platform::NetworkReachability::ReachableViaCarrierDataNetwork: platform::consoleEcho("gprs-------------"); break;
    case platform::NetworkReachability::NotReachable: break;
    }
}
