// Where the app's folders are: the data folder resolved once from --data-dir or the XDG rules,
// the packaged and resource folders, the platform kind.
#include "platform/Paths.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include "platform/MainThread.h"

namespace platform {
namespace {
std::mutex pathsMutex;
std::string dataPath;
std::string packagePath = VI_DEFAULT_PACKAGE_DIR;
std::string resourcesPath = VI_DEFAULT_RESOURCE_DIR;
RuntimePlatform currentPlatform = RuntimePlatform::Other;
std::atomic<bool> dataPathMainThreadOnly{false};

std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// base + "/" + name, without doubling a "/" that ends base.
std::string joined(std::string base, const char* name) {
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/" + name;
}

std::string defaultDataPath() {
    // A relative XDG_DATA_HOME is invalid and is to be ignored (XDG base directories): it
    // would put the user's data wherever the app happens to be started.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return joined(xdg, "vehicle-inspection");
    if (const char* home = std::getenv("HOME"); home && *home)
        return joined(home, ".local/share/vehicle-inspection");
    return "./vehicle-inspection-data";
}
}  // namespace

std::string persistentDataPath() {
    if (dataPathMainThreadOnly.load() && !isMainThread())
        throw std::runtime_error("the persistent data folder is only available on the main thread");
    std::lock_guard lock(pathsMutex);
    if (dataPath.empty()) dataPath = withoutTrailingSlash(defaultDataPath());
    return dataPath;
}

void setPersistentDataPath(const std::string& path) {
    std::lock_guard lock(pathsMutex);
    dataPath = withoutTrailingSlash(path);
}

void setPersistentDataPathMainThreadOnly(bool mainThreadOnly) { dataPathMainThreadOnly = mainThreadOnly; }

std::string packagedFilesPath() {
    std::lock_guard lock(pathsMutex);
    return packagePath;
}

void setPackagedFilesPath(const std::string& path) {
    std::lock_guard lock(pathsMutex);
    packagePath = withoutTrailingSlash(path);
}

std::string resourcePath() {
    std::lock_guard lock(pathsMutex);
    return resourcesPath;
}

void setResourcePath(const std::string& path) {
    std::lock_guard lock(pathsMutex);
    resourcesPath = withoutTrailingSlash(path);
}

RuntimePlatform runtimePlatform() {
    std::lock_guard lock(pathsMutex);
    return currentPlatform;
}

void setRuntimePlatform(RuntimePlatform p) {
    std::lock_guard lock(pathsMutex);
    currentPlatform = p;
}

std::string appVersion() { return VI_APP_VERSION; }

}  // namespace platform
