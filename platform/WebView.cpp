/*
 * Passes a web view's calls on to the page backend it owns, and the backend's reports back to the
 * handlers given at init. init comes first: it stores the handlers and settings, then has the
 * installed engine, or the built-in one without a browser, make the backend. From then on each
 * update gives the backend its turn to report. With no backend, before init or after onDestroy,
 * page calls do nothing or return an empty answer.
 */
#include "platform/WebView.h"

#include <algorithm>
#include <vector>

#include "platform/MainThread.h"
#include "platform/ui/RectTransform.h"
#include "platform/Templates.h"

namespace platform {

namespace {

// The desktop build without a browser: every load fails, a frame later, with the reason.
class NoBrowserBackend final : public WebViewBackend {
public:
    explicit NoBrowserBackend(WebView& view) : view_(&view) {}
    // Only counts, so that the error handler runs from frame() and not inside the caller's load.
    // Two loads before the next frame give two errors.
    void load(const std::string&) override { ++failedLoads_; }
    void evaluate(const std::string&) override {}
    bool canGoBack() const override { return false; }
    bool canGoForward() const override { return false; }
    void goBack() override {}
    void goForward() override {}
    int progress() const override { return 0; }
    std::string cookies(const std::string&) override { return ""; }
    void frame() override {
        for (; failedLoads_ > 0; --failedLoads_)
            if (WebView* view = view_.get()) view->reportError("Web view not available in this build.");
    }

private:
    Weak<WebView> view_;
    int failedLoads_ = 0;
};

class NoBrowserEngine final : public WebViewEngine {
public:
    std::unique_ptr<WebViewBackend> create(WebView& view) override { return std::make_unique<NoBrowserBackend>(view); }
};

// A static inside a function is made on first use, so an engine can be installed even while other
// files' globals are still being set up.
std::shared_ptr<WebViewEngine>& installedEngine() {
    static std::shared_ptr<WebViewEngine> engine;
    return engine;
}

}  // namespace

// The earlier engine is destroyed here if nothing else shares it, so don't keep a reference from
// webViewEngine() across this call.
void installWebViewEngine(std::shared_ptr<WebViewEngine> engine) { installedEngine() = std::move(engine); }

WebViewEngine& webViewEngine() {
    static NoBrowserEngine noBrowser;
    std::shared_ptr<WebViewEngine>& installed = installedEngine();
    return installed ? *installed : noBrowser;
}

WebView::WebView() = default;
WebView::~WebView() = default;

void WebView::init(WebViewHandlers handlers, bool transparent, const std::string& userAgent, int topOffset,
                   bool /*enableNewIPhoneEngine*/) {
    VI_ASSERT_MAIN_THREAD();
    handlers_ = std::move(handlers);
    transparent_ = transparent;
    userAgent_ = userAgent;
    topOffset_ = topOffset;
    // Comes last so that the engine can already read the settings from the view it is given. An
    // earlier backend is destroyed only after the new one is made.
    backend_ = webViewEngine().create(*this);
}

void WebView::setMargins(float left, float top, float right, float bottom, bool relative) {
    // Only stored: pageInsets() works out the result when asked, so it follows later changes of
    // the node's size.
    margins_ = WebViewMargins{left, top, right, bottom, relative};
}

void WebView::load(const std::string& url) {
    VI_ASSERT_MAIN_THREAD();
    if (backend_) backend_->load(url);
}
void WebView::evaluateJavaScript(const std::string& script) {
    VI_ASSERT_MAIN_THREAD();
    if (backend_) backend_->evaluate(script);
}
bool WebView::canGoBack() const { return backend_ && backend_->canGoBack(); }
bool WebView::canGoForward() const { return backend_ && backend_->canGoForward(); }
void WebView::goBack() {
    if (backend_) backend_->goBack();
}
void WebView::goForward() {
    if (backend_) backend_->goForward();
}
int WebView::progress() const { return backend_ ? backend_->progress() : 0; }
std::string WebView::getCookies(const std::string& url) { return backend_ ? backend_->cookies(url) : ""; }

WebView::Area WebView::pageInsets() const {
    const RectTransform& rect = node().rectTransform();
    const float w = rect.width(), h = rect.height();
    Area a;
    if (margins_.relative) {
        // Area lists bottom second and top last, unlike the margins, hence the swapped order. A
        // relative left margin of 0.1 on a width of 400 gives 40.
        a = Area{margins_.left * w, margins_.bottom * h, margins_.right * w, margins_.top * h};
    } else {
        a = Area{margins_.left, margins_.bottom, margins_.right, margins_.top};
    }
    // The larger one wins, they are not added: a margin of 20 with an offset of 50 gives 50. The
    // offset is in units even when the margins are relative.
    a.top = std::max(a.top, static_cast<float>(topOffset_));
    return a;
}

void WebView::reportMessage(const std::string& message) {
    // Calling an empty std::function throws, so each report method tests its handler first.
    if (handlers_.message) handlers_.message(message);
}
void WebView::reportError(const std::string& error) {
    if (handlers_.error) handlers_.error(error);
}
void WebView::reportHttpError(int status, const std::string& url) {
    if (handlers_.httpError) handlers_.httpError(status, url);
}
void WebView::reportStarted(const std::string& url) {
    if (handlers_.started) handlers_.started(url);
}
void WebView::reportLoaded(const std::string& url) {
    if (handlers_.loaded) handlers_.loaded(url);
}
void WebView::reportHooked(const std::string& url) {
    if (handlers_.hooked) handlers_.hooked(url);
}

void WebView::update() {
    if (backend_) backend_->frame();
}

void WebView::onDestroy() { backend_.reset(); }

// Registers no properties, so a template can place a WebView but set nothing on it; code still has
// to call init.
void WebView::Register() { registerComponent<WebView>("WebView"); }

}  // namespace platform
