// The host's creation, its one-time initialisation, the loading counter, toasts and quitting.
#include "host/UnDestoryWrapper.h"

#include <string_view>

#include "data/ConstVar.h"
#include "data/DateTime.h"
#include "data/FileTool.h"
#include "data/QorSqliteTool.h"
#include "data/QorVar.h"
#include "host/HostHooks.h"
#include "host/ImageTool.h"
#include "host/SceneBase.h"
#include "host/UiTool.h"
#include "host/VeskViewApi.h"
#include "platform/Application.h"
#include "platform/DeviceServices.h"
#include "platform/Engine.h"
#include "platform/EngineLog.h"
#include "platform/MainThread.h"
#include "platform/Paths.h"
#include "platform/Templates.h"
#include "platform/ui/UiTemplates.h"
#include "net/HttpUtil.h"
#include "net/QorApi.h"
#include "host/CheckAlertVisiable.h"

namespace {

// Builds the single host node from a template on demand, links it into process-wide state and
// removes those links when it is destroyed. Instance() creates the host and remembers it in the
// weak _instance; Init() then publishes it through QorVar and HostHooks, and onDestroy() withdraws
// what still points at it. ExitApp() raises a static flag that makes Instance() return null from
// then on. The loading counter is static and has its own mutex, so it needs no host.
std::string nowWithMilliseconds() { return DateTime::now().format("yyyy-MM-dd HH:mm:ss:fff"); }

}  // namespace

UnDestoryWrapper::UnDestoryWrapper() = default;

// Unlike Instance(), this never creates a host. It also returns null when the host exists but its
// template left CallApi unset, so callers must test the result.
QorApi* UnDestoryWrapper::Api() {
    UnDestoryWrapper* host = QorVar::unDestoryWrapper;
    return host ? host->CallApi : nullptr;
}

UnDestoryWrapper* UnDestoryWrapper::Instance() {
    VI_ASSERT_MAIN_THREAD();
    if (_applicationIsQuitting) return nullptr;
    // The weak reference reads as null once the host is destroyed, so a later call builds a new
    // one instead of returning a dangling pointer.
    if (UnDestoryWrapper* host = _instance.get()) return host;
    if (!platform::Engine::exists()) return nullptr;
    platform::Node* root = platform::instantiate(std::string(ConstVar::ViewPathUnDestoryWrapper));
    if (!root) return nullptr;  // the template reader has logged why
    root->persistAcrossScenes();
    UnDestoryWrapper* host = root->getComponent<UnDestoryWrapper>();
    if (!host) {
        platform::engineLog(platform::LogType::Error,
                            "the host template '" + std::string(ConstVar::ViewPathUnDestoryWrapper) +
                                "' has no UnDestoryWrapper on its root");
        // The root already persists across scenes and _instance is still empty, so without this
        // each further call would leave another useless root behind.
        root->destroyNow();
        return nullptr;
    }
    // Stored before the web server reset, so a call to Instance() from inside that reset finds
    // this host and does not build a second.
    _instance = host;
    if (host->CallApi) host->CallApi->ResetWebServer();
    return host;
}

void UnDestoryWrapper::awake() {
    // The transport's downloads and uploads live on the host, like every request that must
    // survive a scene change; a downloaded photo gets its thumbnail from the image helpers.
    HttpUtil::setHost(this);
    // This is a plain function that captures no host, so onDestroy() can leave it installed.
    HttpUtil::setThumbnailWriter(ImageTool::WriteThumbnail);
}

void UnDestoryWrapper::onDestroy() {
    // Only the end of the engine destroys the host; nothing may reach it afterwards, and a
    // later engine starts without one.
    if (_instance.get() == this || QorVar::unDestoryWrapper == this) _inited = false;
    // The hooks below capture this host, so they must go with it. The test keeps the destruction
    // of one host from clearing links that belong to another.
    if (QorVar::unDestoryWrapper == this) {
        QorVar::unDestoryWrapper = nullptr;
        QorVar::currentSceneName = nullptr;
        HostHooks::host = nullptr;
        HostHooks::cacheObjRoot = nullptr;
    }
    if (HttpUtil::host() == this) HttpUtil::setHost(nullptr);
}

void UnDestoryWrapper::Init() {
    VI_ASSERT_MAIN_THREAD();
    if (_inited) return;

    auto& app = platform::application();
    app.setRunInBackground(true);
    app.setScreenNeverSleeps(true);
    platform::engine().setTargetFrameRate(60);

    // A quit that did not start in ExitApp() is routed through it, so the quitting flag and the
    // exit log line are set in that case too.
    quitConnection_ = app.quitting().connect([this] {
        if (!ShouldExit) ExitApp();
    });
    pauseConnection_ = app.pauseChanged().connect([this](bool paused) { pauseChanged(paused); });

    // Api() returns null until this assignment, so it has to precede the start-up steps below that
    // may need the server.
    QorVar::unDestoryWrapper = this;
    QorVar::currentSceneName = [this] { return currentSceneName(); };
    HostHooks::host = [this]() -> platform::Component* { return this; };
    HostHooks::cacheObjRoot = [this] { return CacheObjRectTf; };

    FileTool::RegisterOnLog();

    // The main-thread dispatcher is drained by the frame loop itself, so it already lives as
    // long as the host and needs no node under it.

    if (GameUiMain) LoadingView = platform::instantiate(std::string(ConstVar::ViewPathLoading), GameUiMain);

    FileTool::FileLog("Application start up at " + nowWithMilliseconds() + ",dbpath:" + QorSqliteTool::dbPath(),
                      VarnuEnum::LogLevel::Debug);
    FileTool::FileLog("Android===>" + platform::appVersion(), VarnuEnum::LogLevel::Debug, true);

    for (const auto& permission : strs) platform::permissions().request(permission);

    // The version check runs at once when the app is already exempt from battery optimisation;
    // otherwise it is handed on with the message box.
    BatteryCheck([this] { CheckAppVersion(); });
    RegisterPush();
    platform::screen().setFullScreen(true);
    readPhoneInfo();

    _inited = true;
}

void UnDestoryWrapper::ShowLoading() {
    std::lock_guard lock(lockLoading);
    ++_loadingCount;
}

// Calls nest: two shows and one hide leave 1, so the spinner stays. A surplus hide at 0 gives -1
// and is put back to 0; otherwise the next show would only reach 0 and no spinner would appear.
void UnDestoryWrapper::HideLoading(bool hideAll) {
    std::lock_guard lock(lockLoading);
    _loadingCount = hideAll ? 0 : _loadingCount - 1;
    if (_loadingCount < 0) _loadingCount = 0;
}

void UnDestoryWrapper::BatteryCheck(CallBackFunction callback) {
    VI_ASSERT_MAIN_THREAD();
    if (QorApi::IsIgnoringBatteryOptimizations()) {
        if (callback) callback();
        return;
    }
    VeskViewApi::MessageBox(
        "Battery optimization may cause the app to freeze.  Please tap on \"Allow\" on the next popup to turn it off.",
        [this, callback] {
            UiTool::RunMethodAsync(this, [callback] { QorApi::IgnoringBatteryOptimizations(callback); });
        },
        GameUiMain, nullptr, "OK", "", "", true, 2);
}

void UnDestoryWrapper::alert(const std::string& msg, bool autoTime, int showTime, CallBackFunction) {
    VI_ASSERT_MAIN_THREAD();
    if (!GameUiMain) return;
    VeskViewApi::MessageView(msg, GameUiMain, autoTime, showTime);
}

// Passes everything to alert() unchanged, so an error toast looks like any other.
void UnDestoryWrapper::alertError(const std::string& msg, bool autoTime, int showTime, CallBackFunction callback) {
    alert(msg, autoTime, showTime, std::move(callback));
}

void UnDestoryWrapper::alertSuccess(const std::string& msg, bool autoTime, int showTime, CallBackFunction callback) {
    alert(msg, autoTime, showTime, std::move(callback));
}

void UnDestoryWrapper::ExitApp() {
    VI_ASSERT_MAIN_THREAD();
    // Reads _instance directly, because Instance() could build a host just to quit. Both flags are
    // raised before quit(), so the quit handler does not call back into here and teardown code
    // cannot create a new host.
    if (UnDestoryWrapper* host = _instance.get()) host->ShouldExit = true;
    _applicationIsQuitting = true;
    FileTool::FileLog("Application exit at " + nowWithMilliseconds(), VarnuEnum::LogLevel::Debug);
    platform::application().quit();
}

void UnDestoryWrapper::readPhoneInfo() {
    VI_ASSERT_MAIN_THREAD();
    const std::string description = _deviceModel.Descreption();
    platform::consoleEcho(description);
    FileTool::FileLog(description, VarnuEnum::LogLevel::Info);
}

// Gives an empty string when no scene is set or the scene has been destroyed. A SceneBase reports
// its own SceneName; any other component falls back to the engine's active scene.
std::string UnDestoryWrapper::currentSceneName() const {
    platform::Component* scene = CurrentScene.get();
    if (!scene) return {};
    if (auto* screen = dynamic_cast<SceneBase*>(scene)) return screen->SceneName;
    // A scene's name is the one it was loaded under.
    return platform::activeSceneName();
}

bool UnDestoryWrapper::onLoginScene() const { return CurrentScene && currentSceneName() == "SceneLogin"; }

platform::ui::Canvas* UnDestoryWrapper::hostCanvas() const { return node().getComponent<platform::ui::Canvas>(); }

void UnDestoryWrapper::RegisterComponents() {
    // The leading :: is needed because inside this class the plain name means the member pointer,
    // not the type.
    platform::registerComponent<::CheckAlertVisiable>("CheckAlertVisiable");
    // The quoted names are the keys templates use, so renaming a member must leave them alone.
    // LoadingView is absent because Init() creates it.
    platform::registerComponent<UnDestoryWrapper>("UnDestoryWrapper")
        .field("RootScaler", &UnDestoryWrapper::RootScaler)
        .field("GameUiMain", &UnDestoryWrapper::GameUiMain)
        .field("CallApi", &UnDestoryWrapper::CallApi)
        .field("CheckAlertVisiable", &UnDestoryWrapper::CheckAlertVisiable)
        .field("processBar", &UnDestoryWrapper::processBar)
        .field("CacheObjRectTf", &UnDestoryWrapper::CacheObjRectTf)
        .property("TroubleShootStyle", [](UnDestoryWrapper& host, const platform::TemplateValue& v) {
            host._TroubleShootStyle = platform::ui::readOverlayStyle(v);
        });
}
