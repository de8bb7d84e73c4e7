#pragma once
// Recording doubles of the device services, for tests and headless scenarios. FakePlatform
// installs all of them and puts the desktop ones back when it goes.
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Camera.h"
#include "platform/DeviceServices.h"
#include "platform/GalleryPicker.h"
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

// A camera whose devices the test sets. A device's feed shows its picture (decoded by the
// test) or, without one, the test pattern at the feed's requested size.
class FakeCamera final : public Camera {
public:
    struct Device {
        std::string name;
        bool isFrontFacing = false;
        int rotation = 0;
        bool mirrored = false;
        std::shared_ptr<ui::Texture> picture;
    };
    std::vector<CameraDevice> devices() override;
    std::shared_ptr<CameraFeed> openFeed(const std::string& deviceName, int requestedWidth, int requestedHeight,
                                         int requestedFps) override;

    std::vector<Device> deviceList;
    // The list is empty for this many reads, as a device that is slow to report its cameras.
    int emptyReads = 0;
    int reads = 0;
    // Every feed opened, in order.
    std::vector<std::shared_ptr<PictureFeed>> feeds;
};

// A gallery that answers each pick with the next scripted answer ("" once they run out),
// through the main-thread queue.
class FakeGalleryPicker final : public GalleryPicker {
public:
    struct Request {
        std::string title;
        std::string mediaType;
    };
    void pickImage(const std::string& title, const std::string& mediaType,
                   std::function<void(const std::string&)> answered) override;
    std::deque<std::string> answers;
    std::vector<Request> requests;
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
    std::shared_ptr<FakeCamera> camera = std::make_shared<FakeCamera>();
    std::shared_ptr<FakeGalleryPicker> gallery = std::make_shared<FakeGalleryPicker>();
};

}  // namespace platform
