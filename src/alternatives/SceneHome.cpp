/*
 * Shows a local page in a web view once the host has finished copying the local data, and supplies
 * the URL, console and label helpers used by the other web-view scenes. awake publishes the host
 * and starts the copy; its callback leads to afterCopy, which sets up the view, connects the
 * host's CallApi to it and loads the page. update then turns Escape into a step back or an exit.
 */
#include "alternatives/SceneHome.h"

#include "data/FileTool.h"
#include "data/QorVar.h"
#include "host/UnDestoryWrapper.h"
#include "net/QorApi.h"
#include "platform/EngineLog.h"
#include "platform/Templates.h"
#include "platform/ui/Input.h"
#include "platform/ui/LabelFade.h"
#include "platform/ui/UiSystem.h"

std::string SceneHome::FileUrl(const std::string& path) {
    std::string url = "file://";
    for (const char c : path) url += c == ' ' ? std::string("%20") : std::string(1, c);
    return url;
}

// Only the first "{0}" is replaced, and a "{0}" inside value is left as it is. A pattern without
// one is printed unchanged and value is dropped.
void SceneHome::Console(const std::string& pattern, const std::string& value) {
    std::string line = pattern;
    if (const auto at = line.find("{0}"); at != std::string::npos) line = line.substr(0, at) + value + line.substr(at + 3);
    platform::consoleEcho(line);
}

void SceneHome::Show(platform::ui::Text* label, const std::string& text) {
    if (!label) return;
    label->setText(text);
    if (auto* fade = label->getComponent<platform::ui::LabelFade>()) fade->play();
}

// The host is stored in QorVar first because afterCopy and update fetch it from there. The copy
// may end after this scene is gone, hence the weak handle.
void SceneHome::awake() {
    UnDestoryWrapper* host = UnDestoryWrapper::Instance();
    QorVar::unDestoryWrapper = host;
    if (!host) return;
    host->Init();
    const platform::Weak<SceneHome> self(this);
    host->CopyLocalData([self] {
        if (SceneHome* scene = self.get()) scene->afterCopy();
    });
}

void SceneHome::afterCopy() {
    Console(" copyfor all==>End");
    if (!webView) return;
    const platform::Weak<SceneHome> self(this);
    platform::WebViewHandlers handlers;
    handlers.message = [self](const std::string& message) {
        SceneHome* scene = self.get();
        if (!scene || message.empty()) return;
        Console("CallFromJS[{0}]", message);
        Show(scene->status, message);
    };
    handlers.error = [self](const std::string& error) {
        Console("CallOnError[{0}]", error);
        if (SceneHome* scene = self.get()) Show(scene->status, error);
    };
    // Runs after every page load, since each new page starts with a fresh script context.
    handlers.loaded = [self](const std::string& url) {
        Console("CallOnLoaded[{0}]", url);
        if (SceneHome* scene = self.get())
            if (scene->webView) scene->webView->evaluateJavaScript(platform::kWebViewUserAgentScript);
    };
    handlers.started = [](const std::string& url) { Console("CallOnStarted[{0}]", url); };
    handlers.hooked = [](const std::string& url) { Console("CallOnHooked[{0}]", url); };
    webView->init(std::move(handlers), false, "", 48, true);
    webView->setMargins(0, 0, 0, 0, false);
    webView->setVisibility(true);
    webView->setBouncesEnabled(false);
    webView->setAlertDialogEnabled(true);

    // This comes after the view's own init and before the load, so CallApi is connected before the
    // first page starts.
    if (UnDestoryWrapper* host = QorVar::unDestoryWrapper)
        if (host->CallApi) host->CallApi->init(webView, true, "");

    // The two parts are joined as they stand, so a separator must come from one of them.
    const std::string path = FileTool::GetDirPath("") + Url;
    if (FileTool::CheckFileNotNull(path, false)) webView->load(FileUrl(path));
}

// Each press goes back one page; with no history, or no web view, it leaves the app.
void SceneHome::update() {
    if (!platform::ui::input().keyWentDown(platform::ui::Key::Escape)) return;
    if (webView && webView->canGoBack()) {
        webView->goBack();
    } else if (UnDestoryWrapper* host = QorVar::unDestoryWrapper) {
        host->ExitApp();
    }
}

void SceneHome::Register() {
    platform::registerComponent<SceneHome>("SceneHome")
        .field("Url", &SceneHome::Url)
        .field("status", &SceneHome::status)
        .field("status1", &SceneHome::status1)
        .field("Game2DRootTf", &SceneHome::Game2DRootTf)
        .field("webView", &SceneHome::webView);
}
