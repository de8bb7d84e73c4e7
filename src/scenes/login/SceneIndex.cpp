/*
 * Drives the main menu. InitEnd binds the buttons; start loads the user's local row and runs a
 * synchronisation, whose callback reloads that row, checks for an initial password, looks for a
 * unit in use and updates the upload hint. Right after a check-out both steps stand aside and the
 * report list opens instead. Callbacks that may outlive the scene hold it weakly. Settings and the
 * password panel depend on _user, so it is read again whenever a synchronisation at start or a
 * password change may have altered it.
 */
#include "scenes/login/SceneIndex.h"

#include <any>
#include <utility>
#include <vector>

#include "data/AppTool.h"
#include "data/FileTool.h"
#include "data/QorVar.h"
#include "data/v_vehicleinfo.h"
#include "host/SceneManagerTool.h"
#include "host/UnDestoryWrapper.h"
#include "host/VeskTrigger.h"
#include "host/VeskViewApi.h"
#include "net/QorApi.h"
#include "platform/EngineLog.h"
#include "scenes/login/LoginTexts.h"
#include "widgets/PhotoPanelFields.h"

namespace {

using VarnuEnum::LogLevel;

std::string text(std::string_view view) { return std::string(view); }

// The action is a plain function pointer, so the lambdas passed in cannot capture; they get the
// scene as an argument, once the weak handle has proved it alive.
void bindClick(platform::Node* button, const platform::Weak<SceneIndex>& self, void (*action)(SceneIndex&)) {
    VeskTrigger::BindEvent(button, VarnuEnum::ActionEventType::OnClick, [self, action](platform::Node*, platform::ui::EventData&) {
        if (SceneIndex* scene = self.get()) action(*scene);
    });
}

}  // namespace

// ---- Start

bool SceneIndex::takeFromCheckOut() {
    // Reading the shared flag also clears it, so the answer is kept in fromCheckOut_. InitEnd and
    // start both get true, whichever asks first.
    if (QorVar::isFromCheckOut.exchange(false)) fromCheckOut_ = true;
    return fromCheckOut_;
}

void SceneIndex::InitEnd() {
    if (takeFromCheckOut()) {
        // Keeps a repeated InitEnd from opening the report list twice.
        if (!redirected_) {
            redirected_ = true;
            NavigationTo("SceneInspectionReport");
        }
        return;
    }
    const platform::Weak<SceneIndex> self(this);
    bindClick(SettingBtn, self, [](SceneIndex& s) { s.ShowSettings(); });
    bindClick(CheckOutBtn, self, [](SceneIndex& s) { s.NavigationTo("SceneCheckVehicle"); });
    bindClick(ReportBtn, self, [](SceneIndex& s) { s.NavigationTo("SceneInspectionReport"); });
    bindClick(TripBtn, self, [](SceneIndex& s) { s.NavigationTo("SceneTrip"); });
    bindClick(Schedule1Btn, self, [](SceneIndex& s) { s.openPDF(1); });
    bindClick(Schedule2Btn, self, [](SceneIndex& s) { s.openPDF(2); });
    // A tap passes true, so an unreachable network is reported; the run from start passes false
    // and stays silent about it.
    bindClick(SyncBtn, self, [](SceneIndex& s) {
        const platform::Weak<SceneIndex> again(&s);
        s.Sync(true, [again](const std::string&) {
            if (SceneIndex* scene = again.get()) scene->refreshTips();
        });
    });
    bindClick(CompleteBtn, self, [](SceneIndex& s) {
        if (CompleteTrip) CompleteTrip(s);
    });
}

void SceneIndex::start() {
    // Right after a check-out nothing runs here: InitEnd, before or after this step, opens the
    // report list.
    if (takeFromCheckOut()) return;
    // Read before the synchronisation so the menu has a user while it runs, and again in the
    // callback in case the row has changed.
    reloadUser();
    if (MainScrollRect && MainScrollRect->content()) MainScrollRect->content()->rectTransform().setAnchoredPosition({0, 0});
    Relayout();
    // The host's own synchronisations (the Sync data box, the automatic runs) write their time
    // into the label too.
    if (UnDestoryWrapper* host = QorVar::unDestoryWrapper) host->SyncDate = SyncDate;
    // Shows the last successful run's time until a new success replaces it.
    if (SyncDate) SyncDate->setText(AppTool::GetString(std::string(LoginTexts::KeyLastAsyncTime)));
    const platform::Weak<SceneIndex> self(this);
    Sync(false, [self](const std::string&) {
        SceneIndex* scene = self.get();
        if (!scene) return;
        scene->reloadUser();
        // The exchange makes this a one-time check. A non-empty finitpassword opens the password
        // panel.
        if (QorVar::shouldCheckinitPassword.exchange(false)) {
            if (!scene->_user) scene->alert(text(LoginTexts::NoLocalUser));
            else if (!scene->_user->finitpassword.value_or("").empty()) scene->ChangePassword();
        }
        scene->checkUnitInUse();
        scene->refreshTips();
    });
}

void SceneIndex::reloadUser() {
    // Without the API _user becomes empty, which ShowSettings and ChangePassword answer with an
    // alert.
    QorApi* callApi = UnDestoryWrapper::Api();
    _user = callApi ? callApi->getUserByAccount(Account().value_or("")) : std::nullopt;
}

void SceneIndex::refreshTips() {
    if (TipsText) TipsText->setActive(QorApi::hasNewDataUpload());
}

// ---- Synchronisation

void SceneIndex::Sync(bool flag, std::function<void(const std::string& code)> callback) {
    QorApi* callApi = UnDestoryWrapper::Api();
    // Without the API nothing starts: no loading view appears and the callback does not run.
    if (!callApi) return;
    ShowLoading();
    const DateTime startedAt = DateTime::now();
    const platform::Weak<SceneIndex> self(this);
    callApi->OnSynchronizeFromBack(flag, [self, flag, startedAt, callback = std::move(callback)](std::any result) {
        // The result should be a boxed std::string. Any other type becomes an empty code, which
        // SyncToast reports as an unknown error.
        const auto* code = std::any_cast<std::string>(&result);
        const std::string answer = code ? *code : std::string();
        SceneIndex* scene = self.get();
        if (!scene) {
            // The loading view must be closed even when the scene is gone, so the host does it;
            // the callback is then dropped.
            UnDestoryWrapper::HideLoading(false);
            return;
        }
        scene->HideLoading();
        // Runs before the callback, so the new time is already stored and shown when the caller
        // continues.
        scene->syncEnded(flag, answer, startedAt);
        if (callback) callback(answer);
    });
}

void SceneIndex::syncEnded(bool flag, const std::string& code, const DateTime& startedAt) {
    const DateTime now = DateTime::now();
    const int64_t elapsedMs = now - startedAt;
    // The elapsed milliseconds are split into minutes and seconds: 125000 gives 2min and 5s.
    FileTool::FileLog("==>method OnSynchronizeFromBack from " + startedAt.format("HH:mm:ss") + " to " +
                          now.format("HH:mm:ss") + " used " + std::to_string(elapsedMs / 60000 % 60) + "min and " +
                          std::to_string(elapsedMs / 1000 % 60) + "s at scene " + SceneName,
                      LogLevel::Info, true);
    platform::consoleEcho("OnSynchronizeFromBack ============ended=====>" + code);
    // Only code "0" moves the stored time; after a failure the label keeps the earlier success.
    if (code == "0") {
        const std::string at = now.format(LoginTexts::TimeFormat);
        AppTool::SetString(std::string(LoginTexts::KeyLastAsyncTime), at);
        if (SyncDate) SyncDate->setText(at);
    }
    if (const std::string toast = SyncToast(code, flag); !toast.empty()) alert(toast);
}

// An empty answer means no toast: for "0" and "5", and for "4" when flag is false. Codes not
// listed, the empty one included, get the unknown-error text.
std::string SceneIndex::SyncToast(const std::string& code, bool flag) {
    if (code == "0" || code == "5") return "";
    if (code == "1") return text(LoginTexts::SyncNetwork);
    if (code == "2") return text(LoginTexts::SyncPermission);
    if (code == "3") return text(LoginTexts::SyncProgram);
    if (code == "4") return flag ? text(LoginTexts::SyncUnreachable) : "";
    return text(LoginTexts::SyncUnknown);
}

// ---- Panels, units, documents

void SceneIndex::ShowSettings() {
    if (!_user) {
        alert(text(LoginTexts::NoLocalUser));
        return;
    }
    if (OpenUserSettings) OpenUserSettings(*this);
}

void SceneIndex::ChangePassword() {
    if (!_user) {
        alert(text(LoginTexts::NoLocalUser));
        return;
    }
    if (!OpenPasswordPanel) return;
    const platform::Weak<SceneIndex> self(this);
    // The panel's callback reloads the user, so _user does not keep the row from before the
    // change.
    OpenPasswordPanel(*this, [self] {
        if (SceneIndex* scene = self.get()) scene->reloadUser();
    });
}

void SceneIndex::checkUnitInUse() {
    ShowLoading();
    QorApi* callApi = UnDestoryWrapper::Api();
    // A missing API counts as no units, which hides the complete button. Otherwise the first unit
    // of the list is the one remembered.
    const std::vector<v_vehicleinfo> units =
        callApi ? callApi->initAllVehicheTrip(Account().value_or(""), "1") : std::vector<v_vehicleinfo>();
    if (!units.empty()) {
        if (CompleteBtn) CompleteBtn->setActive(true);
        m_vehicleid = units.front().vehicleid;
        m_vehicleName = units.front().name.value_or("");
    } else if (CompleteBtn) {
        CompleteBtn->setActive(false);
    }
    if (CompleteBtnHelper) CompleteBtnHelper->setActive(true);
    HideLoading();
    // The button may just have appeared or vanished, so the layout is redone last.
    Relayout();
}

void SceneIndex::openPDF(int type) {
    // Type 2 gives "Standard_13_Schedule2_March_2009.pdf" in the pdf folder, so the files there
    // must keep this naming.
    const std::string path =
        FileTool::GetDirPath("pdf/") + "Standard_13_Schedule" + std::to_string(type) + "_March_2009.pdf";
    platform::consoleEcho(path);
    QorApi::viewPDF(path);
}

// ---- Leaving

void SceneIndex::LogOut() {
    const platform::Weak<SceneIndex> self(this);
    VeskViewApi::MessageBox(
        text(LoginTexts::LogOutQuestion),
        [self] {
            SceneIndex* scene = self.get();
            if (!scene) return;
            // The push user is removed before going back, while the scene can still supply the
            // account.
            if (UnDestoryWrapper* host = QorVar::unDestoryWrapper) host->RemovePushUser(scene->Account().value_or(""));
            SceneManagerTool::BackPreScence();
        },
        Root ? &Root->node() : &node(), nullptr, "Yes", "No");
}

// Refuses the exit and asks instead; leaving happens from the message box's handler.
bool SceneIndex::beforExit() {
    LogOut();
    return false;
}

void SceneIndex::ViewWillBack() {
    SceneBase::ViewWillBack();
    // The flag is handed over as the text "0", not as a number.
    if (SceneData) SceneData->SetPreNavigationData("flag", std::string("0"));
}

void SceneIndex::RegisterComponents() {
    // The calls nest: the base scene's fields are added first, then the photo panel's, then the
    // menu's own.
    RegisterPhotoPanelFields(SceneBase::registerFields(platform::registerComponent<SceneIndex>("SceneIndex")))
        .field("SettingBtn", &SceneIndex::SettingBtn)
        .field("CheckOutBtn", &SceneIndex::CheckOutBtn)
        .field("ReportBtn", &SceneIndex::ReportBtn)
        .field("TripBtn", &SceneIndex::TripBtn)
        .field("Schedule1Btn", &SceneIndex::Schedule1Btn)
        .field("Schedule2Btn", &SceneIndex::Schedule2Btn)
        .field("SyncBtn", &SceneIndex::SyncBtn)
        .field("CompleteBtn", &SceneIndex::CompleteBtn)
        .field("CompleteBtnHelper", &SceneIndex::CompleteBtnHelper)
        .field("SyncDate", &SceneIndex::SyncDate)
        .field("TipsText", &SceneIndex::TipsText)
        .field("UserSettingControl", &SceneIndex::UserSettingControl)
        .field("PasswordSettingControl", &SceneIndex::PasswordSettingControl);
}
