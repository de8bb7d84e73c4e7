#pragma once
#include <exception>
#include <functional>
#include <string>

#include "data/VarnuEnum.h"

// The app's data folder, its sub-folders, the daily log file and whole-file operations.
namespace FileTool {

// Threshold of the console echo and of the log file.
inline constexpr VarnuEnum::LogLevel CurrentLogLevel = VarnuEnum::LogLevel::Debug;
inline constexpr VarnuEnum::LogLevel CurrentOutLogLevel = VarnuEnum::LogLevel::Info;

// The data root, always ending in "/", created when missing. Resolved once, at first use on
// the main thread, and reused from every thread.
std::string GetDirPath();
// Root + name, unchanged ("Log" has no trailing "/", "vehicle/" has one); created when missing.
std::string GetDirPath(const std::string& name);
std::string getAttachmentsPath();

// Logs text at level (echoed to the console when debug is set). Never throws.
void FileLog(const std::string& text, VarnuEnum::LogLevel level = VarnuEnum::LogLevel::Info, bool debug = false);
// Writes an already-built entry when its level reaches the file threshold.
void FileLog1(const std::string& entry, VarnuEnum::LogLevel level);
// Logs the exception's text at outLevel; logLevel is not used.
void FileLog(const std::exception& exception, VarnuEnum::LogLevel logLevel = VarnuEnum::LogLevel::Error,
             VarnuEnum::LogLevel outLevel = VarnuEnum::LogLevel::Error);
// The timed step: runs callback, logs how long it took at Info, catches and logs what it throws.
void FileLog(const std::function<void()>& callback, const std::string& methodName, const std::string& sceneName);

// The engine's log-message hook (warnings, errors, assertions, exceptions go to the file).
void OnLog(const std::string& message, const std::string& stacktrace, int type);

// Deletes log files older than `days` whole days. False when anything failed.
bool DeleteLogs(int days);

bool CheckFileNotNull(const std::string& path, bool deleteNull);
void FileWriteImagePhone(const std::string& path, const std::string& bytes);
void SaveFile(const std::string& path, const std::string& bytes);
bool DeleteFiles(const std::string& path);
bool DeleteFolder(const std::string& path, bool deleteSelf);

}  // namespace FileTool
