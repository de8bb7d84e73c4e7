#pragma once
#include <functional>
#include <optional>
#include <string>

#include "data/t_user.h"
#include "host/SceneBase.h"
#include "platform/ui/Text.h"

// The main menu, the hub after sign-in: check-out, the report list, the trip screen, the two
// schedule documents, the settings, and the Sync button. Every opening runs a synchronisation,
// then (once per sign-in) asks a user still on an initial password for a new one, shows the
// Complete-trip button while the user has a unit in use and the upload hint while changes wait
// for upload. Back asks whether to log out.
class SceneIndex : public SceneBase {
public:
    // ---- Template fields
    platform::Node* SettingBtn = nullptr;
    platform::Node* CheckOutBtn = nullptr;
    platform::Node* ReportBtn = nullptr;
    platform::Node* TripBtn = nullptr;
    platform::Node* Schedule1Btn = nullptr;
    platform::Node* Schedule2Btn = nullptr;
    platform::Node* SyncBtn = nullptr;
    platform::Node* CompleteBtn = nullptr;
    platform::Node* CompleteBtnHelper = nullptr;
    // The last synchronisation's time; a layout may leave it out.
    platform::ui::Text* SyncDate = nullptr;
    // The upload hint.
    platform::Node* TipsText = nullptr;
    // The settings and password panels placed in the scene (their own classes open them).
    platform::Node* UserSettingControl = nullptr;
    platform::Node* PasswordSettingControl = nullptr;

    // The signed-in user's row (empty when the phone has none for the account).
    std::optional<t_user> _user;
    // The first unit in use by the user, for the trip completion.
    std::optional<int> m_vehicleid;
    std::string m_vehicleName;

    // What the settings button, the password question and the trip completion open; the
    // panels' and the trip completion's own code installs them. Null: nothing opens.
    static inline std::function<void(SceneIndex&)> OpenUserSettings;
    // changed: reloads the user row after a successful change.
    static inline std::function<void(SceneIndex&, std::function<void()> changed)> OpenPasswordPanel;
    static inline std::function<void(SceneIndex&)> CompleteTrip;

    bool beforExit() override;
    void InitEnd() override;
    void ViewWillBack() override;

    // Runs a synchronisation (flag: its full-sync flag; the Sync button's) and reports its
    // result as a toast by the code; callback gets the code, whatever it is.
    void Sync(bool flag, std::function<void(const std::string& code)> callback = nullptr);
    // The settings button: the settings panel for the signed-in user.
    void ShowSettings();
    // The password panel for the signed-in user; afterwards the user row is reloaded.
    void ChangePassword();
    // Shows or hides the Complete-trip button by the units in use by the signed-in account.
    void checkUnitInUse();
    // Schedule document 1 or 2 of the data folder's "pdf/" folder, in the PDF viewer.
    void openPDF(int type);
    // The log-out question.
    void LogOut();
    // The upload hint: shown exactly while rows wait for upload.
    void refreshTips();
    // Reloads _user by the signed-in account.
    void reloadUser();

    // The toast a synchronisation's result code gives ("" none); "4" only when flag is set.
    static std::string SyncToast(const std::string& code, bool flag);

    static void RegisterComponents();

protected:
    void start() override;

private:
    // The check-out's redirect, taken by whichever of InitEnd and the start step comes first:
    // the flag is cleared and remembered here, so the other step knows.
    bool takeFromCheckOut();
    void syncEnded(bool flag, const std::string& code, const DateTime& startedAt);

    bool fromCheckOut_ = false;
    bool redirected_ = false;
};
