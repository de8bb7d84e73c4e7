// The engine's log channel, usable from any thread: the console echo and the one handler the
// app writes its log file from.
#include "platform/EngineLog.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace platform {
namespace {
std::mutex handlerMutex;
LogHandler handler;
std::atomic<bool> echo{false};
}  // namespace

const char* logTypeName(LogType type) {
    switch (type) {
        case LogType::Error: return "Error";
        case LogType::Assert: return "Assert";
        case LogType::Warning: return "Warning";
        case LogType::Log: return "Log";
        case LogType::Exception: return "Exception";
    }
    return "Log";
}

void setLogHandler(LogHandler h) {
    std::lock_guard lock(handlerMutex);
    handler = std::move(h);
}

void engineLog(LogType type, const std::string& message, const std::string& stackTrace) {
    consoleEcho(message);
    LogHandler h;
    {
        std::lock_guard lock(handlerMutex);
        h = handler;
    }
    if (h) h(message, stackTrace, type);
}

void consoleEcho(const std::string& text) {
    if (echo.load()) std::fprintf(stderr, "%s\n", text.c_str());
}

void setConsoleEcho(bool enabled) { echo = enabled; }

}  // namespace platform
