/*
 * Drives a sign-in from the stored or typed account to the main menu. The start step tidies the
 * local database, then Autologin fills the fields and may call Signin, which the Login button also
 * reaches. Signin picks the server or the local user table; networkReply and LocalLogin both store
 * the account and end in startsync, whose result code syncEnded turns into a message and possibly
 * the menu. Replies arrive later, so callbacks hold a weak handle to the scene and lower the
 * loading counter even when it is gone. The stored last sign-in time links the paths: a network
 * sign-in sets it, some refusals clear it.
 */
#include "scenes/login/SceneLogin.h"

#include <boost/json.hpp>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <utility>
#include <vector>

#include "data/AppConfig.h"
#include "data/AppTool.h"
#include "data/ConstVar.h"
#include "data/CryptUtil.h"
#include "data/FileTool.h"
#include "data/QorSqliteTool.h"
#include "data/QorVar.h"
#include "data/StringUtil.h"
#include "data/t_user.h"
#include "host/UiTool.h"
#include "host/UnDestoryWrapper.h"
#include "host/VeskTrigger.h"
#include "net/HttpUtil.h"
#include "net/QorApi.h"
#include "platform/EngineLog.h"
#include "platform/MainThread.h"
#include "platform/WorkerPool.h"
#include "platform/ui/UiTemplates.h"
#include "scenes/login/LoginApp.h"
#include "scenes/login/LoginTexts.h"
#include "sync/QorSqliteTool+Sync.h"
#include "widgets/ProcessBar.h"

namespace {

using VarnuEnum::LogLevel;

std::string text(std::string_view view) { return std::string(view); }

std::string lower(const std::string& s) { return StringUtil::ToLower(s); }

// Whether the account's row waits for upload with this password (hashed as the offline sign-in
// hashes it, as typed).
bool passwordWaitsForUpload(const std::string& account, const std::string& password) {
    // A null local_status fails the > 0 test, so such a row does not count as waiting. Both hashes
    // are raised to upper case, so the letter case they are stored in does not matter.
    return QorSqliteTool::getCountTable("t_user",
                                        "lower(faccount)=lower(@faccount) and local_status > 0 and "
                                        "upper(fpassword)=upper(@fpassword)",
                                        {{"@faccount", account}, {"@fpassword", CryptUtil::createMD5(password)}}) > 0;
}

void setLastLoginTime(const std::string& value) { AppTool::SetString(std::string(ConstVar::KeyLastLoginTime), value); }

bool databaseExists() {
    // With an error code passed in, exists() returns false on a file system error instead of
    // throwing, so an unreadable path counts as no database.
    std::error_code ec;
    return std::filesystem::exists(QorSqliteTool::dbPath(), ec);
}

// The user name the sign-in stores: last name, a comma, first name.
std::string userName(const t_user& user) { return user.flast_name.value_or("") + "," + user.ffirst_name.value_or(""); }

std::string fidText(const t_user& user) { return user.fid ? std::to_string(*user.fid) : std::string(); }

// "==>method OnSynchronizeFromBack from ... to ... used {m}min and {s}s at scene ..."
std::string syncTimingLine(const DateTime& from, const DateTime& to, const std::string& scene) {
    // Milliseconds: 125000 gives 125000 / 60000 = 2min and 125000 / 1000 % 60 = 5s.
    const int64_t elapsedMs = to - from;
    return "==>method OnSynchronizeFromBack from " + from.format("HH:mm:ss") + " to " + to.format("HH:mm:ss") +
           " used " + std::to_string(elapsedMs / 60000 % 60) + "min and " + std::to_string(elapsedMs / 1000 % 60) +
           "s at scene " + scene;
}

}  // namespace

// ---- Rules

bool SceneLogin::OfflineAllowance(const std::optional<std::string>& lastLoginTime,
                                  const std::optional<std::string>& userDataCacheDays, bool offline,
                                  const DateTime& now) {
    // Being online gives no allowance, which is what sends an online sign-in to the server. The
    // empty text is the state setLastLoginTime("") leaves after a refusal.
    if (!offline || !lastLoginTime || lastLoginTime->empty()) return false;
    const auto last = DateTime::parseExact(*lastLoginTime, LoginTexts::TimeFormat);
    if (!last) return false;
    const std::string days(StringUtil::Trimmed(userDataCacheDays.value_or("")));
    if (days.empty()) return true;
    int64_t n = 0;
    try {
        // stoll stops at the first character it cannot use, so the used length is compared: "7.5"
        // parses as 7 with one of three characters used and is refused. Text without digits or out
        // of range throws and is refused below.
        std::size_t used = 0;
        n = std::stoll(days, &used);
        if (used != days.size()) return false;
    } catch (const std::exception&) {
        return false;
    }
    // With 7 days, a sign-in exactly seven days old still passes and one a second older does not.
    // 0 or a negative count sets no limit.
    return n <= 0 || last->addDays(n) >= now;
}

bool SceneLogin::MayLoginLocally(bool allowance, const std::optional<std::string>& storedAccount,
                                 const std::string& typed) {
    if (!allowance) return false;
    // With "Driver1" stored, typing "driver1" passes and "driver2" does not; with nothing stored,
    // whatever is typed passes and the user table decides.
    return !storedAccount || storedAccount->empty() || lower(*storedAccount) == lower(typed);
}

// Position 0 of a row is Toggle1, so toggle n is read at n - 1. Types outside 1 to 6 switch all
// five off.
std::array<bool, 5> SceneLogin::TogglesForTestType(int index) {
    switch (index) {
        case 1: return {false, true, true, true, false};
        case 2: return {true, false, true, true, false};
        case 3: return {true, true, true, false, false};
        case 4: return {true, true, false, true, false};
        case 5: return {true, true, true, true, false};
        case 6: return {true, false, false, true, true};
        default: return {false, false, false, false, false};
    }
}

std::shared_ptr<SceneLogin::MirroredToggles> SceneLogin::TestToggleMirror() {
    // A function-local static is built once even if threads race for it, so setTestToggles gets
    // one object and every login scene writes into that same one.
    static const std::shared_ptr<MirroredToggles> mirror = [] {
        auto made = std::make_shared<MirroredToggles>();
        LongMerge::setTestToggles(made);
        return made;
    }();
    return mirror;
}

// ---- Start

void SceneLogin::InitEnd() {
    if (UnDestoryWrapper* host = QorVar::unDestoryWrapper) host->Synctext = StatusText;
    // The handlers can outlive the scene, so they hold this weak handle and do nothing once it
    // yields null.
    const platform::Weak<SceneLogin> self(this);
    VeskTrigger::BindEvent(LoginBtn, VarnuEnum::ActionEventType::OnClick, [self](platform::Node*, platform::ui::EventData&) {
        if (SceneLogin* scene = self.get()) scene->LoginClicked();
    });
    // Troubleshooting is the host's overlay button on this screen.
    VeskTrigger::BindEvent(TroubleBtn, VarnuEnum::ActionEventType::OnClick, [](platform::Node*, platform::ui::EventData&) {});
    // Called for its side effect: the mirror is installed with the synchronisation even when the
    // layout has none of the toggles.
    TestToggleMirror();
    // The connections are stored under the toggle's own number, so slot 0 of the six stays empty.
    // A change of one toggle copies all the present ones.
    for (int n = 1; n <= 5; ++n)
        if (platform::ui::Toggle* t = toggle(n))
            toggleMirrors_[static_cast<std::size_t>(n)] = t->onValueChanged().connect([self](bool) {
                if (SceneLogin* scene = self.get()) scene->mirrorToggles();
            });
    // Toggle1 takes the stored flag first; the copy after it then picks up the states the layout
    // gave the other toggles, which have raised no change yet.
    setToggleQuietly(Toggle1, 1, GlobalIsAsyncAllSuccess() > 0);
    mirrorToggles();
    if (TestDropdown)
        testTypeChanged_ = TestDropdown->onValueChanged().connect([self](int index) {
            if (SceneLogin* scene = self.get()) scene->TestTypeChanged(index);
        });
}

void SceneLogin::start() {
    if (MainScrollRect && MainScrollRect->content()) MainScrollRect->content()->rectTransform().setAnchoredPosition({0, 0});
    FileTool::FileLog([this] { Relayout(); }, "Relayout", SceneName);
    FileTool::FileLog(
        [this] {
            // Without scene data, or without the parameter, m_flag stays empty, and Autologin
            // treats that as a request to sign in.
            const std::any flag = SceneData ? SceneData->GetReceiceData("flag") : std::any();
            m_flag = flag.has_value() ? std::optional<std::string>(GetValue(flag)) : std::nullopt;
        },
        "flag", SceneName);
    // Raised once here and lowered once on either path below, just before Autologin.
    ShowLoading();
    UnDestoryWrapper* host = QorVar::unDestoryWrapper;
    const platform::Weak<SceneLogin> self(this);
    // Coming from the check-out, the schema patch, the clean-up and the progress bar are skipped
    // and only the automatic sign-in runs.
    if (QorVar::isFromCheckOut) {
        UiTool::RunMethodAsync(host, [self] {
            UnDestoryWrapper::HideLoading(false);
            if (SceneLogin* scene = self.get()) scene->Autologin(scene->m_flag);
        });
        return;
    }
    if (ProcessBar* bar = QorSqliteTool::progressBar()) {
        bar->AutoIncrement(true);
        bar->AutoPoint(true);
        bar->showTotal = false;
        bar->usePercent = false;
        bar->Description(text(LoginTexts::OptimizingLocalData));
        bar->SetHelpText("");
        bar->show(true);
    }
    QorSqliteTool::ResetProgressCancel();
    // Copied for the worker, which must not read the scene: it may be destroyed while the clean-up
    // runs.
    const std::string sceneName = SceneName;
    // The order matters: the schema patch runs before the worker is queued, and Autologin only
    // after the clean-up has returned to the main thread, so no automatic sign-in starts on a
    // database still being tidied.
    UiTool::RunMethodAsync(host, [self, sceneName] {
        if (SceneLogin* scene = self.get()) scene->FixedDataBase();
        platform::workers().run([self, sceneName] {
            FileTool::FileLog(
                [] {
                    // Held for the whole clean-up, so it cannot overlap other work that takes the
                    // same lock.
                    std::lock_guard lock(QorSqliteTool::_lockAsync);
                    QorSqliteTool::DelOldDataNew(14);
                },
                "DelOldDataNew", sceneName);
            // Widgets and the scene are touched on the main thread only. The progress bar and the
            // loading display are taken down before the scene is checked, so they do not stay up
            // when it is gone.
            platform::dispatchToMainThread([self] {
                QorSqliteTool::InvisbleProgress();
                UnDestoryWrapper::HideLoading(false);
                if (SceneLogin* scene = self.get()) scene->Autologin(scene->m_flag);
            });
        });
    });
}

// ---- Automatic sign-in

void SceneLogin::Autologin(const std::optional<std::string>& flag) {
    const std::string f = flag.value_or("");
    // Needs both stored values; if either is missing it returns false and leaves both inputs as
    // they were.
    const auto fill = [this] {
        const std::string account = Account().value_or("");
        const std::string password = Password().value_or("");
        if (account.empty() || password.empty()) return false;
        if (AccountInput) AccountInput->setText(account);
        if (PasswordInput) PasswordInput->setText(password);
        return true;
    };
    // "2" leaves the inputs untouched, unlike "0", which fills them and waits for the button.
    if (f == "2") return;
    if (f == "0") {
        fill();
        return;
    }
    // An absent or empty flag keeps this 1 and goes on to sign in. "3" does too, "-1" stops at the
    // test below, and "1x" stops because only one of its two characters was used.
    int number = 1;
    if (!f.empty()) {
        try {
            std::size_t used = 0;
            number = std::stoi(f, &used);
            if (used != f.size()) return;
        } catch (const std::exception&) {
            return;
        }
    }
    if (number <= 0) return;
    if (!fill()) return;
    // The inputs are filled by now, so the user can still press Login, which does not look at this
    // mark.
    if (GlobalStartingSync() == 1) {
        FileTool::FileLog("Last sync not successed--------------", LogLevel::Info, true);
        return;
    }
    Signin();
}

// ---- Sign-in

std::string SceneLogin::typedAccount() const { return AccountInput ? AccountInput->text() : std::string(); }
std::string SceneLogin::typedPassword() const { return PasswordInput ? PasswordInput->text() : std::string(); }

void SceneLogin::setStatus(const std::string& value) {
    if (StatusText) StatusText->setText(value);
}

void SceneLogin::LoginClicked() {
    // Clears the message of an earlier attempt, so it does not stand beside the outcome of this
    // one.
    setStatus("");
    if (typedAccount().empty()) {
        setStatus(text(LoginTexts::AccountEmpty));
        return;
    }
    if (typedPassword().empty()) {
        setStatus(text(LoginTexts::PasswordEmpty));
        return;
    }
    Signin();
}

void SceneLogin::Signin() {
    // Both sign-in paths read or write the local database, so nothing is tried without it.
    if (!databaseExists()) {
        alert(text(LoginTexts::DatabaseMissing));
        return;
    }
    // Copied now because the reply comes later: the network sign-in must store the password that
    // was sent, even if the inputs have been edited since.
    const std::string account = typedAccount();
    const std::string password = typedPassword();
    QorApi* callApi = UnDestoryWrapper::Api();
    if (!callApi) return;
    // The reserved account switches to the test server, never while changes wait for upload:
    // the refusal is the toast the user sees, so the sign-in stops there.
    if (callApi->switchServerForAccount(account) == QorApi::ServerSwitch::Refused) return;

    // Online, the allowance is false and the request goes out. Offline, a recent enough sign-in of
    // the same account goes to LocalLogin, and anything else is refused without a request.
    const bool offline = !AppTool::LocalNetConnectionStatus();
    const bool allowance = OfflineAllowance(AppTool::GetString(std::string(ConstVar::KeyLastLoginTime)),
                                            UserDataCacheDays(), offline, DateTime::now());
    if (MayLoginLocally(allowance, Account(), account)) {
        LocalLogin();
        return;
    }
    if (offline) {
        alert(text(LoginTexts::OfflineRefused));
        return;
    }
    platform::consoleEcho("NetworkLogin------------------------------");
    LoginApp body;
    body.account = account;
    body.password = password;
    ShowLoading();
    const platform::Weak<SceneLogin> self(this);
    // Exactly one side lowers the loading counter: this handler when the scene is gone,
    // networkReply otherwise. A reply that is not a string is passed on as empty text, which
    // networkReply answers with LocalLogin.
    auto replied = [self, account, password](std::any reply) {
        const auto* textReply = std::any_cast<std::string>(&reply);
        SceneLogin* scene = self.get();
        if (!scene) {
            UnDestoryWrapper::HideLoading(false);
            return;
        }
        scene->networkReply(textReply ? *textReply : std::string(), account, password);
    };
    QorVar::unDestoryWrapper->startRoutine(HttpUtil::postDataSync(QorApi::loginUrl, body.JsonStr(), std::move(replied), 60));
}

void SceneLogin::networkReply(const std::string& reply, const std::string& account, const std::string& password) {
    // Every path lowers the counter the request raised, once, at its end.
    struct Lower {
        SceneLogin* scene;
        ~Lower() { scene->HideLoading(); }
    } lower_{this};
    // These two replies fall back to the local user table, where LocalLogin checks the account and
    // password again as they stand in the inputs.
    if (reply.empty() || reply == "3") {
        LocalLogin();
        return;
    }
    if (reply == "2") {
        alert(text(LoginTexts::LoginHttpError));
        return;
    }
    // This form of parse reports bad text through ec instead of throwing. Bad text and valid JSON
    // that is not an object, such as a bare number, both leave answer null.
    boost::system::error_code ec;
    const boost::json::value value = boost::json::parse(reply, ec);
    const boost::json::object* answer = !ec && value.is_object() ? &value.as_object() : nullptr;
    if (!answer) {
        FileTool::FileLog("Login: the reply is no JSON object", LogLevel::Error);
        alert(text(LoginTexts::LoginHttpError));
        return;
    }
    // if_contains gives null for a missing key, so each use below tests the pointer before the
    // type.
    const boost::json::value* success = answer->if_contains("success");
    const boost::json::value* result = answer->if_contains("result");
    if (success && success->is_bool() && success->as_bool()) {
        // The row is read before anything changes, so a reply that carries none leaves the
        // offline sign-in of every account as it was.
        std::optional<t_user> user;
        try {
            // The user row is accepted as a nested object or as a string that itself holds JSON.
            // Any other type leaves user empty and ends as an unreadable reply.
            if (result && result->is_object()) user = JsonModel::Parse<t_user>(result->as_object());
            else if (result && result->is_string()) user = JsonModel::Parse<t_user>(std::string_view(result->as_string()));
        } catch (const std::exception& e) {
            FileTool::FileLog(e);
        }
        if (!user) {
            FileTool::FileLog("Login: the reply's user row cannot be read", LogLevel::Error);
            alert(text(LoginTexts::LoginHttpError));
            return;
        }
        // Only the account signed in now can sign in offline afterwards; a row whose change has
        // not gone up yet keeps it, its password included, until it is uploaded.
        QorSqliteTool::updateDataToSqliteDB("update t_user set fpassword='' where ifnull(local_status, 0) <= 0", "Login");
        addGlobalAccount(fidText(*user), user->faccount, userName(*user), password);
        // The offline period counts from here. LocalLogin does not renew it, so repeated offline
        // sign-ins cannot stretch the allowed days.
        setLastLoginTime(DateTime::now().format(LoginTexts::TimeFormat));
        // The server's row never replaces a change of it still waiting for upload.
        QorSqliteTool::updateDataToSqliteDB(std::vector<t_user>{*user}, "Login");
        if (UnDestoryWrapper* host = QorVar::unDestoryWrapper) {
            const std::string stored = Account().value_or("");
            host->AddPushUser(stored);
            host->UploadUserAppVersion(stored);
        }
        // startsync raises the loading counter for itself before lower_ lowers the request's, so
        // the display does not drop out between the two.
        startsync();
        return;
    }
    // Only a refusal the app knows withdraws the offline allowance; any other answer is a
    // fault of the reply, and the driver may still sign in offline as before.
    const std::string code =
        success && success->is_bool() && result && result->is_string() ? std::string(result->as_string()) : std::string();
    // A password changed on this phone that has not gone up yet: the server still knows the old
    // one, the phone's row holds the new one, and the first synchronisation takes it up.
    if (code == "2" && passwordWaitsForUpload(account, password)) {
        FileTool::FileLog("Login: the new password has not reached the server yet; signing in locally", LogLevel::Info);
        LocalLogin();
        return;
    }
    std::string_view refusal;
    if (code == "0") refusal = LoginTexts::AccountInvalid;
    else if (code == "1") refusal = LoginTexts::AccountLocked;
    else if (code == "2") refusal = LoginTexts::PasswordWrong;
    if (refusal.empty()) {
        FileTool::FileLog("Login: the reply is neither a sign-in nor a known refusal", LogLevel::Error);
        alert(text(LoginTexts::LoginHttpError));
        return;
    }
    const std::optional<std::string> stored = Account();
    // An empty time makes OfflineAllowance false. It is cleared only when the refused account is
    // the stored one, so a refusal of another account does not cost the stored user the offline
    // sign-in.
    if (stored && !stored->empty() && lower(*stored) == lower(account)) setLastLoginTime("");
    alert(text(refusal));
}

void SceneLogin::LocalLogin() {
    platform::consoleEcho("LocalLogin------------------------------");
    QorApi* callApi = UnDestoryWrapper::Api();
    if (!callApi) return;
    GlobalAttachPath(callApi->getAttachmentsPath());
    const std::string account = typedAccount();
    const std::string password = typedPassword();
    // Codes 2 and 3 also clear the last sign-in time, so the next offline attempt is refused in
    // Signin. A wrong account or password leaves it, and the user can try again offline.
    switch (callApi->validateUser(account, password)) {
        case 0: {
            // The row is fetched separately from the check, so it can still be absent after code
            // 0; that is reported like a wrong sign-in.
            const std::optional<t_user> user = callApi->getUser(account, password);
            if (!user) {
                setStatus(errorStr(text(LoginTexts::LocalWrong)));
                return;
            }
            addGlobalAccount(fidText(*user), user->faccount, userName(*user), password);
            startsync();
            return;
        }
        case 2:
            setStatus(errorStr(text(LoginTexts::LocalLocked)));
            setLastLoginTime("");
            return;
        case 3:
            setLastLoginTime("");
            setStatus(errorStr(text(LoginTexts::LocalNoUsers)));
            return;
        default: setStatus(errorStr(text(LoginTexts::LocalWrong))); return;
    }
}

// ---- First synchronisation

void SceneLogin::startsync() {
    if (!databaseExists()) return;
    QorApi* callApi = UnDestoryWrapper::Api();
    if (!callApi) return;
    // Lowered in the callback whatever the result, and before the scene is looked up.
    ShowLoading();
    const DateTime startedAt = DateTime::now();
    const platform::Weak<SceneLogin> self(this);
    callApi->OnSynchronizeFromBack(isDownLoad, [self, startedAt](std::any result) {
        UnDestoryWrapper::HideLoading(false);
        const auto* code = std::any_cast<std::string>(&result);
        // A result that is not a string becomes empty text, which FirstSyncResult treats as an
        // unknown code: a toast, and no menu.
        const std::string answer = code ? *code : std::string();
        UiTool::RunMethodAsync(QorVar::unDestoryWrapper, [self, answer, startedAt] {
            if (SceneLogin* scene = self.get()) scene->syncEnded(answer, startedAt);
        });
    });
}

void SceneLogin::syncEnded(const std::string& code, const DateTime& startedAt) {
    FileTool::FileLog(syncTimingLine(startedAt, DateTime::now(), SceneName), LogLevel::Info, true);
    platform::consoleEcho("OnSynchronizeFromBack ============ended=====>" + code);
    const FirstSyncEffect effect = FirstSyncResult(code);
    // Only "0" records a synchronisation time. "1", "4" and "5" open the menu too, but leave the
    // earlier time in place.
    if (code == "0") {
        AppTool::SetString(std::string(LoginTexts::KeyLastAsyncTime), DateTime::now().format(LoginTexts::TimeFormat));
        GlobalIssync(1);
    }
    if (!effect.status.empty()) setStatus(effect.status);
    if (!effect.toast.empty()) alert(effect.toast);
    const bool goOn = effect.toMenu;
    if (!goOn) return;
    // Set before navigating, so the menu finds it when it opens.
    QorVar::shouldCheckinitPassword = true;
    NavigationTo("SceneIndex");
}

// The values stand in the order toast, status, toMenu. "1" gives a toast and opens the menu, "2"
// gives a toast and stays here, and "5" opens the menu without a message.
SceneLogin::FirstSyncEffect SceneLogin::FirstSyncResult(const std::string& code) {
    if (code == "0") return {"", successStr(text(LoginTexts::SyncSuccess)), true};
    if (code == "1") return {text(LoginTexts::SyncNetwork), "", true};
    if (code == "2") return {text(LoginTexts::SyncPermission), "", false};
    if (code == "3") return {text(LoginTexts::SyncProgram), "", false};
    if (code == "4") return {"", successStr(text(LoginTexts::SyncUnreachable)), true};
    if (code == "5") return {"", "", true};
    return {text(LoginTexts::SyncUnknown), "", false};
}

// ---- Test aids

platform::ui::Toggle* SceneLogin::toggle(int number) const {
    switch (number) {
        case 1: return Toggle1;
        case 2: return Toggle2;
        case 3: return Toggle3;
        case 4: return Toggle4;
        case 5: return Toggle5;
        default: return nullptr;
    }
}

void SceneLogin::setToggleQuietly(platform::ui::Toggle* t, int number, bool on) {
    // No notification means the change handler does not run, so the mirror is written here, also
    // when the layout lacks the toggle.
    if (t) t->setIsOnWithoutNotify(on);
    TestToggleMirror()->set(number, on);
}

void SceneLogin::mirrorToggles() {
    for (int n = 1; n <= 5; ++n)
        if (platform::ui::Toggle* t = toggle(n)) TestToggleMirror()->set(n, t->isOn());
}

void SceneLogin::TestTypeChanged(int index) {
    QorVar::TestType = index;
    const std::array<bool, 5> row = TogglesForTestType(index);
    for (int n = 1; n <= 5; ++n) setToggleQuietly(toggle(n), n, row[static_cast<std::size_t>(n - 1)]);
    // Replaces the row's first value: type 1 starts with Toggle1 off, but a stored flag above 0
    // turns it on again.
    setToggleQuietly(Toggle1, 1, GlobalIsAsyncAllSuccess() > 0);
}

void SceneLogin::update() {
    // Both conditions are needed, so the panel goes away as soon as the typed account or the
    // current server changes.
    const bool show = AccountInput && AccountInput->text() == AppConfig::testAccount() &&
                      QorApi::CurrentWebServer == QorApi::WEB_SERVER::SERVER_TestRemote;
    // Only a change goes past this point, which keeps the relayout from running on every update.
    if (show == testPanelShown_) return;
    testPanelShown_ = show;
    if (TestPanel) TestPanel->setActive(show);
    Relayout();
}

// ---- Registration

void SceneLogin::RegisterComponents() {
    // The inherited fields are registered first, then this scene's own. The names are the keys the
    // values are bound by, so renaming a member must leave its string alone; isDownLoad, for one,
    // is bound as "IsDownLoad".
    SceneBase::registerFields(platform::registerComponent<SceneLogin>("SceneLogin"))
        .field("AccountInput", &SceneLogin::AccountInput)
        .field("PasswordInput", &SceneLogin::PasswordInput)
        .field("LoginBtn", &SceneLogin::LoginBtn)
        .field("TroubleBtn", &SceneLogin::TroubleBtn)
        .field("StatusText", &SceneLogin::StatusText)
        .field("TestPanel", &SceneLogin::TestPanel)
        .field("TestDropdown", &SceneLogin::TestDropdown)
        .field("Toggle1", &SceneLogin::Toggle1)
        .field("Toggle2", &SceneLogin::Toggle2)
        .field("Toggle3", &SceneLogin::Toggle3)
        .field("Toggle4", &SceneLogin::Toggle4)
        .field("Toggle5", &SceneLogin::Toggle5)
        .field("IsDownLoad", &SceneLogin::isDownLoad);
}
