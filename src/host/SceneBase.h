#pragma once
#include <any>
#include <memory>
#include <optional>
#include <string>

#include "host/ActionRun.h"
#include "host/NavigationBar.h"
#include "host/SceneData.h"
#include "data/VeskCallBack.h"
#include "platform/Component.h"
#include "platform/Node.h"
#include "platform/Templates.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Layout.h"
#include "host/MyScrollRect.h"

// The scene's photo viewer, camera and gallery-pick panels; the widgets come with the dialogs
// and photo tools, and the scenes that lay them out register them.
class ImageControl;
class CameraView;
class LocalImageView;

// The base of every screen. A screen is a scene loaded by name whose root carries one
// component derived from this. When the scene object wakes it makes sure the persistent host
// exists and is initialised, becomes the host's current scene, scales its canvas for the
// platform, prepares its row pool and title bar, takes its navigation record, has the host copy
// the seed files and only then runs the screen's own InitEnd. It also gives the screen's
// handlers the spinner, toasts, deferred list re-layout, the report PDF export and the schema
// patch, and exposes the signed-in user and the server-delivered settings, which live in the
// stored preferences. Main thread only, except what only reaches locked state: the user and
// the settings (the preference store) and ShowLoading / HideLoading (the host's counter).
class SceneBase : public platform::Component {
public:
    using CallBackFunction = VeskCallBack::CallBackFunction;

    SceneBase();

    // ---- Template fields (set by the scene's layout)
    // The scene's main list; default target of Relayout; moved below the title bar.
    MyScrollRect* MainScrollRect = nullptr;
    platform::ui::VerticalLayoutGroup* MainVerticalLayoutGroup = nullptr;
    // Title bar with the Back button; may be absent.
    ::NavigationBar* NavigationBar = nullptr;
    // Spacer at the top that takes the safe-area offset; may be absent.
    platform::Node* OffSetBar = nullptr;
    std::string SceneTitle;
    // Must equal the name the scene is loaded under: it keys the navigation record and the row
    // pool.
    std::string SceneName;
    // The scene's canvas and scaler; taken from the scene's own node when not set.
    platform::ui::Canvas* Root = nullptr;
    platform::ui::CanvasScaler* RootScaler = nullptr;
    platform::Node* GameUiMain = nullptr;
    ::ImageControl* ImageControl = nullptr;
    ::CameraView* CameraView = nullptr;
    ::LocalImageView* LocalImageView = nullptr;
    // The scene's navigation record: an empty one until the start-up step puts in the record
    // kept under SceneName.
    std::shared_ptr<::SceneData> SceneData;
    // The one guard of the screen's buttons that store (VeskTrigger::BindAction): one store at
    // a time, and none again until it and its Back have ended.
    ActionGuard StoreActions;

    // ---- Hooks for the screens
    // False vetoes the title bar's Back (the screen then navigates itself when it wants to).
    virtual bool beforExit() { return true; }
    // The screen's own start, after the seed-file copy has ended; inside the timed log step.
    virtual void InitEnd() {}
    // The screen's InitEnd has run (the scene tests and scripts wait for it).
    bool InitEndRan() const { return initEndRan_; }
    // Runs on the current scene just before any Back loads its predecessor: the place to set
    // back parameters.
    virtual void ViewWillBack() {}
    // Back after 2 seconds, with the title bar's Back button deaf meanwhile. The wait runs on
    // the host, so it survives the scene.
    virtual void BackPreScence();
    // Spinner on, callback after this frame, spinner off.
    virtual void RunAsyncWithLoading(CallBackFunction callback);
    virtual void ShowLoading();
    virtual void HideLoading();
    // Forward navigation by scene name; "" goes to the login scene.
    virtual void NavigationTo(const std::string& sceneName);
    virtual void alertError(const std::string& msg, bool autoTime = true, int showTime = 80);
    virtual void alertSuccess(const std::string& msg, bool autoTime = true, int showTime = 80);
    // A toast on the current scene's canvas; nothing when this scene has no canvas.
    virtual void alert(const std::string& msg, bool autoTime = true, int showTime = 80);

    // ---- The signed-in user and the server-delivered settings (stored preferences; a
    // getter gives the absent value when the key is missing)
    std::optional<std::string> UserId() const;
    void UserId(const std::optional<std::string>& value);
    std::optional<std::string> Password() const;
    void Password(const std::optional<std::string>& value);
    std::optional<std::string> Account() const;
    // The stored values behind Account() and GlobalIsAsyncAllSuccess(), for code without a
    // scene at hand (the synchronisation's workers read them at the start of a merge).
    static std::optional<std::string> StoredAccount();
    static int StoredIsAsyncAllSuccess();
    // The stored value behind UserId(), for code without a scene at hand (the accident ids).
    static std::optional<std::string> StoredUserId();
    void Account(const std::optional<std::string>& value);
    std::optional<std::string> UserName() const;
    void UserName(const std::optional<std::string>& value);
    // "IsAsync": -1 when absent.
    int GlobalIssync() const;
    void GlobalIssync(int value);
    // "IsAsyncAllDataSuccess": -1 when absent.
    int GlobalIsAsyncAllSuccess() const;
    void GlobalIsAsyncAllSuccess(int value);
    // "GlobalStartingSync": -1 when absent.
    int GlobalStartingSync() const;
    void GlobalStartingSync(int value);
    std::optional<std::string> GlobalAttachPath() const;
    void GlobalAttachPath(const std::optional<std::string>& value);
    std::optional<std::string> SafetyIncidentUrl() const;
    void SafetyIncidentUrl(const std::optional<std::string>& value);
    std::optional<std::string> LaserficheUrl() const;
    void LaserficheUrl(const std::optional<std::string>& value);
    // Stored as "0" when given no value or an empty one.
    std::optional<std::string> UserDataCacheDays() const;
    void UserDataCacheDays(const std::optional<std::string>& value);
    // No value deletes the key.
    std::optional<double> OdometerHugeHeight() const;
    void OdometerHugeHeight(std::optional<double> value);
    std::optional<double> HourHugeHeight() const;
    void HourHugeHeight(std::optional<double> value);
    // The stored values behind OdometerHugeHeight() and HourHugeHeight(), for code without a
    // scene at hand (the vehicle operations' plausibility rule).
    static std::optional<double> StoredOdometerHugeHeight();
    static std::optional<double> StoredHourHugeHeight();

    // UserId, Account, Password, UserName, in that order (after a sign-in).
    void addGlobalAccount(const std::optional<std::string>& userid, const std::optional<std::string>& account,
                          const std::optional<std::string>& username, const std::optional<std::string>& password);
    void addGlobalAccount0(const std::optional<std::string>& account, const std::optional<std::string>& password);
    // The five settings of the app configuration, in this order.
    void setGlobalConfigs(const std::optional<std::string>& safetyIncidentUrl,
                          const std::optional<std::string>& laserficheUrl, std::optional<double> odometerHugeHeight,
                          std::optional<double> hourHugeHeight, const std::optional<std::string>& userDataCacheDays);

    // The value's text form; "" for an empty std::any or an empty optional.
    static std::string GetValue(const std::any& obj);
    static std::string successStr(const std::string& str);
    static std::string errorStr(const std::string& str);

    // Deferred re-layout of a list after its rows changed: after this frame every active size
    // fitter under parentTf (the list's content by default) is refitted; after the next
    // deferred step the list re-binds its rows and re-decides its axes, then layoutCallback.
    void Relayout(MyScrollRect* targetScroll = nullptr, platform::Node* parentTf = nullptr,
                  CallBackFunction layoutCallback = nullptr);
    // The shared body of the scene's and the panel's Relayout; the steps are routines of owner.
    static void RelayoutList(platform::Component* owner, MyScrollRect* targetScroll, platform::Node* parentTf,
                             CallBackFunction layoutCallback);

    // Fetches the server-made PDF of a report, stores it in the report-PDF folder and opens it.
    // callback gets the boxed int 1 on success and 0 on every failure; each failure also shows
    // a toast, and the spinner taken is always released. The request is a routine of this
    // scene: leaving the scene drops it, without callback.
    void ExportPdf(const std::string& m_inspectionid, VeskCallBack::CallBackByOneObj callback = nullptr);

    // Brings the local database's schema up to date from the packaged scripts.
    void FixedDataBase();

    // Rebuilds every vertical and horizontal layout group under tf's children at once.
    void _relayoutSub(platform::Node* tf);

    // Registers "SceneBase" with the template reader (the scenes that have no class of their
    // own yet use it as they are), and "SubPanel".
    static void RegisterComponents();
    // The base's template fields, for a screen's own registration:
    //     SceneBase::registerFields(platform::registerComponent<SceneLogin>("SceneLogin")).field(...);
    template <class T>
    static platform::ComponentTypeBuilder<T>& registerFields(platform::ComponentTypeBuilder<T>& type);
    template <class T>
    static platform::ComponentTypeBuilder<T> registerFields(platform::ComponentTypeBuilder<T>&& type) {
        registerFields(type);
        return type;
    }

protected:
    // The start-up step; a screen that overrides it calls this first.
    void awake() override;

private:
    bool initEndRan_ = false;
    void applySafeArea();
    void exportPdfReply(const std::string& reply, const VeskCallBack::CallBackByOneObj& callback);
    void exportFailed(const std::string& toast, const VeskCallBack::CallBackByOneObj& callback);
};

template <class T>
platform::ComponentTypeBuilder<T>& SceneBase::registerFields(platform::ComponentTypeBuilder<T>& type) {
    // Explicit member types: the base's members, registered for a derived screen type.
    type.template field<MyScrollRect*>("MainScrollRect", &SceneBase::MainScrollRect)
        .template field<platform::ui::VerticalLayoutGroup*>("MainVerticalLayoutGroup",
                                                            &SceneBase::MainVerticalLayoutGroup)
        .template field<::NavigationBar*>("NavigationBar", &SceneBase::NavigationBar)
        .template field<platform::Node*>("OffSetBar", &SceneBase::OffSetBar)
        .template field<std::string>("SceneTitle", &SceneBase::SceneTitle)
        .template field<std::string>("SceneName", &SceneBase::SceneName)
        .template field<platform::ui::Canvas*>("Root", &SceneBase::Root)
        .template field<platform::ui::CanvasScaler*>("RootScaler", &SceneBase::RootScaler)
        .template field<platform::Node*>("GameUiMain", &SceneBase::GameUiMain);
    return type;
}
