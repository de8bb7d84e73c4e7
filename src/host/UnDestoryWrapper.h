#pragma once
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/DeviceInfoModel.h"
#include "platform/DeviceServices.h"
#include "data/DateTime.h"
#include "data/VeskCallBack.h"
#include "platform/Application.h"
#include "platform/Component.h"
#include "platform/Node.h"
#include "platform/Object.h"
#include "platform/Routine.h"
#include "platform/Signal.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/Text.h"

class CheckAlertVisiable;
class QorApi;
class ResourceArchive;

// The application host: one object for the whole run that survives every scene load and owns
// what all scenes share: the overlay canvas (spinner, progress bar, message boxes, toasts,
// editors), the server-API component, the loading counter, the seed-file copy and the
// automatic synchronisations after long offline or background stays. Everything reaches it
// through QorVar::unDestoryWrapper or Instance(). Main thread only, except the loading counter.
class UnDestoryWrapper : public platform::Component {
public:
    using CallBackFunction = VeskCallBack::CallBackFunction;

    UnDestoryWrapper();

    // Android runtime permissions asked for at start-up, in this order.
    std::vector<std::string> strs{"android.permission.READ_EXTERNAL_STORAGE",
                                  "android.permission.WRITE_EXTERNAL_STORAGE",
                                  "android.permission.MOUNT_UNMOUNT_FILESYSTEMS"};

    // ---- Creation and start-up

    // The host, made from its template on first use; nothing once the app is quitting (code
    // that may run at the very end, an alert view being destroyed, tests the result).
    static UnDestoryWrapper* Instance();
    // The server-API component of the host the app runs with (QorVar::unDestoryWrapper), or none
    // while there is no host (before start-up, in a test without one).
    static QorApi* Api();
    // True once Init has run to its end (with the host it belongs to: a host that is destroyed
    // takes it along, so a new engine starts uninitialised).
    static inline bool _inited = false;
    static inline bool _applicationIsQuitting = false;

    // The one-time initialisation; returns at once when it has run.
    void Init();

    // ---- Template fields
    platform::ui::CanvasScaler* RootScaler = nullptr;
    // Parent of the spinner, the progress bar and every box, toast and editor the host opens.
    platform::Node* GameUiMain = nullptr;
    platform::Node* LoadingView = nullptr;
    QorApi* CallApi = nullptr;
    // Registry of the open alert views.
    ::CheckAlertVisiable* CheckAlertVisiable = nullptr;
    // The shared progress bar; its widget comes with the synchronisation's dialogs, the host
    // holds its place.
    platform::Node* processBar = nullptr;
    // Where pooled list rows wait while their scene is not shown.
    platform::Node* CacheObjRectTf = nullptr;

    // The scene now shown (each scene sets it when it wakes); its name is the name it was
    // loaded under.
    platform::Weak<platform::Component> CurrentScene;
    // The login scene's status label, which the synchronisation writes a network hint into.
    platform::Weak<platform::ui::Text> Synctext;
    // The main menu's "last synchronised" label; the host writes the time after a sync that
    // went through while the main menu is shown.
    platform::Weak<platform::ui::Text> SyncDate;

    // Text of the last push notification received or opened.
    static inline std::string extraMessage;

    // ---- Loading counter: the spinner shows while it is 1 or more. Any thread.
    static inline std::mutex lockLoading;
    static inline int _loadingCount = 0;
    static void ShowLoading();
    // Minus one, or to 0 with hideAll; never below 0.
    static void HideLoading(bool hideAll);

    // ---- Battery, toasts, quitting
    void BatteryCheck(CallBackFunction callback);
    // A toast on the overlay root; nothing without one. The callback is not used.
    void alert(const std::string& msg, bool autoTime = true, int showTime = 80, CallBackFunction callback = nullptr);
    void alertError(const std::string& msg, bool autoTime = true, int showTime = 80,
                    CallBackFunction callback = nullptr);
    void alertSuccess(const std::string& msg, bool autoTime = true, int showTime = 80,
                      CallBackFunction callback = nullptr);
    void ExitApp();
    void ExitApp(platform::Node*) {}
    void CheckData() {}
    // Set when the host itself ends the app, so the quit notification does not end it again.
    bool ShouldExit = false;

    // Writes the device description to the log.
    void readPhoneInfo();
    // ---- App version and push (UnDestoryWrapper+AppVersion.cpp)
    // The platform number the server knows: 0 iPhone, 1 Android, 2 any other.
    static int PlatformNumber();
    // Asks the server for the newest version and offers the store when it is newer than ours;
    // a compulsory update ends the app on a phone unless the user goes to the store. Silent on
    // every failure.
    void CheckAppVersion();
    // Starts the push client with the configured application id (phones only).
    void RegisterPush();
    // Registers the device's push user id for the account; withdraws it. Phones, online only.
    void AddPushUser(const std::string& account);
    void RemovePushUser(const std::string& account);
    // Reports the installed version for the account (online only).
    void UploadUserAppVersion(const std::string& account);
    // The push client's handlers.
    void HandleNotificationReceived(const platform::PushNotification& notification);
    void HandleNotificationOpened(const platform::PushNotification& notification);
    void PushPermissionObserver(bool granted);
    void PushSubscriptionObserver(const platform::PushSubscriptionState& from, const platform::PushSubscriptionState& to);
    void PushEmailSubscriptionObserver(const std::string& emailAddress);
    // ---- Troubleshooting upload and local-data reset (UnDestoryWrapper+TroubleShoot.cpp)
    // The troubleshooting entry (login scene, user settings): online only; a running
    // synchronisation is cancelled first; then the space check and the description.
    void TroubleShoot();
    // Whether at least 100 MB are free; the storage toast when not.
    bool checkDiskSpace();
    // Asks for the description of the problem (the text editor, at most 200 characters).
    void Upload_diagnostic_data();
    // Sends the problem report, then the archive of today's log and a copy of the database.
    void sendProblem(const std::string& str);
    // The reset with its confirmation box, and without: the pending rows are uploaded and, only
    // when nothing is left unsent, the database is replaced by the seed and synchronised anew.
    void resetLocalData();
    void resetLocalDataNoTips();
    // "M_{user id, 4 digits}_{yyyy_MM_dd_HH_mm_ss}.zip"; a user id that is no number counts as 0.
    static std::string ProblemArchiveName(const std::optional<std::string>& userId, const DateTime& at);
    // How a problem report that a screen sends ends, where it differs from the troubleshooting
    // upload's: the toast of a refused record (empty: the server's message), the toast of an
    // archive that could not be made or sent, whether the reset question follows a sent
    // archive, and whether a day without a log still sends the database alone.
    struct ProblemReportEnding {
        std::string recordFailedToast;
        std::string archiveFailedToast;
        bool resetAfterUpload = true;
        bool databaseWithoutLog = false;
    };
    void sendProblem(const std::string& str, const ProblemReportEnding& ending);
    // The reset for a screen that asked its own question: the same upload, checks and
    // replacement as resetLocalData's "OK", then `resync` (given the call that ends the reset)
    // in place of the host's synchronisation and its success toast; a seed copy that left no
    // database runs `noDatabase` in place of the failure toast and the way to the login scene.
    void resetLocalDataThen(std::function<void(CallBackFunction resetEnded)> resync, CallBackFunction noDatabase);

    // ---- Seed-file copy
    static inline std::mutex lockobj;
    // Seed-file downloads still running.
    int copyCount = 0;
    // Copies the packaged files named in the seed list "cfg" into the data folder; runs
    // copyFileEnded (when given) once, after the last copy has finished. The first call of the
    // host's life then checks the database once (DatabaseCheck) before copyFileEnded: a damaged
    // file is moved aside, a fresh seed copied in its place with the synchronisation state
    // reset, and the user told.
    void CopyLocalData(CallBackFunction copyFileEnded);

    // How the host fetches by address: the seed files on a package reachable only that way,
    // and the server probe. Tests install their own; null means the HTTP transport.
    // A download writes the whole answer to `path` and sets *ok when it arrived complete.
    using FileDownload = std::function<platform::Routine(std::string url, std::string path, std::shared_ptr<bool> ok)>;
    // A probe sets *reached when the server answered at all (an HTTP error status counts).
    using ServerProbe = std::function<platform::Routine(std::string url, std::shared_ptr<bool> reached)>;
    static inline FileDownload fileDownload;
    static inline ServerProbe serverProbe;

    // ---- Frame loop, connectivity and background return
    // Raised first in every frame once Init has run. OnFixedPerFrame is never raised.
    platform::Signal<> OnPerFrame;
    platform::Signal<> OnFixedPerFrame;

    // Starts a synchronisation (full when flag) and shows its result; callback afterwards,
    // whatever the result.
    // resultCallback, when set, gets the run's result text after the messages (the scenario
    // steps wait for it).
    void Sync(bool flag, CallBackFunction callback, VeskCallBack::CallBackByOneObj resultCallback = {});
    void sortLayer();
    void ToBackGround();
    void ToForeBackGround();

    // Whole seconds of real time since the app started.
    int64_t _beginBackgroundTime = 0, _endBackgroundTime = 0, _backgroundTime = 0;
    int64_t _beginOffLineTime = 0, _endOffLineTime = 0, _offlineTime = 0;
    bool _isOffLineMode = false, _isBackgroundMode = false, _isOffLineBeforeBackground = false;

    // A local-network probe is running.
    bool _isCheckWifiNetWork = false;
    // Guards the probe's result while it is written; never held across a wait.
    static inline std::mutex lockCheckObj;
    bool _wifiEnabled = true;
    const double secondsWaiter30 = 30;
    const double secondsWaiter10 = 10;

    // Immediate-mode looks: the offline banner and the version label are made on first use,
    // the Troubleshoot button's comes from the template.
    std::optional<platform::ui::OverlayStyle> _NetworkStyle, _VersionStyle;
    platform::ui::OverlayStyle _TroubleShootStyle;
    platform::ui::Color _buttonColor1{0.3529412f, 0.60784316f, 0.7882353f, 1};

    DeviceInfoModel _deviceModel;

    // ---- The earlier product's members (src/unreferenced/UnDestoryWrapper+EarlierProduct.cpp
    // and +Skins.cpp): its account service, the database backup, the packaged-file copy, the
    // window modes and the skin archives. Nothing in the app calls them.
    // The account service's token; nothing sets it.
    std::string LoginToken;
    // The 2-D area whose size Game2DWidth and Game2DHeight report.
    platform::Node* Game2D = nullptr;
    // Trace of the window routines ("toFull", "toMin").
    std::string StatusText;
    // The window mode the window check applies, and whether its full-window branch does;
    // nothing sets either.
    platform::FullScreenMode _model = platform::FullScreenMode::ExclusiveFullScreen;
    bool _isFullScreen = false;
    // A window routine runs.
    bool IsLayouting = false;
    // Steps left to the next window check, and seconds left to the next database backup.
    int _timesDix = 10;
    double _sqliteInterval = 7200;
    // The loaded skin archive; none at first.
    std::shared_ptr<ResourceArchive> SkinArchive;
    // Held while the backup copies the database file (never across a wait).
    static inline std::mutex LockSqlObj;
    // A backup runs; a second one does not start meanwhile.
    bool _backupRunning = false;

    // Account-service calls: posted with WwwTool.PostUrl when the service is configured
    // (https:// bases); otherwise a warning and the failure callback with no request.
    void SendMeassageCode(const std::string& phoneNumber, VeskCallBack::CallBackByOneObj success,
                          VeskCallBack::CallBackByOneObj failure);
    void Login(const std::string& phoneNumber, const std::string& phoneCode, VeskCallBack::CallBackByOneObj success,
               VeskCallBack::CallBackByOneObj failure);
    void CheckNewVersion(VeskCallBack::CallBackByOneObj success, VeskCallBack::CallBackByOneObj failure);
    // Waits one frame, then posts the heartbeat (an empty token sends nothing and fails).
    platform::Routine PostHeartBeat(std::string token, VeskCallBack::CallBackByOneObj success,
                                    VeskCallBack::CallBackByOneObj failure);
    // Logs the heartbeat's result from the finished request.
    void _heartBeatCallback(std::any obj);
    // One fixed step of the backup countdown.
    void _update_sqilte_file();
    // Uploads a copy of the backup database to the account service.
    platform::Routine BackUpSqliteData();
    // GET of a log address on the account service's host (https only, 60 s).
    platform::Routine _uploadLogData(std::string url);
    void StartSoftWare();
    // Copies every packaged file (but ".meta" files) into the data folder, keeping files there.
    platform::Routine CopyLocalIosData();
    // The last of the screen's supported resolutions.
    platform::Resolution InitResolution() const;
    void Resize() {}
    // One step of the window check countdown: the check runs on every 11th step.
    void ResetSolution();
    void ResetWindow();
    platform::Routine ToFullWindow();
    platform::Routine ToMixWindow();
    int Game2DWidth() const;
    int Game2DHeight() const;
    // The skins: the user's, else the default; callBack runs once either way.
    void LoadUserAsset(CallBackFunction callBack);
    void _success(std::any parms, std::any archive);
    void LoadDefaultAsset(CallBackFunction callBack);
    void _successDefault(std::any parms, std::any archive);

    // Registers "UnDestoryWrapper" and "CheckAlertVisiable" with the template reader (the rest of
    // the layer: RegisterHostComponents).
    static void RegisterComponents();

protected:
    void awake() override;
    void update() override;
    void immediatePass() override;
    void onDestroy() override;

private:
    void startReset(bool noTips);
    void afterResetUpload(const std::string& result, bool noTips);
    void replaceDatabase(bool noTips, CallBackFunction done);
    void packAndUpload(const std::string& archiveName);
    void packAndUpload(const std::string& archiveName, const ProblemReportEnding& ending);
    // The follow-up of the reset resetLocalDataThen started; empty for the host's own.
    std::function<void(CallBackFunction)> _resetResync;
    CallBackFunction _resetNoDatabase;
    void copySeedFiles(CallBackFunction copyFileEnded);
    void checkDatabase(CallBackFunction checked);
    bool _databaseChecked = false;
    platform::Routine _downLoadFile(std::string sourcePath, std::string dst, CallBackFunction copyFileEnded,
                                    std::shared_ptr<int> pending);
    platform::Routine _checkWifi();
    void offlineTiming();
    void pauseChanged(bool paused);
    bool onLoginScene() const;
    std::string currentSceneName() const;
    platform::ui::Canvas* hostCanvas() const;

    static inline platform::Weak<UnDestoryWrapper> _instance;
    platform::ScopedConnection quitConnection_;
    platform::ScopedConnection pauseConnection_;
};

// The host's share of the process-wide state.
namespace QorVar {

// The persistent application host (set by the scene base and the host's initialisation).
inline UnDestoryWrapper* unDestoryWrapper = nullptr;

}  // namespace QorVar
