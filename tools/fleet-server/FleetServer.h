#pragma once
#include "fleet-server/FaultScript.h"
#include "fleet-server/FleetApi.h"
#include "fleet-server/FleetModel.h"
#include "fleet-server/RequestLog.h"
#include "fleet-server/ServerClock.h"

#include <filesystem>
#include <memory>
#include <string>

#ifndef FLEET_SERVER_APP_VERSION
#define FLEET_SERVER_APP_VERSION "7.1.0"
#endif

namespace fleet {

struct ServerOptions {
    bool https = true;
    // Loopback only: "127.0.0.1" (or another 127.x.y.z), "::1" or "localhost".
    std::string host = "127.0.0.1";
    int port = 0;  // 0 takes a free port
    // The SQLite file of the store; ":memory:" keeps it in memory.
    std::string storePath = ":memory:";
    // Where the test CA and the server certificate are kept; empty uses one temporary set
    // per process, removed at exit.
    std::filesystem::path certDir;
    // Serves the /control/ endpoints (the standalone program's test control).
    bool control = false;
    // Each open connection holds a thread while it is kept alive.
    int threads = 16;
    int keepAliveSeconds = 1;
    // The version getLateAppVersion answers until one is set.
    std::string appVersion = FLEET_SERVER_APP_VERSION;
    // The demo fleet's file, for --demo and POST /control/reset; empty: the built-in one.
    std::filesystem::path demoFile;
};

// The stand-in fleet server: the app's server API over HTTPS (or HTTP) on loopback, with a
// fleet model behind it, a request log and scripted faults. Tests create it in-process,
// seed the model, start it, point the app at baseUrl() trusting caCertPath(), and read the
// log afterwards. The model, clock, faults and log may be used before, during and after a run.
class FleetServer {
public:
    explicit FleetServer(ServerOptions options = {});
    ~FleetServer();
    FleetServer(const FleetServer&) = delete;
    FleetServer& operator=(const FleetServer&) = delete;

    // Binds and starts serving on a thread pool; throws std::runtime_error when it cannot.
    void start();
    // Stops serving; delayed replies are cut short. start() may be called again.
    void stop();
    bool running() const;

    int port() const;
    // "https://127.0.0.1:PORT" (no trailing "/"), what the app's server base is set to.
    std::string baseUrl() const;
    // The PEM file of the CA that signed the server's certificate; trust it, nothing else.
    std::filesystem::path caCertPath() const;

    FleetModel& model();
    ServerClock& clock();
    FaultScript& faults();
    RequestLog& log();
    FleetApi& api();
    const ServerOptions& options() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace fleet
