// The signed-in user and the server-delivered settings, kept in the stored preferences. The
// getters ask HasKey first: an absent encrypted value must read as "none", not as a failed
// decryption of the empty text.
#include <string>

#include "data/AppTool.h"
#include "data/ConstVar.h"
#include "host/SceneBase.h"

namespace {

// The true handed to GetString must match the one setText hands to SetString, so the two helpers
// have to change together. The copy into k is there because the key arrives as a string_view,
// while the store is called with a std::string.
std::optional<std::string> getText(std::string_view key) {
    const std::string k(key);
    if (!AppTool::HasKey(k)) return std::nullopt;
    return AppTool::GetString(k, true);
}

// Unlike setNumber, this makes no choice for an absent value: the nullopt itself goes on to
// SetString.
void setText(std::string_view key, const std::optional<std::string>& value) {
    AppTool::SetString(std::string(key), value, true);
}

// The absent value is -1 here and not nullopt, so a caller cannot tell a stored -1 from a key that
// was never written. Flags kept through this getter should therefore not give -1 a meaning of its
// own.
int getInt(std::string_view key) {
    const std::string k(key);
    if (!AppTool::HasKey(k)) return -1;
    return AppTool::GetInt(k);
}

// Absence stays apart from every number: a stored 0 comes back as 0.0, a missing key as nullopt.
std::optional<double> getNumber(std::string_view key) {
    const std::string k(key);
    if (!AppTool::HasKey(k)) return std::nullopt;
    return AppTool::GetDouble(k);
}

// Deleting the key is what makes nullopt survive the round trip, because getNumber decides by
// HasKey. Writing some number in its place would come back as a real setting.
void setNumber(std::string_view key, std::optional<double> value) {
    if (value) AppTool::SetDouble(std::string(key), *value);
    else AppTool::DeleteKey(std::string(key));
}

}  // namespace

// Here and for Account() the member goes through the static getter, so code with a scene and code
// without one read the same key. In the pairs below, the overload without an argument reads and
// the one with an argument writes.
std::optional<std::string> SceneBase::UserId() const { return StoredUserId(); }
std::optional<std::string> SceneBase::StoredUserId() { return getText(ConstVar::KeyUserId); }
void SceneBase::UserId(const std::optional<std::string>& value) { setText(ConstVar::KeyUserId, value); }
std::optional<std::string> SceneBase::Password() const { return getText(ConstVar::KeyPassword); }
void SceneBase::Password(const std::optional<std::string>& value) { setText(ConstVar::KeyPassword, value); }
std::optional<std::string> SceneBase::Account() const { return StoredAccount(); }
std::optional<std::string> SceneBase::StoredAccount() { return getText(ConstVar::KeyAccount); }
int SceneBase::StoredIsAsyncAllSuccess() { return getInt(ConstVar::KeyIsAsyncAllSuccess); }
void SceneBase::Account(const std::optional<std::string>& value) { setText(ConstVar::KeyAccount, value); }
std::optional<std::string> SceneBase::UserName() const { return getText(ConstVar::KeyUserName); }
void SceneBase::UserName(const std::optional<std::string>& value) { setText(ConstVar::KeyUserName, value); }

int SceneBase::GlobalIssync() const { return getInt(ConstVar::KeyIsAsync); }
// Integers are written without the extra flag that setText passes, which matches the plain GetInt
// in getInt.
void SceneBase::GlobalIssync(int value) { AppTool::SetInt(std::string(ConstVar::KeyIsAsync), value); }
int SceneBase::GlobalIsAsyncAllSuccess() const { return StoredIsAsyncAllSuccess(); }
void SceneBase::GlobalIsAsyncAllSuccess(int value) {
    AppTool::SetInt(std::string(ConstVar::KeyIsAsyncAllSuccess), value);
}
int SceneBase::GlobalStartingSync() const { return getInt(ConstVar::KeyGlobalStartingSync); }
void SceneBase::GlobalStartingSync(int value) { AppTool::SetInt(std::string(ConstVar::KeyGlobalStartingSync), value); }

std::optional<std::string> SceneBase::GlobalAttachPath() const { return getText(ConstVar::KeyGlobalAttachPath); }
void SceneBase::GlobalAttachPath(const std::optional<std::string>& value) {
    setText(ConstVar::KeyGlobalAttachPath, value);
}
std::optional<std::string> SceneBase::SafetyIncidentUrl() const { return getText(ConstVar::KeySafetyIncidentUrl); }
void SceneBase::SafetyIncidentUrl(const std::optional<std::string>& value) {
    setText(ConstVar::KeySafetyIncidentUrl, value);
}
std::optional<std::string> SceneBase::LaserficheUrl() const { return getText(ConstVar::KeyLaserficheUrl); }
void SceneBase::LaserficheUrl(const std::optional<std::string>& value) { setText(ConstVar::KeyLaserficheUrl, value); }

std::optional<std::string> SceneBase::UserDataCacheDays() const { return getText(ConstVar::KeyUserDataCacheDays); }
// Once this has run, the getter finds a text to return: nullopt and "" are both stored as "0",
// while "30" is stored as it is.
void SceneBase::UserDataCacheDays(const std::optional<std::string>& value) {
    setText(ConstVar::KeyUserDataCacheDays, value && !value->empty() ? value : std::optional<std::string>("0"));
}

std::optional<double> SceneBase::OdometerHugeHeight() const { return getNumber(ConstVar::KeyOdometerHugeHeight); }
void SceneBase::OdometerHugeHeight(std::optional<double> value) { setNumber(ConstVar::KeyOdometerHugeHeight, value); }
std::optional<double> SceneBase::HourHugeHeight() const { return getNumber(ConstVar::KeyHourHugeHeight); }
void SceneBase::HourHugeHeight(std::optional<double> value) { setNumber(ConstVar::KeyHourHugeHeight, value); }
// These two repeat the keys of the member getters above and are not called by them, so a changed
// key must be changed in both places.
std::optional<double> SceneBase::StoredOdometerHugeHeight() { return getNumber(ConstVar::KeyOdometerHugeHeight); }
std::optional<double> SceneBase::StoredHourHugeHeight() { return getNumber(ConstVar::KeyHourHugeHeight); }

// The arguments come as id, account, name, password, but the password is written before the name.
// All four have the same type, so swapped arguments still compile. An absent argument is passed on
// to its setter too; it does not mean "keep the old value".
void SceneBase::addGlobalAccount(const std::optional<std::string>& userid, const std::optional<std::string>& account,
                                 const std::optional<std::string>& username,
                                 const std::optional<std::string>& password) {
    UserId(userid);
    Account(account);
    Password(password);
    UserName(username);
}

// The stored user id and user name are left as they were.
void SceneBase::addGlobalAccount0(const std::optional<std::string>& account, const std::optional<std::string>& password) {
    Account(account);
    Password(password);
}

// Each call replaces all five settings, and absent values end differently: a missing height
// deletes its key, and missing cache days become "0".
void SceneBase::setGlobalConfigs(const std::optional<std::string>& safetyIncidentUrl,
                                 const std::optional<std::string>& laserficheUrl,
                                 std::optional<double> odometerHugeHeight, std::optional<double> hourHugeHeight,
                                 const std::optional<std::string>& userDataCacheDays) {
    SafetyIncidentUrl(safetyIncidentUrl);
    LaserficheUrl(laserficheUrl);
    OdometerHugeHeight(odometerHugeHeight);
    HourHugeHeight(hourHugeHeight);
    UserDataCacheDays(userDataCacheDays);
}
