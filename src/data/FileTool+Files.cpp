#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "data/FileTool.h"
#include "data/FileTool+Internal.h"
#include "platform/EngineLog.h"
#include "platform/PackagedFiles.h"

namespace fs = std::filesystem;

namespace FileTool {

namespace internal {

// Writes the whole file; returns the reason on failure, "" on success.
std::string writeAll(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return std::string("cannot open ") + path + ": " + std::strerror(errno);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int writeErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) return std::string("cannot write ") + path + ": " + std::strerror(writeErrno);
    return "";
}

bool isRealDirectory(const fs::path& path) {
    const fs::file_status status = fs::symlink_status(path);
    return fs::is_directory(status);
}

std::vector<fs::path> directSubFolders(const fs::path& folder) {
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(folder))
        if (isRealDirectory(entry.path())) folders.push_back(entry.path());
    return folders;
}

}  // namespace internal

namespace {

using namespace internal;
using VarnuEnum::LogLevel;

// Removes every file of the tree under folder (links count as files and are never followed).
void removeFilesOfTree(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (!isRealDirectory(entry.path())) files.push_back(entry.path());
    for (const auto& file : files) fs::remove(file);
}

// Throws at the first failure, so that the sub-folders after a failing one are left alone.
void deleteTree(const fs::path& path) {
    if (!isRealDirectory(path)) {
        fs::remove(path);  // a missing path is no error
        return;
    }
    removeFilesOfTree(path);
    for (const auto& sub : directSubFolders(path)) deleteTree(sub);
    fs::remove(path);
}

}  // namespace

bool CheckFileNotNull(const std::string& path, bool deleteNull) {
    try {
        if (!fs::is_regular_file(path)) return false;
        if (fs::file_size(path) > 0) return true;
        if (!deleteNull) return true;
        fs::remove(path);
        return false;
    } catch (...) {
        return false;
    }
}

void FileWriteImagePhone(const std::string& path, const std::string& bytes) {
    // A picture cut short by a full disk would still open as one in the lists (its first rows
    // or nothing at all): it is written beside the path and put in place only when whole.
    if (!platform::writeFileReplacing(path, bytes))
        platform::engineLog(platform::LogType::Error, "FileWriteImagePhone: cannot write " + path + " whole");
}

void SaveFile(const std::string& path, const std::string& bytes) {
    const std::string error = writeAll(path, bytes);
    if (!error.empty()) FileLog("SaveFile: " + error, LogLevel::Debug, false);
}

bool DeleteFiles(const std::string& path) {
    try {
        deleteTree(path);
        return true;
    } catch (const std::exception& e) {
        FileLog(e, LogLevel::Debug, LogLevel::Debug);
        return false;
    }
}

bool DeleteFolder(const std::string& path, bool deleteSelf) {
    try {
        if (!isRealDirectory(path)) {
            fs::remove(path);
            return true;
        }
        removeFilesOfTree(path);
        for (const auto& sub : directSubFolders(path)) DeleteFiles(sub.string());
        if (deleteSelf) fs::remove(path);
        return true;
    } catch (const std::exception& e) {
        FileLog(e, LogLevel::Debug, LogLevel::Debug);
        return false;
    }
}

}  // namespace FileTool
