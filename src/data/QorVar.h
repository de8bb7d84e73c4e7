#pragma once
#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Process-wide state: the flags by which the sync engine, the scenes and the host tell each
// other what is going on, and the failed-attachment lists. Flags that worker threads touch are
// atomics. Higher layers reopen the namespace for their own share (the host:
// host/UnDestoryWrapper.h).
namespace QorVar {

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

// ---- Row ids, report names, request numbers and stored objects -------------------------
// The ids and names reach the server with the rows, so their forms are fixed.

// A new random GUID: 32 lower-case hexadecimal digits in groups 8-4-4-4-12 with hyphens (36
// characters) without a format; otherwise by the standard format code N, D, B, P or X.
std::string NewGuid(const std::string& format = "");
// The numeric id of a row made on the phone: "2", the fid with at least four digits (nothing
// without one) and the whole milliseconds since 2020-01-01 00:00 UTC, read as a number. The
// millisecond part never repeats within the process: when the clock has not moved past the
// last one issued, the last + 1 is used, so ids drawn in a tight loop stay distinct and
// increasing. 0 (logged) when it cannot be built.
int64_t getRuleNum(std::optional<int> userFid);
// getRuleNum with the fid of the account's t_user row; throws std::runtime_error without one.
int64_t getRuleNumByAccount(const std::string& account);
std::string getRuleNumStrByAccount(const std::string& account);
// "B" + fid + "-" ("B" without a user row) + the first 8 digits of the local milliseconds
// since local 2020-01-01 00:00:00. It repeats within 10 seconds for one user: find a saved
// report by its id, not by this name.
std::string createInspectionName2(const std::string& account);
// "M" + fid + "-" (or "M") followed by getMaxRequestNumByPref of that prefix.
std::string createRequestNum(const std::string& account);
// 1 + the largest number after the prefix among the maintenance_request numbers that start
// with it; 1 when there is none or the query fails.
int getMaxRequestNumByPref(const std::string& prefix);

namespace stored_detail {
void setText(const std::string& key, const std::string& text, bool rsa);
// "" when the key is absent.
std::string getText(const std::string& key, bool rsa);
}  // namespace stored_detail

// A row (its JSON text, "" for none) or a list of rows (a JSON array) stored as a preference,
// encrypted with rsa; the readers give none or an empty list for an empty value.
template <class T>
void addGlobalData(const std::string& key, const T* row, bool rsa) {
    stored_detail::setText(key, row ? row->JsonStr() : std::string(), rsa);
}
template <class T>
void addGlobalDatas(const std::string& key, const std::vector<T>& rows, bool rsa) {
    stored_detail::setText(key, T::template GetListString<T>(rows), rsa);
}
template <class T>
std::optional<T> getGlobalData(const std::string& key, bool rsa) {
    const std::string text = stored_detail::getText(key, rsa);
    if (text.empty()) return std::nullopt;
    return T::template Parse<T>(text);
}
template <class T>
std::vector<T> getGlobalDatas(const std::string& key, bool rsa) {
    return T::template getListByString<T>(stored_detail::getText(key, rsa));
}

}  // namespace QorVar
