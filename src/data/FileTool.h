#pragma once
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "data/VarnuEnum.h"

// The app's data folder, its sub-folders, the daily log file and whole-file operations.
namespace FileTool {

// Threshold of the console echo and of the log file.
inline constexpr VarnuEnum::LogLevel CurrentLogLevel = VarnuEnum::LogLevel::Debug;
inline constexpr VarnuEnum::LogLevel CurrentOutLogLevel = VarnuEnum::LogLevel::Info;

// ---- Folders (FileTool.cpp) ----------------------------------------------------------------
// The data root, always ending in "/", created when missing. Resolved once, at first use on
// the main thread, and reused from every thread. Every folder made here and below is 0700 (the
// data holds a password hash and the encrypted sign-in); one that is there already keeps its
// mode.
std::string GetDirPath();
// Root + name, unchanged ("Log" has no trailing "/", "vehicle/" has one); created when missing.
std::string GetDirPath(const std::string& name);
std::string getAttachmentsPath();
// Makes the folder (0700, with its missing parents) unless it is there; throws
// std::filesystem::filesystem_error when it cannot.
void CreateDir(const std::string& path);
// Forgets the resolved data root, so that the next GetDirPath() asks the platform again.
// Only tests need it: the app resolves the root once for the whole run.
void ResetDirPath();

// ---- The log (FileTool+Log.cpp) ------------------------------------------------------------
// Logs text at level (echoed to the console when debug is set); the day's file is made 0600.
// Never throws.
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
// Hooks OnLog into the engine's log channel, replacing any earlier hook, so that it is never
// registered twice. Called by the host's one-time initialisation.
void RegisterOnLog();

// Deletes log files older than `days` whole days. False when anything failed; a file whose
// name is not a date is skipped and the pass goes on with the others.
bool DeleteLogs(int days);

// ---- Files (FileTool+Files.cpp) ------------------------------------------------------------
bool CheckFileNotNull(const std::string& path, bool deleteNull);
void FileWriteImagePhone(const std::string& path, const std::string& bytes);
void SaveFile(const std::string& path, const std::string& bytes);
bool DeleteFiles(const std::string& path);
bool DeleteFolder(const std::string& path, bool deleteSelf);

// ---- Members no flow calls (FileTool+Unused.cpp) -------------------------------------------
// Members no flow of the app calls; kept with the behaviour the rest of the service expects.
std::string GetPlanDataDirPath();
std::string getAttachmentsPathByContext();
std::string GetSchedulePdfDirPath();
std::string GetPdfDirPath();
// Rewrites source (UTF-8) in the named encoding, into dest or back into source when dest is
// empty. Throws when the encoding is unknown or a file cannot be read or written.
void ConvertFileEncoding(const std::string& source, const std::string& dest, const std::string& encoding);
bool FileWrite(const std::string& path, const std::string& text, bool append);
std::string FileRead(const std::string& path);
// As FileRead, always as UTF-8; read errors are thrown.
std::string FileRead(const std::string& path, const std::string& encoding);
std::string FileReadPhone(const std::string& path);
void FileWritePhone(const std::string& path, const std::string& bytes);
bool CopyDirectory(const std::string& source, const std::string& target);
bool DeleteFiles(const std::string& folder, const std::string& suffix);
bool DeleteMultipleFiles(const std::vector<std::string>& paths);
void OpenFolder(const std::string& path);
std::string GetStackTraceModelName();
void DebugLog(const std::string& text, VarnuEnum::LogLevel level);

}  // namespace FileTool
