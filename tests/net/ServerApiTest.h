#pragma once
// The fixture of the server API tests: an engine driven frame by frame, a plain host node
// that carries the requests, and the stand-in fleet server over HTTPS on loopback, trusted
// through its own CA file.
#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "data/AppConfig.h"
#include "data/DateTime.h"
#include "data/TempDataFolder.h"
#include "fleet-server/DemoData.h"
#include "fleet-server/FleetServer.h"
#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/FrameStepper.h"
#include "net/HttpUtil.h"
#include "net/QorApi.h"
#include "net/WebRequest.h"

// A component that only carries routines, as the host and the scenes do.
class RequestOwner : public platform::Component {};

class ServerApiTest : public TempDataFolderTest {
protected:
    void SetUp() override {
        TempDataFolderTest::SetUp();
        engine_ = std::make_unique<platform::Engine>();
        stepper_ = std::make_unique<platform::FrameStepper>(*engine_, 1.0 / 60.0, clock_.unixMs());
        platform::Node& hostNode = platform::createNode("UnDestoryWrapper");
        hostNode.persistAcrossScenes();
        host_ = &hostNode.addComponent<RequestOwner>();
        api_ = &hostNode.addComponent<QorApi>();
        HttpUtil::setHost(host_);

        server_ = std::make_unique<fleet::FleetServer>();
        server_->clock().set("2024-03-20 10:20:30");
        server_->start();
        AppConfig::setServerBases("https://fleet.invalid", "https://fleet-test.invalid", server_->baseUrl());
        AppConfig::setServerCaFile(server_->caCertPath().string());
        QorApi::CurrentWebServer = QorApi::WEB_SERVER::SERVER_TestLocal;
        api_->ResetWebServer();
    }

    void TearDown() override {
        AppConfig::resetServerSettings();
        QorApi::CurrentWebServer = QorApi::WEB_SERVER::SERVER_Production;
        api_->ResetWebServer();
        // Requests end with the engine's routines, before the server and the clock go.
        stepper_.reset();
        engine_.reset();
        server_->stop();
        server_.reset();
        HttpUtil::setHost(nullptr);
        HttpUtil::setThumbnailWriter(nullptr);
        WebRequest::setTimeoutScale(1.0);
        TempDataFolderTest::TearDown();
    }

    fleet::FleetServer& server() { return *server_; }
    fleet::FleetModel& model() { return server_->model(); }
    platform::Engine& engine() { return *engine_; }
    platform::FrameStepper& frames() { return *stepper_; }

    // Runs frames, a millisecond of real time apart, until done() holds or the real-time
    // limit has passed; the transfers need real time, the routines need frames.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            stepper_->frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool runUntilIdle(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        return runUntil([this] { return engine_->idle(); }, limit);
    }
    // Frames for this much real time, whatever happens.
    void runFor(std::chrono::milliseconds span) {
        runUntil([] { return false; }, span);
    }

    // Today's log file of the app.
    std::string appLog() const { return logText(DateTime::now().format("yyyy_MM_dd")); }

    static std::string text(const std::any& value) { return std::any_cast<std::string>(value); }

    std::unique_ptr<platform::Engine> engine_;
    std::unique_ptr<platform::FrameStepper> stepper_;
    RequestOwner* host_ = nullptr;
    QorApi* api_ = nullptr;
    std::unique_ptr<fleet::FleetServer> server_;
};
