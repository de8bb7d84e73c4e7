#pragma once

// The device's network state as the device reports it (not the app's online test).
class SysTool {
public:
    SysTool() = default;

    // True with any reachability: carrier data or a local network.
    static bool checkNetworkState();
    static void setNetwork() {}
    // Writes which network the device is on to the console; nothing when offline.
    static void isNetworkAvailable();
};
