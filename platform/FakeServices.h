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
#include "platform/WebView.h"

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

// A page without a browser. A load starts in the next frame and is loaded (or, for a missing
// "file://" page, fails) in the frame after; loaded pages make a history with back and
// forward. Scripts are recorded; one that sends "ua=" is answered with the message "ua=" and
// the user agent. "javascript:" addresses are scripts, message-scheme addresses messages. It
// is drawn as a light grey page naming its address, so pictures of the screen show the page
// area. A test sends what the page would with sendMessage.
class FakeWebView final : public WebViewBackend {
public:
    // What every fake page of one engine shares: cookies per address, the browser's agent.
    struct Shared {
        std::map<std::string, std::string> cookies;
        std::string browserAgent = "FakeWebView/1.0";
        int created = 0;
    };
    FakeWebView(WebView& view, std::shared_ptr<Shared> shared);
    void load(const std::string& url) override;
    void evaluate(const std::string& script) override;
    bool canGoBack() const override { return at > 0; }
    bool canGoForward() const override { return at >= 0 && at + 1 < static_cast<int>(history.size()); }
    void goBack() override;
    void goForward() override;
    int progress() const override { return progressValue; }
    std::string cookies(const std::string& url) override;
    void frame() override;

    // The page sends a message through its bridge function (it arrives in the next frame).
    void sendMessage(const std::string& text);
    // The page shown now, or "".
    std::string currentUrl() const { return at >= 0 ? history[static_cast<std::size_t>(at)] : ""; }

    std::vector<std::string> loads;    // every address asked for, in order
    std::vector<std::string> scripts;  // every script evaluated, in order
    std::vector<std::string> cookieRequests;  // the addresses whose cookies were asked for
    std::vector<std::string> history;
    int at = -1;
    int progressValue = 0;

private:
    void later(int frames, std::function<void(WebView&)> event);
    void open(const std::string& url, bool addToHistory);
    void drawPage(WebView& view);
    Weak<WebView> view_;
    std::shared_ptr<Shared> shared_;
    std::vector<std::pair<int, std::function<void(WebView&)>>> pending_;
    Weak<Node> page_;
};

// Makes FakeWebView pages; the test reaches one through its view: fakeWebView(view).
class FakeWebViewEngine final : public WebViewEngine {
public:
    std::unique_ptr<WebViewBackend> create(WebView& view) override;
    std::shared_ptr<FakeWebView::Shared> shared = std::make_shared<FakeWebView::Shared>();
};
// The fake page of a view, or null (no view, not initialised, or another backend).
FakeWebView* fakeWebView(const WebView* view);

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
    std::shared_ptr<FakeWebViewEngine> web = std::make_shared<FakeWebViewEngine>();
};

}  // namespace platform
