#include "data/FileTool.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "data/FileTool+Internal.h"
#include "platform/EngineLog.h"
#include "platform/Paths.h"

namespace fs = std::filesystem;

namespace FileTool {
namespace {

std::mutex rootMutex;
std::string dataRoot;  // empty until resolved

}  // namespace

namespace internal {

void createPrivateFolders(const fs::path& path) {
    fs::path partial;
    for (const fs::path& part : path) {
        partial /= part;
        if (part.empty() || part == part.root_path()) continue;
        std::error_code ec;
        if (fs::is_directory(partial, ec)) continue;
        // The mode goes to mkdir itself: a folder set to 0700 afterwards would stand open to
        // others for a moment, long enough for them to open it.
        if (::mkdir(partial.c_str(), 0700) == 0) continue;
        const int error = errno;
        if (error == EEXIST && fs::is_directory(partial, ec)) continue;  // made meanwhile by another thread
        throw fs::filesystem_error("cannot create folder", partial, std::error_code(error, std::generic_category()));
    }
}

}  // namespace internal

std::string GetDirPath() {
    std::lock_guard lock(rootMutex);
    if (dataRoot.empty()) {
        // The desktop stand-in keeps everything under the per-user folder the platform
        // names, whatever platform it pretends to be.
        std::string root = platform::persistentDataPath();
        if (root.empty() || root.back() != '/') root += '/';
        dataRoot = root;
    }
    if (!fs::exists(dataRoot)) {
        internal::createPrivateFolders(dataRoot);
        platform::consoleEcho(dataRoot);
    }
    return dataRoot;
}

std::string GetDirPath(const std::string& name) {
    const std::string path = GetDirPath() + name;
    if (!fs::exists(path)) {
        internal::createPrivateFolders(path);
        platform::consoleEcho(path);
    }
    return path;
}

void CreateDir(const std::string& path) {
    if (!fs::exists(path)) internal::createPrivateFolders(path);
}

std::string getAttachmentsPath() { return GetDirPath("attachments/"); }

void ResetDirPath() {
    std::lock_guard lock(rootMutex);
    dataRoot.clear();
}

}  // namespace FileTool
