#pragma once
// The persistent host with the stand-in fleet server over HTTPS on loopback, trusted through its
// own CA file, and the app pointed at it as its local test server. Transfers and workers need
// real time, routines need frames: runUntil gives both, bounded in real time.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "data/AppConfig.h"
#include "fleet-server/FleetServer.h"
#include "host/PersistentHostFixture.h"
#include "net/QorApi.h"
#include "platform/MainThread.h"
#include "platform/WorkerPool.h"

namespace host_fixture {

class FleetServerHostTest : public PersistentHostTest {
protected:
    // Starts the server with its clock at serverTime ("yyyy-MM-dd HH:mm:ss"), its model filled by
    // seed first, and points the app at it.
    void startServer(const std::string& serverTime, const std::function<void(fleet::FleetModel&)>& seed = {}) {
        server_ = std::make_unique<fleet::FleetServer>();
        server_->clock().set(serverTime);
        if (seed) seed(server_->model());
        server_->start();
        AppConfig::setServerBases("https://fleet.invalid", "https://fleet-test.invalid", server_->baseUrl());
        AppConfig::setServerCaFile(server_->caCertPath().string());
        QorApi::CurrentWebServer = QorApi::WEB_SERVER::SERVER_TestLocal;
        api().ResetWebServer();
    }

    // Points the app back at production, ends the host (and with it every request), then stops
    // the server.
    void TearDown() override {
        AppConfig::resetServerSettings();
        QorApi::CurrentWebServer = QorApi::WEB_SERVER::SERVER_Production;
        api().ResetWebServer();
        PersistentHostTest::TearDown();
        if (server_) server_->stop();
        server_.reset();
    }

    fleet::FleetServer& server() { return *server_; }
    fleet::FleetModel& model() { return server_->model(); }
    QorApi& api() {
        QorApi* found = host().node().getComponent<QorApi>();
        EXPECT_NE(found, nullptr);
        return *found;
    }

    // Frames, a millisecond of real time apart, until done() holds; false after the limit.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            step().frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Frames for this much real time, whatever happens.
    void runFor(std::chrono::milliseconds span) {
        runUntil([] { return false; }, span);
    }
    // The workers are idle and what they handed to the main thread has run.
    bool waitForWorkers() {
        return runUntil([] { return platform::workers().idle() && platform::pendingMainThreadActions() == 0; });
    }
    // That, and every routine has ended.
    bool waitForIdle() {
        return runUntil([this] {
            return engine().idle() && platform::workers().idle() && platform::pendingMainThreadActions() == 0;
        });
    }

private:
    std::unique_ptr<fleet::FleetServer> server_;
};

}  // namespace host_fixture
