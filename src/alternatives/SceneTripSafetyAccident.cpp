/*
 * Opens the safety incident page in a web view placed below the scene's top bars. start resets the
 * scroll area, while InitEnd sets up the view, connects the host's CallApi and loads the address
 * if it is a web one. Each finished load comes back through pageLoaded, which measures the bars
 * again and gives the page its bridge object. TopOffset supplies the same top margin to both
 * steps.
 */
#include "alternatives/SceneTripSafetyAccident.h"

#include <cmath>

#include "alternatives/SceneHome.h"
#include "data/QorVar.h"
#include "host/UiTool.h"
#include "host/UnDestoryWrapper.h"
#include "net/QorApi.h"

namespace {

// rfind with position 0 tests the beginning only, so an address further inside the text does not
// count. The test is case-sensitive: a scheme in capitals is refused.
bool isWebAddress(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

// Defines the page's bridge object: the iPhone engine's message handler where there is one,
// else a navigation to the message scheme that the view takes as the message.
std::string bridgeScript() {
    // These names are pasted into the script unquoted, so both must be valid JavaScript
    // identifiers.
    const std::string object = platform::kWebViewBridgeObject;
    const std::string handler = platform::kWebViewMessageHandler;
    return "window." + object + " = { call: function (msg) {"
           " if (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers." + handler + ") {"
           " window.webkit.messageHandlers." + handler + ".postMessage(msg); }"
           " else { window.location = '" + platform::kWebViewMessageScheme + "' + msg; } } };";
}

}  // namespace

// A bar that is not set counts as 0. The sum is rounded up once, so heights of 88.5 and 44 give
// 133 and the page does not begin under a fraction of a bar.
int SceneTripSafetyAccident::TopOffset() const {
    float height = 0;
    if (NavigationBar) height += NavigationBar->node().rectTransform().height();
    if (OffSetBar) height += OffSetBar->rectTransform().height();
    return static_cast<int>(std::ceil(height));
}

void SceneTripSafetyAccident::start() {
    if (!MainScrollRect) return;
    if (platform::Node* content = MainScrollRect->content()) content->rectTransform().setAnchoredPosition({0, 0});
    // The refresh is run through the host and may come after the scene has closed, so it holds the
    // scroll area weakly.
    const platform::Weak<MyScrollRect> scroll(MainScrollRect);
    UiTool::RunMethodAsync(
        QorVar::unDestoryWrapper,
        [scroll] {
            if (MyScrollRect* s = scroll.get()) s->Refresh(true);
        },
        true);
}

// The view's init must come first, as the settings, CallApi and the load all work on the
// initialised view. Without an address the view stays visible but empty.
void SceneTripSafetyAccident::InitEnd() {
    if (!webView) return;
    const platform::Weak<SceneTripSafetyAccident> self(this);
    platform::WebViewHandlers handlers;
    handlers.message = [](const std::string& message) {
        if (!message.empty()) SceneHome::Console("CallFromJS[{0}]", message);
    };
    handlers.error = [](const std::string& error) { SceneHome::Console("CallOnError[{0}]", error); };
    handlers.loaded = [self](const std::string& url) {
        if (SceneTripSafetyAccident* scene = self.get()) scene->pageLoaded(url);
    };
    handlers.started = [](const std::string& url) { SceneHome::Console("CallOnStarted[{0}]", url); };
    handlers.hooked = [](const std::string& url) { SceneHome::Console("CallOnHooked[{0}]", url); };
    webView->init(std::move(handlers), false, "", TopOffset(), true);
    webView->setVisibility(true);
    webView->setMargins(0, static_cast<float>(TopOffset()), 0, 0, false);
    webView->setBouncesEnabled(true);
    webView->setAlertDialogEnabled(true);

    if (UnDestoryWrapper* host = QorVar::unDestoryWrapper)
        if (host->CallApi) host->CallApi->init(webView, true, "");

    const std::optional<std::string> url = SafetyIncidentUrl();
    // Logged before the checks, so a refused address can be seen too; no address gives an empty
    // line.
    SceneHome::Console(url.value_or(""));
    if (!url || url->empty()) return;
    // As on the trip screen, only a web page is opened.
    if (!isWebAddress(*url)) {
        SceneHome::Console("Not a web address, not loaded: {0}", *url);
        return;
    }
    webView->load(*url);
}

void SceneTripSafetyAccident::pageLoaded(const std::string& url) {
    if (!webView) return;
    // Measured again because the bars may have changed height since InitEnd.
    webView->setMargins(0, static_cast<float>(TopOffset()), 0, 0, false);
    SceneHome::Console("CallOnLoaded[{0}]", url);
    // The bridge is defined anew on each load, since a new page loses the old window object.
    // Scripts that run while the page is still loading cannot count on it yet.
    webView->evaluateJavaScript(bridgeScript());
    webView->evaluateJavaScript(platform::kWebViewUserAgentScript);
}

// The base class adds its shared fields first, then this scene adds its own.
void SceneTripSafetyAccident::Register() {
    SceneBase::registerFields(platform::registerComponent<SceneTripSafetyAccident>("SceneTripSafetyAccident"))
        .field("webView", &SceneTripSafetyAccident::webView);
}
