#pragma once
// Recording doubles of the device services, for tests and headless scenarios. FakePlatform
// installs all of them and puts the desktop ones back when it goes.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/DeviceServices.h"
#include "platform/Paths.h"

namespace platform {

class FakeUrlOpener final : public UrlOpener {
public:
    bool openUrl(const std::string& url) override {
        opened.push_back(url);
        return result;
    }
    std::vector<std::string> opened;
    bool result = true;
};

class FakePermissions final : public Permissions {
public:
    bool has(const std::string& p) const override { return granted.count(p) > 0; }
    // Answers through the main-thread queue, with whether the permission is in `grantOnRequest`.
    void request(const std::string& p, std::function<void(bool)> answered) override;
    std::set<std::string> granted;
    std::set<std::string> grantOnRequest;
    std::vector<std::string> requested;
};

class FakeDeviceInfo final : public DeviceInfo {
public:
    DeviceFacts facts() const override { return value; }
    DeviceFacts value;
};

class FakeNativeActivity final : public NativeActivity {
public:
    int64_t freeDiskSpaceMb() override { return freeMb; }
    bool isIgnoringBatteryOptimizations() override { return ignoringBatteryOptimizations; }
    bool requestIgnoreBatteryOptimizations() override {
        ++batteryRequests;
        return batteryRequestResult;
    }
    bool viewPdf(const std::string& path) override {
        pdfs.push_back(path);
        return viewResult;
    }
    bool viewHtml(const std::string& url) override {
        pages.push_back(url);
        return viewResult;
    }
    int64_t freeMb = 4096;
    bool ignoringBatteryOptimizations = true;
    bool batteryRequestResult = true;
    bool viewResult = true;
    int batteryRequests = 0;
    std::vector<std::string> pdfs;
    std::vector<std::string> pages;
};

class FakePushClient final : public PushClient {
public:
    void start(const PushOptions& o, PushHandlers h) override {
        ++starts;
        options = o;
        handlers = std::move(h);
    }
    std::string stateText() const override { return state; }
    // Answers through the main-thread queue with userId and token.
    void requestIds(std::function<void(const std::string&, const std::string&)> answer) override;

    int starts = 0;
    PushOptions options;
    PushHandlers handlers;
    std::string state = "fake push client";
    std::string userId;
    std::string token;
};

class FakePlatform {
public:
    // Installs the doubles, and puts application, screen and platform kind in their start state.
    explicit FakePlatform(RuntimePlatform kind = RuntimePlatform::Other);
    ~FakePlatform();
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    std::shared_ptr<FakeUrlOpener> urls = std::make_shared<FakeUrlOpener>();
    std::shared_ptr<FakePermissions> permissions = std::make_shared<FakePermissions>();
    std::shared_ptr<FakeDeviceInfo> device = std::make_shared<FakeDeviceInfo>();
    std::shared_ptr<FakeNativeActivity> native = std::make_shared<FakeNativeActivity>();
    std::shared_ptr<FakePushClient> push = std::make_shared<FakePushClient>();
};

}  // namespace platform
