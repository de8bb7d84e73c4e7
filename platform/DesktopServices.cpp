// The desktop (Linux) side of the device services. Viewers and the browser are started with
// xdg-open from an argument vector (never through a shell), and only when there is a display.
#include <spawn.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/Camera.h"
#include "platform/DeviceServices.h"
#include "platform/GalleryPicker.h"
#include "platform/EngineLog.h"
#include "platform/MainThread.h"
#include "platform/Paths.h"

// Answers the app's requests for device services with Linux means: files under /proc, /sys and
// /etc, system calls, and a spawned viewer. The accessors, such as urlOpener(), share one template
// that returns the installed object or, where its slot is null, a desktop object built on first
// use. What opens a page or document makes its own check and then goes through launchViewer().
// Callbacks are posted to the main-thread queue and not called in place.
extern char** environ;

namespace platform {

const char* deviceTypeName(DeviceType v) {
    switch (v) {
        case DeviceType::Unknown: return "Unknown";
        case DeviceType::Handheld: return "Handheld";
        case DeviceType::Console: return "Console";
        case DeviceType::Desktop: return "Desktop";
    }
    return "Unknown";
}
const char* operatingSystemFamilyName(OperatingSystemFamily v) {
    switch (v) {
        case OperatingSystemFamily::Other: return "Other";
        // The text differs from the enumerator here, so code that compares or stores the name must
        // use "MacOSX".
        case OperatingSystemFamily::MacOS: return "MacOSX";
        case OperatingSystemFamily::Windows: return "Windows";
        case OperatingSystemFamily::Linux: return "Linux";
    }
    return "Other";
}
const char* batteryStatusName(BatteryStatus v) {
    switch (v) {
        case BatteryStatus::Unknown: return "Unknown";
        case BatteryStatus::Charging: return "Charging";
        case BatteryStatus::Discharging: return "Discharging";
        case BatteryStatus::NotCharging: return "NotCharging";
        case BatteryStatus::Full: return "Full";
    }
    return "Unknown";
}
const char* graphicsDeviceTypeName(GraphicsDeviceType v) {
    switch (v) {
        case GraphicsDeviceType::Null: return "Null";
        case GraphicsDeviceType::Software: return "Software";
        case GraphicsDeviceType::OpenGLCore: return "OpenGLCore";
        case GraphicsDeviceType::OpenGLES3: return "OpenGLES3";
        case GraphicsDeviceType::Vulkan: return "Vulkan";
        case GraphicsDeviceType::Metal: return "Metal";
        case GraphicsDeviceType::Direct3D11: return "Direct3D11";
    }
    return "Null";
}

namespace {

// A file that cannot be read gives an empty string, just like an empty first line. Callers take
// that as "not known" and use a fallback, skip the entry or keep a default.
std::string readFirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    if (in) std::getline(in, line);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

std::string cpuInfoField(const std::string& field) {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        // With position 0, rfind() matches only at the start of the line, so this is a prefix
        // test. The first matching line that has a colon ends the search, so with several
        // processors the first one listed answers.
        if (line.rfind(field, 0) != 0) continue;
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string v = line.substr(colon + 1);
        while (!v.empty() && v.front() == ' ') v.erase(v.begin());
        return v;
    }
    return {};
}

// A variable that is set but empty counts as no display.
bool hasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

// Starts xdg-open with one argument and reaps it in the background.
bool launchViewer(const std::string& argument) {
    if (!hasDisplay()) {
        engineLog(LogType::Warning, "No display to open '" + argument + "' on");
        return false;
    }
    std::string program = "xdg-open";
    std::string arg = argument;
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    // Zero means that the child was made, so true from this function says that xdg-open was
    // started, not that it found a program for the argument.
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        engineLog(LogType::Warning, "Could not start xdg-open for '" + argument + "'");
        return false;
    }
    // An ended child stays in the process table until its parent waits for it. That wait lasts as
    // long as xdg-open runs, so it gets its own thread and does not block the caller.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

bool isWebAddress(const std::string& url) {
    // The scheme must be at the very start and in lower case; a space, tab or line break anywhere
    // refuses the address.
    return (url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0) && url.find_first_of(" \n\r\t") == std::string::npos;
}

class DesktopUrlOpener final : public UrlOpener {
public:
    bool openUrl(const std::string& url) override {
        if (!isWebAddress(url)) {
            engineLog(LogType::Warning, "Refused to open '" + url + "': only http and https addresses open on the desktop");
            return false;
        }
        return launchViewer(url);
    }
};

class DesktopPermissions final : public Permissions {
public:
    bool has(const std::string&) const override { return true; }
    void request(const std::string&, std::function<void(bool)> answered) override {
        // The queued action holds its own copy of the callback, which therefore stays valid after
        // request() has returned.
        if (answered) dispatchToMainThread([answered] { answered(true); });
    }
};

class DesktopDeviceInfo final : public DeviceInfo {
public:
    DeviceFacts facts() const override {
        DeviceFacts f;
        f.deviceModel = readFirstLine("/sys/class/dmi/id/product_name");
        if (f.deviceModel.empty()) f.deviceModel = "Linux desktop";
        // gethostname() need not terminate a name it had to cut. The zeroed buffer is offered one
        // byte short, so its last byte remains zero.
        char host[256] = {};
        if (gethostname(host, sizeof host - 1) == 0) f.deviceName = host;
        f.deviceType = DeviceType::Desktop;
        f.deviceUniqueIdentifier = uniqueId();
        f.processorCount = static_cast<int>(std::thread::hardware_concurrency());
        const std::string maxKHz = readFirstLine("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
        // The file is in kHz and the field in MHz: "3600000" becomes 3600. In the fallback atoi()
        // stops at the decimal point, so "2400.123" becomes 2400, and a missing field gives 0.
        if (!maxKHz.empty()) f.processorFrequency = std::atoi(maxKHz.c_str()) / 1000;
        else f.processorFrequency = std::atoi(cpuInfoField("cpu MHz").c_str());
        f.processorType = cpuInfoField("model name");
        f.operatingSystemFamily = OperatingSystemFamily::Linux;
        f.operatingSystem = operatingSystem();
        readBattery(f);
        const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
        // Widened to 64 bits before multiplying, then divided by 1,048,576 through the shift:
        // 4,194,304 pages of 4,096 bytes give 16,384.
        if (pages > 0 && pageSize > 0) f.systemMemorySize = static_cast<int>((static_cast<int64_t>(pages) * pageSize) >> 20);
        // Headless there is no graphics device; the renderer reports its own once it exists.
        f.graphicsDeviceName = "Null Device";
        f.graphicsDeviceType = GraphicsDeviceType::Null;
        return f;
    }

private:
    // Mixes each byte of a fixed prefix and the machine id into a 64-bit number that wraps on
    // overflow. The same machine id gives the same result, so changing the prefix, a constant or
    // the order of the two operations changes the identifier of existing machines. Without a
    // machine id the result is empty.
    static std::string uniqueId() {
        // Derived from the machine id rather than the id itself, which is meant to stay private.
        std::string machine = readFirstLine("/etc/machine-id");
        if (machine.empty()) machine = readFirstLine("/var/lib/dbus/machine-id");
        if (machine.empty()) return {};
        uint64_t h = 1469598103934665603ULL;
        for (char c : "vehicle-inspection:" + machine) {
            // Where char is signed, a negative one would be sign-extended into the upper bits; the
            // cast keeps the result the same on every platform.
            h ^= static_cast<unsigned char>(c);
            h *= 1099511628211ULL;
        }
        char out[17];
        std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
        return out;
    }
    static std::string operatingSystem() {
        std::string text = "Linux";
        struct utsname u {};
        if (uname(&u) == 0) text += std::string(" ") + u.release;
        std::ifstream in("/etc/os-release");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
            // 12 is the length of "PRETTY_NAME=". Quotes are removed only as a pair, so the value
            // "Example 1" in quotes with release 6.1.0 yields: Linux 6.1.0 (Example 1).
            std::string v = line.substr(12);
            if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
            text += " (" + v + ")";
        }
        return text;
    }
    static void readBattery(DeviceFacts& f) {
        std::error_code ec;
        // With an error code passed, a folder that cannot be opened gives an empty range instead
        // of an exception, and the facts keep Unknown and -1. The first entry of type Battery
        // decides.
        for (const auto& entry : std::filesystem::directory_iterator("/sys/class/power_supply", ec)) {
            if (readFirstLine(entry.path() / "type") != "Battery") continue;
            const std::string status = readFirstLine(entry.path() / "status");
            f.batteryStatus = status == "Charging"       ? BatteryStatus::Charging
                              : status == "Discharging"  ? BatteryStatus::Discharging
                              : status == "Not charging" ? BatteryStatus::NotCharging
                              : status == "Full"         ? BatteryStatus::Full
                                                         : BatteryStatus::Unknown;
            const std::string capacity = readFirstLine(entry.path() / "capacity");
            if (!capacity.empty()) f.batteryLevel = static_cast<float>(std::atoi(capacity.c_str())) / 100.0f;
            return;
        }
    }
};

class DesktopNativeActivity final : public NativeActivity {
public:
    int64_t freeDiskSpaceMb() override {
        // The data folder may not exist yet and statvfs() needs a path that does, so the loop
        // climbs to the nearest existing parent.
        std::filesystem::path p = persistentDataPath();
        std::error_code ec;
        while (!p.empty() && !std::filesystem::exists(p, ec)) p = p.parent_path();
        struct statvfs s {};
        if (p.empty() || statvfs(p.c_str(), &s) != 0) return -1;
        // f_bavail counts the blocks open to unprivileged users in units of f_frsize: 2,621,440
        // blocks of 4,096 bytes give 10,240.
        return static_cast<int64_t>((static_cast<unsigned long long>(s.f_bavail) * s.f_frsize) >> 20);
    }
    // A desktop has no battery optimisation to be exempt from.
    bool isIgnoringBatteryOptimizations() override { return true; }
    bool requestIgnoreBatteryOptimizations() override { return true; }
    bool viewPdf(const std::string& path) override {
        // Only the app's own documents: a regular file inside the data folder.
        std::error_code ec;
        const auto file = std::filesystem::weakly_canonical(path, ec);
        const auto root = std::filesystem::weakly_canonical(persistentDataPath(), ec);
        // With the data folder at /data/app, /data/app/docs/a.pdf becomes docs/a.pdf and passes,
        // while /data/other/a.pdf becomes ../other/a.pdf and is refused for its first part. The
        // folder itself becomes "." and falls at the regular-file test.
        const auto rel = file.lexically_relative(root);
        if (ec || rel.empty() || rel.begin()->string() == ".." || !std::filesystem::is_regular_file(file, ec)) {
            engineLog(LogType::Warning, "Refused to open '" + path + "': not a file of the app's data folder");
            return false;
        }
        return launchViewer(file.string());
    }
    bool viewHtml(const std::string& url) override {
        if (!isWebAddress(url)) {
            engineLog(LogType::Warning, "Refused to open '" + url + "': only http and https pages open");
            return false;
        }
        return launchViewer(url);
    }
};

// There is no push service on the desktop: the client starts, never delivers, and has no ids.
class DesktopPushClient final : public PushClient {
public:
    void start(const PushOptions&, PushHandlers) override {}
    std::string stateText() const override { return "push notifications are not available on this platform"; }
    void requestIds(std::function<void(const std::string&, const std::string&)> answer) override {
        if (answer) dispatchToMainThread([answer] { answer("", ""); });
    }
};

std::mutex servicesMutex;
DeviceServices installed;

// Each pair of interface and desktop class has its own static object, which stays valid across
// installs. An installed object is held by its slot, and the lock ends on return, so call the
// accessor afresh instead of keeping its reference past the next installDeviceServices().
template <class T, class Desktop>
T& pick(std::shared_ptr<T> DeviceServices::*member) {
    VI_ASSERT_MAIN_THREAD();
    static Desktop desktop;
    std::lock_guard lock(servicesMutex);
    if (auto& p = installed.*member) return *p;
    return desktop;
}

}  // namespace

UrlOpener& urlOpener() { return pick<UrlOpener, DesktopUrlOpener>(&DeviceServices::urlOpener); }
Permissions& permissions() { return pick<Permissions, DesktopPermissions>(&DeviceServices::permissions); }
DeviceInfo& deviceInfo() { return pick<DeviceInfo, DesktopDeviceInfo>(&DeviceServices::deviceInfo); }
NativeActivity& nativeActivity() { return pick<NativeActivity, DesktopNativeActivity>(&DeviceServices::nativeActivity); }
PushClient& pushClient() { return pick<PushClient, DesktopPushClient>(&DeviceServices::pushClient); }

// Null slots are copied too: a set with only urlOpener filled returns the other slots to the
// desktop. The lock covers just the copy and is released before the camera and gallery picker are
// installed.
void installDeviceServices(const DeviceServices& services) {
    VI_ASSERT_MAIN_THREAD();
    {
        std::lock_guard lock(servicesMutex);
        installed = services;
    }
    installCamera(services.camera);
    installGalleryPicker(services.galleryPicker);
}

}  // namespace platform
