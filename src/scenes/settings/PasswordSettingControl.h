#pragma once
#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "data/VeskCallBack.h"
#include "data/t_user.h"
#include "host/SubPanel.h"
#include "platform/ui/InputField.h"

// The panel in which the signed-in user chooses a new password: both entries checked, the
// hash of the new one stored in the user row with the initial-password mark cleared, the row
// uploaded when online, and the new password kept for the automatic sign-in. It slides in
// over the main menu from the settings panel, and by itself after the first synchronisation
// of a sign-in while the user still has an initial password. Main thread only.
class PasswordSettingControl : public SubPanel {
public:
    // ---- Template fields
    platform::Node* SaveBtn = nullptr;
    platform::ui::InputField* PasswordInput = nullptr;
    platform::ui::InputField* ConfirmPasswordInput = nullptr;

    VeskCallBack::CallBackFunction _saveEnd;
    std::map<std::string, std::any> _showParams;
    std::shared_ptr<t_user> _user;

    // Show parameters {"user": the t_user row}; slides in with both inputs empty.
    void Show(std::map<std::string, std::any> showParams, VeskCallBack::CallBackFunction saveEnd);
    void Hide();
    // The show parameter of that key; empty when there is none.
    std::any getUrlParam(const std::string& key) const;
    void OnSave();

    // The check of the two entries, each trimmed of blanks and lower-cased, against the stored
    // hash: the toast that refuses them, or "" when they may be saved.
    static std::string checkPasswords(const std::string& password, const std::string& confirm,
                                      const std::optional<std::string>& storedHash);
    // Trimmed of blanks and lower-cased: the form that is hashed and kept for sign-in.
    static std::string normalised(const std::string& password);

    static void RegisterComponents();

protected:
    void awake() override;

private:
    void uploaded(int result, const std::string& password);
    // The hash that the new password must differ from: the one in force before this panel
    // changed the row, while that change has not reached the server; else the row's own.
    std::optional<std::string> hashInForce() const;

    // The account whose row this panel changed without the change having gone up yet, and the
    // row's hash before the change.
    std::optional<std::string> _changedAccount;
    std::optional<std::string> _hashBeforeChange;
};
