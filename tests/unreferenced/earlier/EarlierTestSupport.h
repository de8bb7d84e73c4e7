#pragma once
// The host of the earlier product's members under test: the persistent host of the host tests
// (its own data, package and resource folders, started by a plain scene), the stand-in account
// service trusted through its CA file and configured as the service's two bases, and helpers
// that run frames until a condition holds within real time (the requests need real time).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "host/PersistentHostFixture.h"
#include "unreferenced/earlier/AccountService.h"
#include "data/AppConfig.h"
#include "net/WebRequest.h"

namespace earlier_fixture {

class EarlierHostTest : public host_fixture::PersistentHostTest {
protected:
    void SetUp() override {
        PersistentHostTest::SetUp();
        service_ = std::make_unique<AccountService>();
        AppConfig::setServerCaFile(service_->caFile());
        AppConfig::setEarlierProduct(service_->accountBase(), service_->updateBase());
        platform::screen().reset();
        load("SceneLogin");
    }

    void TearDown() override {
        PersistentHostTest::TearDown();
        AppConfig::resetServerSettings();
        AppConfig::resetEarlierProduct();
        WebRequest::setTimeoutScale(1.0);
        platform::screen().reset();
        service_.reset();
    }

    AccountService& service() { return *service_; }

    // Frames a millisecond of real time apart until done() holds; false after the limit.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            step().frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    void runFor(std::chrono::milliseconds span) {
        runUntil([] { return false; }, span);
    }

    std::unique_ptr<AccountService> service_;
};

}  // namespace earlier_fixture
