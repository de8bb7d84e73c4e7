// The host in the frame loop: overlay order, offline and background timing with the
// synchronisations they trigger, the server probe on local networks, the immediate-mode pass,
// and the host's own synchronisation starter.
#include <any>
#include <string_view>

#include "data/AppTool.h"
#include "data/ConstVar.h"
#include "data/DateTime.h"
#include "data/FileTool.h"
#include "data/QorVar.h"
#include "host/SyncStarter.h"
#include "host/UiTool.h"
#include "host/UnDestoryWrapper.h"
#include "host/VeskViewApi.h"
#include "platform/Application.h"
#include "platform/Engine.h"
#include "platform/EngineLog.h"
#include "platform/MainThread.h"
#include "platform/Paths.h"
#include "platform/ui/UiSystem.h"
#include "net/QorApi.h"
#include "net/WwwTool.h"

namespace {

// Carries the host's per-frame work and starts synchronisations after long gaps. Once the host is
// initialised, each update emits the frame event, settles which overlay lies in front, measures
// time without a connection and, in the local-network mode, keeps a server probe going. The
// immediate pass refreshes the connection status that the offline timing and the pause handler
// read. Both of those compare whole seconds of the realtime clock and may end in Sync, which hands
// the run to the installed starter and turns its result text into a message, a stored time and
// callbacks.
int64_t nowSeconds() { return static_cast<int64_t>(platform::time().realtime()); }

bool startsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// The dialogs are known by the names the dialog API gives their views.
constexpr std::string_view kMessageBox = "MessageBox";

// Searches depth first below the node for an active view whose name starts with the prefix, so a
// numbered name such as MessageBox2 counts too. An inactive node closes off its whole branch, and
// the starting node's own name is not compared.
bool anyOpen(platform::Node& node, std::string_view prefix) {
    if (!node.activeInHierarchy()) return false;
    for (platform::Node* child : node.children()) {
        if (!child->activeInHierarchy()) continue;
        if (startsWith(child->name(), prefix) || anyOpen(*child, prefix)) return true;
    }
    return false;
}

// The default probe, used when no serverProbe is set. Only isNetworkError decides; the body is not
// looked at. The url is taken by value and the flag is shared, because the coroutine goes on after
// the call that created it.
platform::Routine transportProbe(std::string url, std::shared_ptr<bool> reached) {
    auto request = WwwTool::Get(url);
    request->SendWebRequest();
    while (!request->isDone()) co_await platform::nextFrame();
    *reached = !request->isNetworkError();
}

// any_cast matches the stored type exactly, so both string forms are tried. A null pointer, an
// empty any or another type gives an empty text, which Sync reports as an unknown error.
std::string resultText(const std::any& result) {
    if (const auto* text = std::any_cast<std::string>(&result)) return *text;
    if (const auto* text = std::any_cast<const char*>(&result)) return *text ? *text : "";
    return {};
}

}  // namespace

void UnDestoryWrapper::update() {
    if (!_inited) return;
    // Listeners run before the layers are sorted, so a view that one of them opens is put in its
    // place within the same frame.
    if (!OnPerFrame.empty()) OnPerFrame.emit();
    sortLayer();
    offlineTiming();
    if (!AppTool::IsWifiModel()) {
        // Outside the local-network mode both flags go back to true on each frame, so a false left
        // by an earlier probe does not linger.
        AppTool::WIFIEnabled = true;
        _wifiEnabled = true;
    } else if (!_isCheckWifiNetWork) {
        // The routine clears this at its end and the next frame then starts a new one: the probe
        // repeats through update, not through a loop of its own.
        _isCheckWifiNetWork = true;
        // The probe lasts the whole session on a local network; it must not keep a test
        // from ever being idle.
        startRoutine(_checkWifi()).exemptFromIdle();
    }
}

// Finds the edges of an offline period. The first offline frame stores the start, later ones keep
// the running length, and the first online frame decides. Lost at second 100 and back at 1300
// gives 1200, which synchronises without asking; a shorter period of at least MaxOfflineInterval
// asks the user, and anything below that does nothing.
void UnDestoryWrapper::offlineTiming() {
    const int64_t now = nowSeconds();
    if (!AppTool::LocalNetConnectionStatus()) {
        if (_isOffLineMode) {
            _offlineTime = now - _beginOffLineTime;
        } else {
            _isOffLineMode = true;
            _beginOffLineTime = now;
        }
        return;
    }
    if (!_isOffLineMode) return;
    // Cleared before the decision, so the next online frame returns early and one period leads to
    // at most one synchronisation or question. A period that ends on the login scene is therefore
    // dropped, not postponed.
    _isOffLineMode = false;
    _offlineTime = now - _beginOffLineTime;
    _endOffLineTime = now;
    const int64_t offline = _offlineTime;
    _offlineTime = 0;
    if (offline >= 1200) {
        if (!onLoginScene()) Sync(true, nullptr);
    } else if (offline >= static_cast<int64_t>(ConstVar::MaxOfflineInterval)) {
        if (!onLoginScene())
            VeskViewApi::MessageBox(std::string(ConstVar::OffLine5Tips), [this] { Sync(true, nullptr); }, GameUiMain,
                                    [] {}, "Sync data", "Later", "", true, 0);
    }
}

// One wait and one probe. The wait follows the last outcome: secondsWaiter30 while both flags are
// true, secondsWaiter10 otherwise.
platform::Routine UnDestoryWrapper::_checkWifi() {
    // No lock is held across the waits below: the routine runs on the main thread, and the
    // flag that started it keeps a second one from starting.
    co_await platform::seconds(_wifiEnabled && AppTool::WIFIEnabled ? secondsWaiter30 : secondsWaiter10);
    // Starts as false, so a probe that ends without writing it counts as not reached.
    auto reached = std::make_shared<bool>(false);
    const ServerProbe probe = serverProbe ? serverProbe : ServerProbe(transportProbe);
    co_await probe(QorApi::systimeUrl, reached);
    {
        std::lock_guard lock(lockCheckObj);
        AppTool::WIFIEnabled = *reached;
        _wifiEnabled = *reached;
    }
    _isCheckWifiNetWork = false;
}

// The last sibling is drawn on top. A toast goes before the text editor, then the message box, the
// progress bar and the loading view. `back` stays true only while none of them needs the host, and
// then the whole host canvas moves behind the scene.
void UnDestoryWrapper::sortLayer() {
    VI_ASSERT_MAIN_THREAD();
    if (!GameUiMain) return;
    const bool toastOpen = anyOpen(*GameUiMain, ConstVar::ViewNameMessageView);
    const bool boxOpen = anyOpen(*GameUiMain, kMessageBox);
    const bool editorOpen = anyOpen(*GameUiMain, ConstVar::ViewNameTextEdit);
    const bool dialogOpen = toastOpen || boxOpen || editorOpen;
    bool barOpen = false;
    bool back = false;

    if (processBar && processBar->activeInHierarchy()) {
        if (!dialogOpen) processBar->setAsLastSibling();
        barOpen = true;
    } else {
        if (processBar) processBar->setAsFirstSibling();
        back = true;
    }

    if (LoadingView) {
        int count;
        {
            // The count is copied out under its lock, so the node calls below run without holding
            // it.
            std::lock_guard lock(lockLoading);
            count = _loadingCount;
        }
        if (count >= 1) {
            LoadingView->setActive(true);
            if (!dialogOpen && !barOpen) LoadingView->setAsLastSibling();
            back = false;
        } else {
            LoadingView->setActive(false);
            LoadingView->setAsFirstSibling();
        }
    }

    // setAsLastSibling may reorder the list being walked; the unconditional break at the end means
    // the loop never goes on after such a move.
    for (platform::Node* child : GameUiMain->children()) {
        if (!UiTool::IsVisiable(child)) continue;
        const std::string& name = child->name();
        if (startsWith(name, kMessageBox)) {
            back = false;
            if (!toastOpen && !editorOpen) child->setAsLastSibling();
        } else if (startsWith(name, ConstVar::ViewNameTextEdit)) {
            back = false;
            if (!toastOpen) child->setAsLastSibling();
        } else if (startsWith(name, ConstVar::ViewNameMessageView)) {
            child->setAsLastSibling();
            back = false;
        }
        break;  // only the first visible overlay decides
    }

    if (back) ToBackGround();
    else ToForeBackGround();
}

// Canvases with a higher sorting order are drawn over this one. sortLayer calls this on each frame
// that has nothing to show, so it must stay harmless when repeated.
void UnDestoryWrapper::ToBackGround() {
    VI_ASSERT_MAIN_THREAD();
    if (auto* canvas = hostCanvas()) canvas->setSortingOrder(-9999);
    if (GameUiMain) {
        UiTool::Hide(GameUiMain, true);
        GameUiMain->setAsFirstSibling();
    }
}

void UnDestoryWrapper::ToForeBackGround() {
    VI_ASSERT_MAIN_THREAD();
    if (auto* canvas = hostCanvas()) canvas->setSortingOrder(9999);
    if (GameUiMain) {
        UiTool::Show(GameUiMain);
        GameUiMain->setAsLastSibling();
    }
}

// Draws the version on the right and, on the left, either the offline notice or the login scene's
// troubleshooting button. The background colour belongs to the shared overlay: it is saved first
// and put back at the end, so an early return in between would leave it changed.
void UnDestoryWrapper::immediatePass() {
    using platform::ui::FontStyle;
    using platform::ui::OverlayStyle;
    using platform::ui::Rect;
    using platform::ui::TextAnchor;
    auto& overlay = platform::ui::overlay();
    const auto& screen = platform::screen();
    const float width = static_cast<float>(screen.width());
    const float height = static_cast<float>(screen.height());

    const platform::ui::Color tint = overlay.backgroundColor();
    overlay.setBackgroundColor(_buttonColor1);

    if (!_VersionStyle) {
        OverlayStyle style;
        style.border = {10, 10, 10, 10};
        style.fontSize = 30;
        style.fontStyle = FontStyle::BoldAndItalic;
        style.richText = true;
        style.alignment = TextAnchor::MiddleRight;
        _VersionStyle = style;
    }
    // The style is built once, but its colour is set on each pass so that it follows
    // _buttonColor1.
    _VersionStyle->textColor = _buttonColor1;
    // With any server but production the label begins "tversion:" instead of "version:".
    const std::string serverMark = QorApi::CurrentWebServer != QorApi::WEB_SERVER::SERVER_Production ? "t" : "";
    overlay.label(Rect{20, height - 55, width - 50, 50},
                  "<size=30>" + serverMark + "version:" + platform::appVersion() + "</size>", *_VersionStyle);

    if (!_NetworkStyle) {
        OverlayStyle style;
        style.border = {10, 10, 10, 10};
        style.fontSize = 30;
        style.fontStyle = FontStyle::BoldAndItalic;
        style.richText = true;
        style.alignment = TextAnchor::MiddleLeft;
        _NetworkStyle = style;
    }

    AppTool::RefreshNetConnectionStatus();
    if (!AppTool::LocalNetConnectionStatus()) {
        overlay.label(Rect{20, height - 55, width - 20, 50},
                      "<color='red'><size=35>Network not available</size></color>", *_NetworkStyle);
    } else if (onLoginScene()) {
        if (overlay.button(Rect{20, height - 55, 200, 50}, "<size=30>Troubleshoot</size>", _TroubleShootStyle) &&
            QorVar::unDestoryWrapper)
            QorVar::unDestoryWrapper->TroubleShoot();
    }

    overlay.setBackgroundColor(tint);
}

// Leaving only records the time and the connection state; returning does the sum. An app that was
// offline when it left is not synchronised here, because offlineTiming is already counting that
// period and decides when the connection is back.
void UnDestoryWrapper::pauseChanged(bool paused) {
    const int64_t now = nowSeconds();
    if (paused) {
        platform::consoleEcho("the app goes to the background");
        _isOffLineBeforeBackground = !AppTool::LocalNetConnectionStatus();
        _isBackgroundMode = true;
        _beginBackgroundTime = now;
        return;
    }
    platform::consoleEcho("the app is back from the background");
    _isBackgroundMode = false;
    _backgroundTime = now - _beginBackgroundTime;
    _endBackgroundTime = now;
    const int64_t away = _backgroundTime;
    _backgroundTime = 0;
    if (away >= 1200) {
        if (!_isOffLineBeforeBackground && AppTool::LocalNetConnectionStatus() && !onLoginScene()) Sync(true, nullptr);
    } else {
        platform::consoleEcho("in the background for " + std::to_string(away) + "s");
    }
}

// Each ShowLoading here is matched by the HideLoading in `done`, so the starter has to call `done`
// once for each run. Besides going to the starter, `flag` decides whether result "4" is shown to
// the user; "5" ends without a message.
void UnDestoryWrapper::Sync(bool flag, CallBackFunction callback, VeskCallBack::CallBackByOneObj resultCallback) {
    VI_ASSERT_MAIN_THREAD();
    ShowLoading();
    const DateTime start = DateTime::now();
    auto done = [this, flag, callback, resultCallback, start](std::any result) {
        HideLoading(false);
        const DateTime end = DateTime::now();
        // The difference is in milliseconds: 125000 becomes 125 seconds and is logged as 2min and
        // 5s.
        const int64_t elapsedSeconds = (end - start) / 1000;
        FileTool::FileLog("==>method unDestoryWrapper OnSynchronizeFromBack from " + start.format("HH:mm:ss") + " to " +
                              end.format("HH:mm:ss") + " used " + std::to_string(elapsedSeconds / 60 % 60) +
                              "min and " + std::to_string(elapsedSeconds % 60) + "s at scene " + currentSceneName(),
                          VarnuEnum::LogLevel::Info);
        const std::string text = resultText(result);
        platform::consoleEcho("OnSynchronizeFromBack ============ended=====>" + text);
        if (text == "0") {
            const std::string stamp = DateTime::now().format("yyyy-MM-dd HH:mm:ss");
            // Putting a seed database in place deletes this key again, so the time is not carried
            // over to a fresh database.
            AppTool::SetString("LastAsyncTime", stamp, false);
            if (currentSceneName() == "SceneIndex" && SyncDate) SyncDate->setText(stamp);
        } else if (text == "1") {
            alertError("Synchronization failed due to network issues.");
        } else if (text == "2") {
            alertError("Synchronization failed due to permission issues.");
        } else if (text == "3") {
            alertError("Synchronization failed due to program error.");
        } else if (text == "4") {
            if (flag) alertError("Data synchronization will not run due to network unreachable.");
        } else if (text != "5") {
            alertError("Synchronization failed due to unknown error.");
        }
        // Both callbacks run after every result, failures included. The second one receives a
        // std::string even when the starter passed a const char*.
        if (callback) callback();
        if (resultCallback) resultCallback(std::any(text));
    };
    if (SyncStarter* starter = syncStarter()) {
        starter->OnSynchronizeFromBack(flag, done);
    } else {
        // Without an engine nothing can run; say so the way a failed run would.
        FileTool::FileLog("no synchronisation engine is installed", VarnuEnum::LogLevel::Error);
        done(std::string("3"));
    }
}
