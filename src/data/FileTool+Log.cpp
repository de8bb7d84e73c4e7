#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <typeinfo>

#include "data/DateTime.h"
#include "data/FileTool.h"
#include "data/FileTool+Internal.h"
#include "data/QorVar.h"
#include "platform/EngineLog.h"
#include "platform/MainThread.h"

namespace fs = std::filesystem;

namespace FileTool {

namespace internal {

int rank(VarnuEnum::LogLevel level) { return static_cast<int>(level); }

std::string demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(name);
}

}  // namespace internal

namespace {

using namespace internal;
using VarnuEnum::LogLevel;

// Continuation of a multi-line stack text: a line feed, 17 blanks and "=> ", so that the
// lines stand under the first one in the entry.
const std::string kStackIndent = "\n                 => ";

// Appends from the merge workers, the clean-up and the main thread meet in one file; the
// lock keeps their entries whole and the byte-order mark written once.
std::mutex appendMutex;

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
    // The log tells what the user did: open makes it 0600, so no one else can ever read it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    FILE* file = ::fdopen(fd, "ab");
    if (!file) {
        ::close(fd);
        return;
    }
    if (std::fseek(file, 0, SEEK_END) == 0 && std::ftell(file) == 0) std::fputs(kUtf8Bom, file);
    const std::string text = "\r\n" + entry;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

void replaceAll(std::string& text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

}  // namespace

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

}  // namespace FileTool
