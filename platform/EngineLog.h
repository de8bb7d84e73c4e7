#pragma once
#include <functional>
#include <string>

namespace platform {

// The engine's log channel: plain messages, warnings, errors, assertions and exceptions,
// each with a stack text. The app hooks it to write the engine's problems to its log file.
enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };
const char* logTypeName(LogType type);

using LogHandler = std::function<void(const std::string& message, const std::string& stackTrace, LogType type)>;

// Registers the one handler of the channel, replacing any earlier one; nullptr removes it.
void setLogHandler(LogHandler handler);
// Sends a message through the channel: echoed to the console and passed to the handler.
void engineLog(LogType type, const std::string& message, const std::string& stackTrace = "");
// Console echo only (the engine console; stderr on the desktop). Silenced by setConsoleEcho.
void consoleEcho(const std::string& text);
void setConsoleEcho(bool enabled);

}  // namespace platform
