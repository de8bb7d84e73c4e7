#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class Camera;         // platform/Camera.h
class GalleryPicker;  // platform/GalleryPicker.h

// The device facilities the app asks for, each a small interface. The desktop implementations
// (DesktopServices.cpp) are installed until something else is; tests install the recording
// doubles of FakeServices.h. Main thread only, unless a method says otherwise.

// Opening a web address in the device's browser or store.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // false when the address was refused or nothing could open it.
    virtual bool openUrl(const std::string& url) = 0;
};

// Runtime permissions ("android.permission.CAMERA", ...). Answers never come within the call:
// they arrive through the main-thread queue, as a device's dialog would answer later.
class Permissions {
public:
    virtual ~Permissions() = default;
    virtual bool has(const std::string& permission) const = 0;
    virtual void request(const std::string& permission, std::function<void(bool granted)> answered = {}) = 0;
};

enum class DeviceType { Unknown, Handheld, Console, Desktop };
enum class OperatingSystemFamily { Other, MacOS, Windows, Linux };
enum class BatteryStatus { Unknown, Charging, Discharging, NotCharging, Full };
enum class GraphicsDeviceType { Null, Software, OpenGLCore, OpenGLES3, Vulkan, Metal, Direct3D11 };
const char* deviceTypeName(DeviceType v);
const char* operatingSystemFamilyName(OperatingSystemFamily v);
const char* batteryStatusName(BatteryStatus v);
const char* graphicsDeviceTypeName(GraphicsDeviceType v);

// What the device says about itself, read at the moment it is asked for. A device that cannot
// tell its battery reports BatteryStatus::Unknown with level -1.
struct DeviceFacts {
    std::string deviceModel;
    std::string deviceName;
    DeviceType deviceType = DeviceType::Unknown;
    std::string deviceUniqueIdentifier;
    int processorCount = 0;
    int processorFrequency = 0;  // MHz
    std::string processorType;
    OperatingSystemFamily operatingSystemFamily = OperatingSystemFamily::Other;
    std::string operatingSystem;
    BatteryStatus batteryStatus = BatteryStatus::Unknown;
    float batteryLevel = -1;  // 0..1
    int systemMemorySize = 0;    // MB
    int graphicsMemorySize = 0;  // MB
    std::string graphicsDeviceName;
    int graphicsDeviceID = 0;
    int graphicsDeviceVendorID = 0;
    GraphicsDeviceType graphicsDeviceType = GraphicsDeviceType::Null;
};

class DeviceInfo {
public:
    virtual ~DeviceInfo() = default;
    virtual DeviceFacts facts() const = 0;
};

// The calls into the app's own native activity on the phone.
class NativeActivity {
public:
    virtual ~NativeActivity() = default;
    // Free space for the app's data in MB; -1 when it cannot be told.
    virtual int64_t freeDiskSpaceMb() = 0;
    virtual bool isIgnoringBatteryOptimizations() = 0;
    // Asks the user to exempt the app; false when the request could not be made.
    virtual bool requestIgnoreBatteryOptimizations() = 0;
    // Opens a PDF file read-only in the device's viewer; false when refused or failed.
    virtual bool viewPdf(const std::string& path) = 0;
    // Opens a page (http or https) in the device's viewer.
    virtual bool viewHtml(const std::string& url) = 0;
};

struct PushNotification {
    std::string body;
    std::string displayType;
    std::optional<std::string> additionalDataJson;
    std::string pressedButtonId;  // opened notifications: the action button, if any
};
struct PushSubscriptionState {
    bool subscribed = false;
    std::string userId;
};
struct PushHandlers {
    std::function<void(const PushNotification&)> received;
    std::function<void(const PushNotification&)> opened;
    std::function<void(bool granted)> permissionChanged;
    std::function<void(const PushSubscriptionState& from, const PushSubscriptionState& to)> subscriptionChanged;
    std::function<void(const std::string& emailAddress)> emailSubscriptionChanged;
};
struct PushOptions {
    std::string appId;
    bool verboseLogging = false;
    bool showInFront = true;  // notifications arriving while the app is in front show as system ones
};

// The push-notification service's client. Handlers and answers arrive on the main thread.
class PushClient {
public:
    virtual ~PushClient() = default;
    virtual void start(const PushOptions& options, PushHandlers handlers) = 0;
    // The client's permission and subscription state as text, for the log.
    virtual std::string stateText() const = 0;
    // The device's push user id and push token; either may be empty.
    virtual void requestIds(std::function<void(const std::string& userId, const std::string& token)> answer) = 0;
};

UrlOpener& urlOpener();
Permissions& permissions();
DeviceInfo& deviceInfo();
NativeActivity& nativeActivity();
PushClient& pushClient();

// Installs implementations; a null pointer puts the desktop one back.
struct DeviceServices {
    std::shared_ptr<UrlOpener> urlOpener;
    std::shared_ptr<Permissions> permissions;
    std::shared_ptr<DeviceInfo> deviceInfo;
    std::shared_ptr<NativeActivity> nativeActivity;
    std::shared_ptr<PushClient> pushClient;
    // Camera.h and GalleryPicker.h keep these slots; null leaves the desktop one.
    std::shared_ptr<Camera> camera;
    std::shared_ptr<GalleryPicker> galleryPicker;
};
void installDeviceServices(const DeviceServices& services);

}  // namespace platform
