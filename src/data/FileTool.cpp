#include "data/FileTool.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <iconv.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <typeinfo>

#include "data/DateTime.h"
#include "data/QorVar.h"
#include "platform/EngineLog.h"
#include "platform/MainThread.h"
#include "platform/Paths.h"

extern char** environ;

namespace fs = std::filesystem;

namespace FileTool {
namespace {

using VarnuEnum::LogLevel;

constexpr const char* kUtf8Bom = "\xEF\xBB\xBF";
// Continuation of a multi-line stack text: a line feed, 17 blanks and "=> ", so that the
// lines stand under the first one in the entry.
const std::string kStackIndent = "\n                 => ";

std::mutex rootMutex;
std::string dataRoot;  // empty until resolved

// Appends from the merge workers, the clean-up and the main thread meet in one file; the
// lock keeps their entries whole and the byte-order mark written once.
std::mutex appendMutex;

int rank(LogLevel level) { return static_cast<int>(level); }

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "Debug";
        case LogLevel::Info: return "Info";
        case LogLevel::Warn: return "Warn";
        case LogLevel::Error: return "Error";
        case LogLevel::Fatal: return "Fatal";
    }
    return "Info";
}

std::string demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(name);
}

// One frame as backtrace_symbols gives it ("binary(mangled+0x1f) [0x...]"), with the
// function name demangled.
std::string describeFrame(const char* symbol) {
    std::string text = symbol;
    const size_t open = text.find('(');
    const size_t plus = text.find('+', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return text;
    const std::string mangled = text.substr(open + 1, plus - open - 1);
    return text.substr(0, open + 1) + demangle(mangled.c_str()) + text.substr(plus);
}

// The calling thread's stack, innermost frame first, leaving out the `skip` innermost
// frames (the logging code itself).
std::string currentStackText(int skip) {
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    std::unique_ptr<char*, void (*)(void*)> symbols(::backtrace_symbols(frames, count), std::free);
    std::string out;
    for (int i = skip; i < count; ++i) {
        if (i > skip) out += kStackIndent;
        out += symbols ? describeFrame(symbols.get()[i]) : std::string("?");
    }
    return out;
}

std::string buildEntry(const DateTime& time, const std::string& levelText, const std::string& text,
                       const std::string& stack) {
    return time.format("HH:mm:ss") + ":" + levelText + "\r\n      message => " + text +
           "\r\n      stacktrace => " + stack + "\r\n" + std::string(51, '-');
}

// Throws when the folder cannot be obtained (see FileLog1).
std::string todaysLogFile() { return GetDirPath("Log") + "/" + DateTime::now().format("yyyy_MM_dd") + ".log"; }

// Appends "\r\n" + entry; a failure loses the entry, as a log write must never fail its caller.
void appendEntry(const std::string& path, const std::string& entry) {
    std::lock_guard lock(appendMutex);
    FILE* file = std::fopen(path.c_str(), "ab");
    if (!file) return;
    if (std::fseek(file, 0, SEEK_END) == 0 && std::ftell(file) == 0) std::fputs(kUtf8Bom, file);
    const std::string text = "\r\n" + entry;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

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

std::string readAll(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    std::string out;
    char buffer[8192];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, n);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) throw std::runtime_error("cannot read " + path);
    return out;
}

// The text's lines (ended by "\r\n", "\n" or "\r"), each followed by "\r\n".
std::string linesWithCrLf(std::string text) {
    if (text.compare(0, 3, kUtf8Bom) == 0) text.erase(0, 3);
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        out.append(text, start, end - start);
        out += "\r\n";
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
    return out;
}

bool isRealDirectory(const fs::path& path) {
    const fs::file_status status = fs::symlink_status(path);
    return fs::is_directory(status);
}

// Removes every file of the tree under folder (links count as files and are never followed).
void removeFilesOfTree(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (!isRealDirectory(entry.path())) files.push_back(entry.path());
    for (const auto& file : files) fs::remove(file);
}

std::vector<fs::path> directSubFolders(const fs::path& folder) {
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(folder))
        if (isRealDirectory(entry.path())) folders.push_back(entry.path());
    return folders;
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

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool liesInside(const fs::path& target, const fs::path& source) {
    std::string t = lowerCase(fs::absolute(target).lexically_normal().string());
    std::string s = lowerCase(fs::absolute(source).lexically_normal().string());
    while (t.size() > 1 && t.back() == '/') t.pop_back();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return t == s || (t.size() > s.size() && t.compare(0, s.size(), s) == 0 && t[s.size()] == '/');
}

void replaceAll(std::string& text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

}  // namespace

// ---- Folders -------------------------------------------------------------------------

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
        fs::create_directories(dataRoot);
        platform::consoleEcho(dataRoot);
    }
    return dataRoot;
}

std::string GetDirPath(const std::string& name) {
    const std::string path = GetDirPath() + name;
    if (!fs::exists(path)) {
        fs::create_directories(path);
        platform::consoleEcho(path);
    }
    return path;
}

std::string getAttachmentsPath() { return GetDirPath("attachments/"); }

void ResetDirPath() {
    std::lock_guard lock(rootMutex);
    dataRoot.clear();
}

// ---- Logging -------------------------------------------------------------------------

void FileLog(const std::string& text, LogLevel level, bool debug) {
    try {
        if (debug) platform::consoleEcho(text);
        // Below the file threshold the entry would be dropped anyway; skip the stack walk.
        if (rank(level) < rank(CurrentOutLogLevel)) return;
        FileLog1(buildEntry(DateTime::now(), levelName(level), text, currentStackText(2)), level);
    } catch (...) {
    }
}

void FileLog1(const std::string& entry, LogLevel level) {
    if (rank(level) < rank(CurrentOutLogLevel)) return;
    try {
        std::string path;
        try {
            path = todaysLogFile();
        } catch (...) {
            // Some platforms name the data folder only to the main thread: write the entry
            // there, in the file of the day it is written.
            if (!platform::isMainThread()) {
                platform::dispatchToMainThread([entry, level] {
                    if (rank(level) < rank(CurrentOutLogLevel)) return;
                    try {
                        appendEntry(todaysLogFile(), entry);
                    } catch (...) {
                    }
                });
            }
            return;
        }
        appendEntry(path, entry);
    } catch (...) {
    }
}

void FileLog(const std::exception& exception, LogLevel /*logLevel*/, LogLevel outLevel) {
    try {
        const std::string text = demangle(typeid(exception).name()) + ": " + exception.what();
        platform::consoleEcho(text);
        FileLog(text, outLevel, false);
    } catch (...) {
    }
}

void FileLog(const std::function<void()>& callback, const std::string& methodName, const std::string& sceneName) {
    const DateTime start = DateTime::now();
    try {
        if (callback) callback();
    } catch (const std::exception& e) {
        FileLog(e, LogLevel::Error, LogLevel::Error);
    } catch (...) {
        FileLog("unknown exception in " + methodName, LogLevel::Error);
    }
    try {
        const DateTime end = DateTime::now();
        const int64_t elapsedMs = end - start;
        std::string scene = sceneName;
        if (scene.empty() && QorVar::currentSceneName) scene = QorVar::currentSceneName();
        FileLog("==>method " + methodName + " from " + start.format("HH:mm:ss") + " to " + end.format("HH:mm:ss") +
                    " used " + std::to_string(elapsedMs / 60000 % 60) + "min and " +
                    std::to_string(elapsedMs / 1000 % 60) + "s at scene " + scene,
                LogLevel::Info, true);
    } catch (...) {
    }
}

void OnLog(const std::string& message, const std::string& stacktrace, int type) {
    const auto logType = static_cast<platform::LogType>(type);
    switch (logType) {
        case platform::LogType::Error:
        case platform::LogType::Assert:
        case platform::LogType::Warning:
        case platform::LogType::Exception: break;
        default: return;  // plain messages are the app's own console echoes
    }
    try {
        std::string stack = stacktrace;
        if (!stack.empty()) stack.pop_back();
        replaceAll(stack, "\n", kStackIndent);
        FileLog1(buildEntry(DateTime::now(), platform::logTypeName(logType), message, stack), LogLevel::Error);
    } catch (...) {
    }
}

void RegisterOnLog() {
    platform::setLogHandler([](const std::string& message, const std::string& stackTrace, platform::LogType type) {
        OnLog(message, stackTrace, static_cast<int>(type));
    });
}

bool DeleteLogs(int days) {
    std::string folder;
    try {
        folder = GetDirPath() + "Log";
        if (!fs::is_directory(folder)) return true;
    } catch (...) {
        return false;
    }
    const DateTime now = DateTime::now();
    bool ok = true;
    // Names are the date followed by the marker; the tail of the path holds exactly that.
    auto pass = [&](const std::string& extension, size_t tailLength, const std::string& marker) {
        std::vector<std::string> files;
        try {
            for (const auto& entry : fs::recursive_directory_iterator(folder))
                if (entry.is_regular_file() && entry.path().extension() == extension)
                    files.push_back(entry.path().string());
        } catch (...) {
            ok = false;
        }
        for (const auto& path : files) {
            if (path.size() < tailLength) {
                ok = false;
                continue;
            }
            std::string tail = path.substr(path.size() - tailLength);
            replaceAll(tail, marker, "");
            const auto date = DateTime::parseExact(tail, "yyyy_MM_dd");
            // One stray file must not stop retention for good: skip it and go on.
            if (!date) {
                ok = false;
                continue;
            }
            if ((now - *date) / 86400000 <= days) continue;
            std::error_code ec;
            if (fs::remove(path, ec)) platform::consoleEcho(path);
            else if (ec) ok = false;
        }
    };
    pass(".log", 14, ".log");
    pass(".sql", 17, "del.sql");
    return ok;
}

// ---- Files ---------------------------------------------------------------------------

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
    const std::string error = writeAll(path, bytes);
    if (!error.empty()) platform::engineLog(platform::LogType::Error, "FileWriteImagePhone: " + error);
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

// ---- Members no flow calls -----------------------------------------------------------

std::string GetPlanDataDirPath() { return ""; }

std::string getAttachmentsPathByContext() { return getAttachmentsPath(); }

void CreateDir(const std::string& path) {
    if (!fs::exists(path)) fs::create_directories(path);
}

std::string GetSchedulePdfDirPath() {
    const std::string installed = platform::resourcePath();
    platform::consoleEcho(installed + "----------------------------------------installation data folder");
    platform::consoleEcho(platform::packagedFilesPath() + "----------------------------------------packaged files folder");
    return installed;
}

std::string GetPdfDirPath() { return GetDirPath("data/"); }

void ConvertFileEncoding(const std::string& source, const std::string& dest, const std::string& encoding) {
    const std::string input = readAll(source);
    iconv_t converter = ::iconv_open(encoding.c_str(), "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("unknown encoding " + encoding);
    std::string output;
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char buffer[4096];
    bool failed = false;
    while (true) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        const size_t result = ::iconv(converter, inLeft > 0 ? &in : nullptr, &inLeft, &out, &outLeft);
        output.append(buffer, sizeof buffer - outLeft);
        if (result != static_cast<size_t>(-1)) {
            if (inLeft == 0) {
                // Flush any shift state, then stop.
                out = buffer;
                outLeft = sizeof buffer;
                ::iconv(converter, nullptr, nullptr, &out, &outLeft);
                output.append(buffer, sizeof buffer - outLeft);
                break;
            }
        } else if (errno != E2BIG) {
            failed = true;
            break;
        }
    }
    ::iconv_close(converter);
    if (failed) throw std::runtime_error("cannot convert " + source + " to " + encoding);
    const std::string error = writeAll(dest.empty() ? source : dest, output);
    if (!error.empty()) throw std::runtime_error(error);
}

bool FileWrite(const std::string& path, const std::string& text, bool append) {
    FILE* file = std::fopen(path.c_str(), append ? "ab" : "wb");
    if (!file) return false;
    const std::string data = "\r\n" + text;
    const bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    return std::fclose(file) == 0 && written;
}

std::string FileRead(const std::string& path) {
    try {
        if (!fs::is_regular_file(path)) return "";
        return linesWithCrLf(readAll(path));
    } catch (...) {
        return "";
    }
}

std::string FileRead(const std::string& path, const std::string& /*encoding*/) {
    if (!fs::exists(path)) return "";
    return linesWithCrLf(readAll(path));
}

std::string FileReadPhone(const std::string& path) {
    try {
        if (!fs::exists(path)) return "";
        return readAll(path);
    } catch (const std::exception& e) {
        platform::engineLog(platform::LogType::Error, std::string("FileRead: ") + e.what());
        return "";
    }
}

void FileWritePhone(const std::string& path, const std::string& bytes) {
    const std::string error = writeAll(path, bytes);
    if (!error.empty()) platform::engineLog(platform::LogType::Error, "FileWritePhone: " + error);
}

bool CopyDirectory(const std::string& source, const std::string& target) {
    try {
        fs::create_directories(target);
        for (const auto& entry : fs::directory_iterator(source))
            if (!isRealDirectory(entry.path()))
                fs::copy_file(entry.path(), fs::path(target) / entry.path().filename(),
                              fs::copy_options::overwrite_existing);
        // Copying a folder into its own sub-folder would never end.
        if (liesInside(target, source)) {
            FileLog("父目录不能拷贝到子目录！", LogLevel::Error);
            return false;
        }
        for (const auto& sub : directSubFolders(source))
            if (!CopyDirectory(sub.string(), (fs::path(target) / sub.filename()).string())) return false;
        return true;
    } catch (const std::exception& e) {
        FileLog(e, LogLevel::Debug, LogLevel::Debug);
        return false;
    }
}

bool DeleteFiles(const std::string& folder, const std::string& suffix) {
    try {
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const std::string path = entry.path().string();
            if (!isRealDirectory(entry.path()) && path.size() >= suffix.size() &&
                path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
                files.push_back(entry.path());
        }
        for (const auto& file : files) fs::remove(file);
        return true;
    } catch (const std::exception& e) {
        FileLog(e, LogLevel::Debug, LogLevel::Debug);
        return false;
    }
}

bool DeleteMultipleFiles(const std::vector<std::string>& paths) {
    for (const auto& path : paths)
        if (!DeleteFiles(path)) return false;
    return true;
}

void OpenFolder(const std::string& path) {
    std::error_code ec;
    if (!fs::is_directory(path, ec)) return;
    // Given as one argument, not through a shell, so the path needs no quoting.
    const std::string fullPath = fs::absolute(path, ec).string();
    char program[] = "xdg-open";
    std::vector<char> argument(fullPath.begin(), fullPath.end());
    argument.push_back('\0');
    char* argv[] = {program, argument.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return;
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
}

std::string GetStackTraceModelName() {
    static const std::string left_out = "ResponseWrite,ResponseWriteError,";
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    std::vector<std::string> names;
    for (int i = 1; i < count; ++i) {  // from the caller outward
        Dl_info info{};
        if (::dladdr(frames[i], &info) == 0 || !info.dli_sname) break;
        std::string name = demangle(info.dli_sname);
        if (const size_t paren = name.find('('); paren != std::string::npos) name.erase(paren);
        if (const size_t colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
        if (name.empty() || left_out.find(name) != std::string::npos) continue;
        names.push_back(name);
    }
    std::string out;
    for (auto it = names.rbegin(); it != names.rend(); ++it) out += *it + "()->";
    while (!out.empty() && (out.back() == '-' || out.back() == '>')) out.pop_back();
    return out;
}

void DebugLog(const std::string& text, LogLevel level) {
    if (rank(level) >= rank(CurrentLogLevel)) platform::consoleEcho(text);
}

}  // namespace FileTool
