// The host's server duties around the installed app: the version check at start-up, the push
// client's start and handlers, the push registration of an account and the version report.
#include <any>
#include <boost/json.hpp>
#include <charconv>
#include <string>

#include "data/AppConfig.h"
#include "data/AppTool.h"
#include "data/FileTool.h"
#include "host/SceneBase.h"
#include "host/UnDestoryWrapper.h"
#include "host/VeskViewApi.h"
#include "net/HttpUtil.h"
#include "net/QorApi.h"
#include "net/TAppVersion.h"
#include "net/TUserAppVersion.h"
#include "net/TUserToken.h"
#include "platform/Application.h"
#include "platform/EngineLog.h"
#include "platform/MainThread.h"
#include "platform/Paths.h"

namespace {

// Platform number 2 stands for everything that is neither iPhone nor Android; push registration is
// skipped there.
bool onPhone() { return UnDestoryWrapper::PlatformNumber() != 2; }

// Text of a navigation parameter as a scene stores it; "" when absent or of another kind.
std::string parameterText(const std::any& value) {
    // any_cast matches the exact type only, so each kind a scene may store needs its own attempt.
    // A number such as 1 comes back as "1", and a stored null character pointer as "".
    if (const auto* text = std::any_cast<std::string>(&value)) return *text;
    if (const auto* text = std::any_cast<const char*>(&value)) return *text ? *text : "";
    if (const auto* number = std::any_cast<int>(&value)) return std::to_string(*number);
    return "";
}

// The login scene's "flag" allows a registration: absent or empty, or a whole number above 0
// other than 2 (the main menu passes "0" at sign-out). Anything else does not register.
bool flagAllowsRegistration(const std::string& flag) {
    if (flag.empty()) return true;
    if (flag == "2") return false;
    long long value = 0;
    const auto [end, error] = std::from_chars(flag.data(), flag.data() + flag.size(), value);
    // The whole text must be used up by the number: "1" passes, "3x" leaves an "x" over and fails,
    // and "abc" or a number too large for the type gives an error. "0" and "-1" parse but are not
    // above 0.
    if (error != std::errc() || end != flag.data() + flag.size()) return false;
    return value > 0;
}

}  // namespace

// These numbers also go to the server, as the body of the version check and in the token and
// version records, so changing one changes what is sent.
int UnDestoryWrapper::PlatformNumber() {
    switch (platform::runtimePlatform()) {
        case platform::RuntimePlatform::IPhone: return 0;
        case platform::RuntimePlatform::Android: return 1;
        default: return 2;
    }
}

// The check's request, after the current frame. A background request the user never waits
// for, so it is exempt from "run until idle", like the server probe.
static platform::Routine lateVersionCheck(UnDestoryWrapper* host, std::string url) {
    co_await platform::nextFrame();
    const int platformNumber = UnDestoryWrapper::PlatformNumber();
    // Runs when the reply is in. Every reply that does not clearly announce a newer version ends
    // quietly, so the user sees a message box or nothing at all.
    auto answered = [host, platformNumber](std::any reply, std::any) {
        const auto* text = std::any_cast<std::string>(&reply);
        if (!text || text->empty() || AppTool::IsWWWError(*text)) return;
        TAppVersion version;
        try {
            const boost::json::value parsed = boost::json::parse(*text);
            const auto* object = parsed.if_object();
            if (!object) return;
            const auto* success = object->if_contains("success");
            const auto* result = object->if_contains("result");
            // The types are checked before the values are read: a "success" given as the text
            // "true" is refused, just as a missing or non-object "result" is.
            if (!success || !success->is_bool() || !success->get_bool() || !result || !result->is_object()) return;
            version = JsonModel::Parse<TAppVersion>(result->get_object());
        } catch (const std::exception& e) {
            FileTool::FileLog(std::string("getLateAppVersion reply not read: ") + e.what(),
                              VarnuEnum::LogLevel::Warn);
            return;
        }
        if (!version.isNew(platform::appVersion())) return;
        const std::optional<int32_t> tag = version.update_tag;
        // 0 makes the update optional and 1 compulsory. A missing tag or any other number shows no
        // message, even when the version is newer.
        if (!tag || (*tag != 0 && *tag != 1)) return;
        const bool compulsory = *tag == 1;
        auto openStore = [platformNumber] {
            // Off the phones the page is an empty string and the button opens nothing. The
            // reference keeps that temporary string alive until the end of the lambda.
            const std::string& page = platformNumber == 0   ? AppConfig::storePageIPhone()
                                      : platformNumber == 1 ? AppConfig::storePageAndroid()
                                                            : std::string();
            if (!page.empty()) platform::urlOpener().openUrl(page);
        };
        auto declined = [host, compulsory, platformNumber] {
            // Turning down a compulsory update ends the app on phones only; elsewhere the refusal
            // has no further effect here.
            if (compulsory && platformNumber != 2) host->ExitApp();
        };
        VeskViewApi::MessageBox(compulsory ? "here’s a new version available.  Update is required to continue.  "
                                             "Please go to the app store to update it.  Do you want to update now?"
                                           : "There’s a new version available, please go to the app store to "
                                             "update it.  Do you want to update now?",
                                openStore, host->GameUiMain, declined, "Yes", compulsory ? "Exit App" : "No", "", true, 0);
    };
    platform::Routine post = HttpUtil::postDataSync2(url, std::to_string(platformNumber), answered, 15);
    co_await std::move(post);
}

// Starts the check and returns at once; the request itself goes out a frame later. The address is
// copied into the routine, so a change of server in between does not affect a check already
// started.
void UnDestoryWrapper::CheckAppVersion() {
    VI_ASSERT_MAIN_THREAD();
    // No spinner around it: it would only meet the first scene's own loading count. The address
    // is the one of the server in use when the check starts.
    startRoutine(lateVersionCheck(this, QorApi::getLateAppVersionUrl)).exemptFromIdle();
}

void UnDestoryWrapper::RegisterPush() {
    VI_ASSERT_MAIN_THREAD();
    // Without an app id there is nothing to start the push client with, so none of the handlers
    // below is ever installed.
    if (!onPhone() || AppConfig::pushAppId().empty()) return;
    platform::PushOptions options;
    options.appId = AppConfig::pushAppId();
    options.verboseLogging = true;
    options.showInFront = true;
    platform::PushHandlers handlers;
    // The handlers reach the host through its weak handle, so a late event after the host is
    // gone does nothing.
    handlers.received = [](const platform::PushNotification& n) {
        if (UnDestoryWrapper* host = QorVar::unDestoryWrapper) host->HandleNotificationReceived(n);
    };
    handlers.opened = [](const platform::PushNotification& n) {
        if (UnDestoryWrapper* host = QorVar::unDestoryWrapper) host->HandleNotificationOpened(n);
    };
    handlers.permissionChanged = [](bool granted) {
        if (UnDestoryWrapper* host = QorVar::unDestoryWrapper) host->PushPermissionObserver(granted);
    };
    handlers.subscriptionChanged = [](const platform::PushSubscriptionState& from,
                                      const platform::PushSubscriptionState& to) {
        if (UnDestoryWrapper* host = QorVar::unDestoryWrapper) host->PushSubscriptionObserver(from, to);
    };
    handlers.emailSubscriptionChanged = [](const std::string& address) {
        if (UnDestoryWrapper* host = QorVar::unDestoryWrapper) host->PushEmailSubscriptionObserver(address);
    };
    // All handlers are set before the start and move into the client with it; one added to the
    // local object afterwards would never be called. The state is logged after the start, so the
    // line shows its outcome.
    platform::pushClient().start(options, std::move(handlers));
    FileTool::FileLog("pushState==>" + platform::pushClient().stateText(), VarnuEnum::LogLevel::Info);
}

void UnDestoryWrapper::HandleNotificationReceived(const platform::PushNotification& notification) {
    platform::consoleEcho("[HandleNotificationReceived] body: " + notification.body);
    platform::consoleEcho("[HandleNotificationReceived] display type: " + notification.displayType);
    // Each received or opened notification overwrites this text, so it holds only the latest one.
    extraMessage = "Notification received with text: " + notification.body;
    platform::consoleEcho(notification.additionalDataJson
                              ? "[HandleNotificationReceived] Additional Data: " + *notification.additionalDataJson
                              : std::string("[HandleNotificationReceived] Additional Data == null"));
}

void UnDestoryWrapper::HandleNotificationOpened(const platform::PushNotification& notification) {
    extraMessage = "Notification opened with text: " + notification.body;
    // A pressed button takes the place of the text set just above, so extraMessage then names the
    // button and not the body.
    if (!notification.pressedButtonId.empty()) extraMessage = "Pressed ButtonId: " + notification.pressedButtonId;
    platform::consoleEcho(notification.additionalDataJson
                              ? "[HandleNotificationOpened] Additional Data: " + *notification.additionalDataJson
                              : std::string("[HandleNotificationOpened] Additional Data == null"));
}

void UnDestoryWrapper::PushPermissionObserver(bool granted) {
    platform::consoleEcho(std::string("[PushPermissionObserver] granted: ") + (granted ? "true" : "false"));
}

void UnDestoryWrapper::PushEmailSubscriptionObserver(const std::string& emailAddress) {
    platform::consoleEcho("[PushEmailSubscriptionObserver] " + emailAddress);
}

// Ties a new subscription to an account. It goes on only when the new state is subscribed and has
// a user id; on the login scene the "flag" parameter must also allow it. The old state is used for
// the console line alone.
void UnDestoryWrapper::PushSubscriptionObserver(const platform::PushSubscriptionState& from,
                                                const platform::PushSubscriptionState& to) {
    VI_ASSERT_MAIN_THREAD();
    platform::consoleEcho(std::string("[PushSubscriptionObserver] subscribed ") + (from.subscribed ? "true" : "false") +
                          " -> " + (to.subscribed ? "true" : "false"));
    platform::consoleEcho("[PushSubscriptionObserver] userId: " + to.userId);
    if (!to.subscribed || to.userId.empty()) return;
    // Null when there is no current scene or it is not a SceneBase. The code below allows for
    // that: the flag then counts as absent, which permits registration, and the account comes from
    // storage.
    auto* scene = dynamic_cast<SceneBase*>(CurrentScene.get());
    if (onLoginScene()) {
        const std::string flag =
            scene && scene->SceneData ? parameterText(scene->SceneData->GetReceiceData("flag")) : std::string();
        if (!flagAllowsRegistration(flag)) return;
    }
    const std::optional<std::string> account = scene ? scene->Account() : SceneBase::StoredAccount();
    // A missing account becomes "", which AddPushUser turns away in its first check.
    AddPushUser(account.value_or(""));
}

// Asks the push client for its ids and then sends them to the server with the account. The loading
// display goes up before the ids are asked for and comes down when the server call reports back,
// or at once if the host has gone by then.
void UnDestoryWrapper::AddPushUser(const std::string& account) {
    VI_ASSERT_MAIN_THREAD();
    // These checks stand before ShowLoading, so that leaving here needs no matching HideLoading.
    if (account.empty() || !AppTool::LocalNetConnectionStatus() || !onPhone()) return;
    ShowLoading();
    // The ids arrive in a callback that may run after the host is gone, so it holds a weak handle
    // instead of this.
    platform::Weak<UnDestoryWrapper> self(this);
    platform::pushClient().requestIds([self, account](const std::string& userId, const std::string& token) {
        UnDestoryWrapper* host = self.get();
        if (!host) {
            HideLoading(false);
            return;
        }
        TUserToken record;
        record.faccount = account;
        // The token only decides whether there is a registration; what is sent is the user id.
        // With an empty token the field goes out empty, as it does in RemovePushUser.
        record.ftoken = token.empty() ? std::string() : userId;
        record.type = PlatformNumber();
        const std::string json = record.JsonStr();
        FileTool::FileLog("*****************" + json, VarnuEnum::LogLevel::Info);
        host->startRoutine(HttpUtil::postDataSync(QorApi::setUserTokenUrl, json, [](std::any) { HideLoading(false); }));
    });
}

// Goes to the same address as AddPushUser, with the same account and platform type but an empty
// ftoken. No ids are needed, so the request starts without asking the push client.
void UnDestoryWrapper::RemovePushUser(const std::string& account) {
    VI_ASSERT_MAIN_THREAD();
    if (account.empty() || !AppTool::LocalNetConnectionStatus() || !onPhone()) return;
    TUserToken record;
    record.faccount = account;
    record.ftoken = std::string();
    record.type = PlatformNumber();
    ShowLoading();
    startRoutine(HttpUtil::postDataSync(QorApi::setUserTokenUrl, record.JsonStr(), [](std::any) { HideLoading(false); }));
}

// Unlike the two push calls this one is not limited to phones. Elsewhere the record goes out with
// its platform field left unset, so the server gets the account and version without a platform
// number from here.
void UnDestoryWrapper::UploadUserAppVersion(const std::string& account) {
    VI_ASSERT_MAIN_THREAD();
    if (account.empty() || !AppTool::LocalNetConnectionStatus()) return;
    TUserAppVersion record;
    record.faccount = account;
    record.current_version = platform::appVersion();
    if (onPhone()) record.platform = PlatformNumber();
    // Raised only once the record is complete and the request is about to start; the reply
    // callback takes it down again.
    ShowLoading();
    startRoutine(
        HttpUtil::postDataSync(QorApi::setUserAppVersionUrl, record.JsonStr(), [](std::any) { HideLoading(false); }));
}
