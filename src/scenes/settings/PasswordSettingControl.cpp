/*
 * Lets a user set a new password: the entry is checked, its hash is written to the local user row,
 * the current scene is given the new password, and the user table is then uploaded. Show must
 * supply the user row before OnSave can store anything. Between the local write and a confirmed
 * upload, _changedAccount and _hashBeforeChange remember the earlier hash, so the reuse check
 * still compares with that one and a failed upload can be retried with the same password. Only a
 * confirmed upload closes the panel and runs the caller's callback.
 */
#include "scenes/settings/PasswordSettingControl.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "data/AppTool.h"
#include "data/ConstVar.h"
#include "data/CryptUtil.h"
#include "data/DateTime.h"
#include "data/StringUtil.h"
#include "host/ActionRun.h"
#include "host/SceneBase.h"
#include "host/UnDestoryWrapper.h"
#include "host/VeskTrigger.h"
#include "net/QorApi.h"
#include "platform/MainThread.h"
#include "platform/Templates.h"
#include "scenes/settings/UserRowSave.h"

using platform::Node;
using platform::ui::EventData;
using VarnuEnum::ActionEventType;

namespace {

constexpr const char* kNewEmpty = "New password can not be null";
constexpr const char* kConfirmEmpty = "Confirm password can not be null";
constexpr const char* kNotSame = "The two passwords must be the same";
constexpr const char* kUnchanged = "New password cannot be the same as the current password";
constexpr const char* kSaveSuccess = "Save success";
constexpr const char* kSaveFailed = "Save failed";
constexpr const char* kSavedOffline = "Save success,Synchronization failed due to network issues.";

// Goes through unsigned char because std::toupper is undefined for negative char values.
std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Null when there is no host or the current scene is not a SceneBase, so callers test the result.
SceneBase* currentSceneBase() {
    UnDestoryWrapper* host = QorVar::unDestoryWrapper;
    return host ? dynamic_cast<SceneBase*>(host->CurrentScene.get()) : nullptr;
}

}  // namespace

void PasswordSettingControl::awake() {
    SubPanel::awake();
    // The handlers are kept outside this object, so they hold it weakly and do nothing once it is
    // gone.
    const platform::Weak<PasswordSettingControl> self(this);
    if (NavigationBar)
        NavigationBar->Backed = [self] {
            if (self) self->Hide();
        };
    VeskTrigger::BindAction(SaveBtn, StoreActions, [self](Node*, EventData&) {
        if (self) self->OnSave();
    });
}

void PasswordSettingControl::Show(std::map<std::string, std::any> showParams, VeskCallBack::CallBackFunction saveEnd) {
    VI_ASSERT_MAIN_THREAD();
    // Stored before the user row is read, because getUrlParam looks in _showParams.
    _showParams = std::move(showParams);
    _saveEnd = std::move(saveEnd);
    _user = UserRowSave::userFromParam(getUrlParam("user"));
    ShowPanel(true);
    if (PasswordInput) PasswordInput->setTextWithoutNotify("");
    if (ConfirmPasswordInput) ConfirmPasswordInput->setTextWithoutNotify("");
}

void PasswordSettingControl::Hide() { HidePanel(true); }

// An unknown key gives an empty std::any, not an error.
std::any PasswordSettingControl::getUrlParam(const std::string& key) const {
    const auto found = _showParams.find(key);
    return found == _showParams.end() ? std::any() : found->second;
}

// The check, the stored hash and the scene all use this form, so "Abc1" and "abc1" are one
// password. Changing it would make new hashes disagree with those already stored.
std::string PasswordSettingControl::normalised(const std::string& password) {
    return StringUtil::ToLower(UserRowSave::trimBlanks(password));
}

// Returns the text of the first rule broken, or an empty string when the entry may be saved.
// Emptiness is tested before equality, so two empty boxes report the missing new password.
std::string PasswordSettingControl::checkPasswords(const std::string& password, const std::string& confirm,
                                                   const std::optional<std::string>& storedHash) {
    const std::string fresh = normalised(password);
    const std::string again = normalised(confirm);
    if (fresh.empty()) return kNewEmpty;
    if (again.empty()) return kConfirmEmpty;
    if (fresh != again) return kNotSame;
    // A row without a stored hash has nothing the new password could repeat.
    if (storedHash && !storedHash->empty() &&
        upper(CryptUtil::createMD5(fresh)) == upper(*storedHash))
        return kUnchanged;
    return "";
}

void PasswordSettingControl::OnSave() {
    VI_ASSERT_MAIN_THREAD();
    const std::string password = normalised(PasswordInput ? PasswordInput->text() : "");
    const std::string refusal = checkPasswords(PasswordInput ? PasswordInput->text() : "",
                                               ConfirmPasswordInput ? ConfirmPasswordInput->text() : "", hashInForce());
    if (!refusal.empty()) {
        alert(refusal, false, 80);
        return;
    }
    if (!_user) {
        alert(std::string(ConstVar::NoUserRowTip), false, 80);
        return;
    }
    // The row as it was, taken before the fields change, because updateColumns is given both
    // states.
    const t_user before = *_user;
    // Must be read before fpassword is overwritten; afterwards, with no change pending, it would
    // return the new hash.
    const std::optional<std::string> inForce = hashInForce();
    const DateTime now = DateTime::now();
    _user->fpassword = CryptUtil::createMD5(password);
    _user->finitpassword = std::nullopt;
    _user->local_status = 2;
    // Drops the milliseconds: 10:15:30.480 is stored as 10:15:30.000.
    _user->edit_dt = now.addMilliseconds(-now.millisecond());
    // The column list has to name each field set above.
    if (!UserRowSave::updateColumns(*_user, before, "fpassword,finitpassword,local_status,edit_dt", "password save")) {
        alert(kSaveFailed, true);
        return;
    }
    _changedAccount = _user->faccount;
    // On a retry inForce is already the remembered hash, so repeated saves keep the one from
    // before the first change.
    _hashBeforeChange = inForce;
    // The row now signs in with the new password offline: the automatic sign-in follows it at
    // once, whatever the upload does.
    if (SceneBase* scene = currentSceneBase()) scene->Password(password);
    if (!AppTool::LocalNetConnectionStatus()) {
        alert(kSavedOffline, false, 80);
        return;
    }
    UnDestoryWrapper* host = QorVar::unDestoryWrapper;
    if (!host) {
        alert(kSaveFailed, true);
        return;
    }
    ShowLoading();
    const platform::Weak<PasswordSettingControl> self(this);
    // Takes the password by value since the answer arrives after OnSave has returned. If the panel
    // is gone by then, the loading display still has to be taken down, hence the static call.
    auto answered = [self, password](std::any result) {
        const auto* code = std::any_cast<int>(&result);
        // An answer that is not an int becomes -1 and is handled as a failed upload.
        if (self) self->uploaded(code ? *code : -1, password);
        else UnDestoryWrapper::HideLoading(false);
    };
    const auto carried = ActionRun::carry(answered);
    // Started on the host, so the routine does not belong to this panel.
    host->startRoutine(QorApi::goUploadTables("t_user", carried));
}

void PasswordSettingControl::uploaded(int result, const std::string& password) {
    HideLoading();
    // A result of 0 is not enough: this user's own row must also count as uploaded. On failure the
    // remembered hash stays and the panel remains open for another try.
    if (result != 0 || !UserRowSave::rowUploaded(_user ? _user->faccount : std::nullopt)) {
        alert(kSaveFailed, true);
        return;
    }
    // The server holds the new password: it is the one in force now.
    _changedAccount.reset();
    _hashBeforeChange.reset();
    if (SceneBase* scene = currentSceneBase()) scene->Password(password);
    alert(kSaveSuccess, true);
    Hide();
    if (_saveEnd) _saveEnd();
}

// Example: the row holds H1 and a save writes H2, but the upload fails. This still returns H1, so
// entering the same password again is not refused as unchanged. The account is compared without
// regard to case, so a pending change of one user does not affect another shown later.
std::optional<std::string> PasswordSettingControl::hashInForce() const {
    if (!_user) return std::nullopt;
    if (_changedAccount && StringUtil::ToLower(*_changedAccount) == StringUtil::ToLower(_user->faccount.value_or("")))
        return _hashBeforeChange;
    return _user->fpassword;
}

void PasswordSettingControl::RegisterComponents() {
    // The inherited members need their type spelled out because their pointers belong to SubPanel.
    // The leading :: picks the NavigationBar type over the member of that name.
    platform::registerComponent<PasswordSettingControl>("PasswordSettingControl")
        .field<platform::Node*>("PanelRect", &SubPanel::PanelRect)
        .field<MyScrollRect*>("MainScrollRect", &SubPanel::MainScrollRect)
        .field<::NavigationBar*>("NavigationBar", &SubPanel::NavigationBar)
        .field<platform::Node*>("OffSetBar", &SubPanel::OffSetBar)
        .field("SaveBtn", &PasswordSettingControl::SaveBtn)
        .field("PasswordInput", &PasswordSettingControl::PasswordInput)
        .field("ConfirmPasswordInput", &PasswordSettingControl::ConfirmPasswordInput);
}
