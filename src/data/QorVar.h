#pragma once
#include <any>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class UnDestoryWrapper;

// Process-wide state: the host, the flags by which the sync engine, the scenes and the host
// tell each other what is going on, and the failed-attachment lists. Flags that worker
// threads touch are atomics.
namespace QorVar {

// The persistent application host (set by the scene base and the host's initialisation).
inline UnDestoryWrapper* unDestoryWrapper = nullptr;
// How the data layer learns the name of the host's current scene without knowing the host:
// the host installs it. Empty until then.
inline std::function<std::string()> currentSceneName;

// Nothing reads or writes it besides its initialiser.
inline std::map<std::string, std::any> GlobalDic;

inline int TestType = -1;
inline std::atomic<bool> shouldCheckinitPassword{false};
inline std::atomic<bool> isAsyncing{false};
inline std::atomic<bool> isAsyncingInspectionObj{false};
inline std::atomic<bool> isAsyncingInspectionObjTimeOut1{false};
inline std::atomic<bool> isAsyncingInspectionObjTimeOut2{false};
inline std::atomic<bool> _isResetingAsyncing{false};
inline std::atomic<bool> isFromCheckOut{false};

// The cancel flag as the sync engine's callers name it.
inline bool isResetingAsyncing() { return _isResetingAsyncing.load(); }
inline void isResetingAsyncing(bool value) { _isResetingAsyncing = value; }

inline constexpr int timeOut = 60;
inline constexpr int shortTimeOut = 60;
inline constexpr int checkTimeOut = 15;

inline std::atomic<int> accountfailedcount{0};
inline std::mutex lockAttachment;
// No reader or writer.
inline std::any tempObj;

// Failed-attachment lists kept in the plain preferences ("GlobalDownloadFailedAttachPaths"
// with isDownLoad, else "GlobalUploadFailedAttachPaths"), comma-separated.
// The entries of the chosen list; empty when the value is empty or absent. Reads without the
// lock, so it may see the list from just before a concurrent update.
std::vector<std::string> GetFailedAttachments(bool isDownLoad);
// Adds (isAdd) or removes each comma-separated entry of paths, under lockAttachment; the
// preference is rewritten only when the list changed.
void RefreshFailedAttachments(const std::string& paths, bool isDownLoad, bool isAdd);

// Scratch texts of the report editor, stored as plain preferences. Nothing calls them.
void getGlobalTempChangeForReport(const std::string& text);
std::string getGlobalTempChangeForReport();
void setGlobalNewItems(const std::string& text);
std::string getGlobalNewItems();
void setGlobalOldSel(const std::string& text);
std::string getGlobalOldSel();
void addGlobalTempNotesItems(const std::string& text);
std::string getGlobalTempNotesItems();

// Layout factors; both 1.
inline float GetTempFactor() { return 1.0f; }
inline float GetFontScale() { return 1.0f; }

// Row ids, report names and request numbers are declared below by the data layer's id
// generators.

}  // namespace QorVar
