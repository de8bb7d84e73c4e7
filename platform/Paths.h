#pragma once
#include <string>

namespace platform {

// The per-user folder in which the app keeps its database, attachments, logs and
// preferences: --data-dir when given, else $XDG_DATA_HOME/vehicle-inspection when that is an
// absolute path, else ~/.local/share/vehicle-inspection. Never the install or packaged folder.
// Resolved once; setPersistentDataPath("") makes the next call resolve it again.
std::string persistentDataPath();
void setPersistentDataPath(const std::string& path);
// Some mobile platforms give the persistent data folder only to the main thread. With this
// set, persistentDataPath() throws std::runtime_error when called from any other thread, so
// tests can reproduce that platform. Off by default: the desktop answers on every thread.
void setPersistentDataPathMainThreadOnly(bool mainThreadOnly);

// The read-only folder of files packaged with the app (seed database, schedule PDFs, cfg).
std::string packagedFilesPath();
void setPackagedFilesPath(const std::string& path);

// The folder of packaged resources (view templates, sql scripts, keys).
std::string resourcePath();
void setResourcePath(const std::string& path);

// Platform the app runs on; the desktop build is "other".
enum class RuntimePlatform { Android, IPhone, Other };
RuntimePlatform runtimePlatform();
void setRuntimePlatform(RuntimePlatform platform);

// The app's version text.
std::string appVersion();

}  // namespace platform
