// The calls into the app's native activity. Each one asks the platform's bridge for the
// activity and calls it on the main thread; whatever goes wrong there (no activity on this
// device, a method it lacks, a failure inside it), the caller gets the fixed answer instead of
// an error.
#include <stdexcept>

#include "data/FileTool.h"
#include "platform/DeviceServices.h"
#include "net/QorApi.h"

namespace {

void logFailure(const std::exception& error) {
    FileTool::FileLog(error, VarnuEnum::LogLevel::Error, VarnuEnum::LogLevel::Error);
}

}  // namespace

int64_t QorApi::GetFreeDiskSpace() {
    try {
        const int64_t megabytes = platform::nativeActivity().freeDiskSpaceMb();
        if (megabytes < 0) throw std::runtime_error("GetFreeDiskSpace: the activity cannot tell the free space");
        return megabytes;
    } catch (const std::exception& e) {
        logFailure(e);
        // Not knowing is no reason to stop the troubleshooting upload: count it as enough.
        return 100;
    }
}

bool QorApi::IsIgnoringBatteryOptimizations(std::function<void()> /*callback*/) {
    try {
        return platform::nativeActivity().isIgnoringBatteryOptimizations();
    } catch (const std::exception& e) {
        logFailure(e);
        return true;
    }
}

void QorApi::IgnoringBatteryOptimizations(std::function<void()> callback) {
    try {
        if (!platform::nativeActivity().requestIgnoreBatteryOptimizations())
            throw std::runtime_error("IgnoringBatteryOptimizations: the activity could not ask for the exemption");
        if (callback) callback();
    } catch (const std::exception& e) {
        logFailure(e);
    }
}

void QorApi::viewHtml(const std::string& path, std::function<void()> callback) {
    try {
        if (!platform::nativeActivity().viewHtml(path))
            throw std::runtime_error("viewHtml: the activity could not show " + path);
        if (callback) callback();
    } catch (const std::exception& e) {
        logFailure(e);
    }
}

void QorApi::viewPDF(const std::string& tagertFilePath, std::function<void()> callback) {
    try {
        if (!platform::nativeActivity().viewPdf(tagertFilePath)) return;
        if (callback) callback();
    } catch (...) {
        // Unlike the other calls, a viewer that fails leaves no log entry.
    }
}
