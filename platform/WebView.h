#pragma once
// The embedded web view: a page shown over a part of the screen, scripts evaluated in it and
// messages sent from it. A WebView is a component on a node; the page fills the node's
// rectangle less the margins, and never comes closer to its top than the top offset (the room
// kept for a bar above the page). What shows the page is a backend made by the installed
// WebViewEngine: the desktop default has no browser and reports each load as an error, tests
// install the FakePlatform's, a build with VI_WEBVIEW_WEBKITGTK may install a real one.
//
// Handlers run on the main thread, from the frame loop, never inside the call that caused
// them. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "platform/Component.h"

namespace platform {

class WebView;

// What a page sends and what happens to its loads.
struct WebViewHandlers {
    std::function<void(const std::string& message)> message;  // the page's bridge function
    std::function<void(const std::string& error)> error;
    std::function<void(int status, const std::string& url)> httpError;  // error statuses of page requests
    std::function<void(const std::string& url)> loaded;
    std::function<void(const std::string& url)> started;
    std::function<void(const std::string& url)> hooked;  // an address the view keeps from the page
};

struct WebViewMargins {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool relative = false;  // fractions of the view's rectangle instead of its units
    bool operator==(const WebViewMargins&) const = default;
};

// The page side of the bridge, the same in every backend. A page sends a message with
// bridge.call(text); where that object is missing the page navigates to the message scheme
// followed by the text, which the view takes as the message instead of loading it.
inline constexpr const char* kWebViewBridgeObject = "bridge";
inline constexpr const char* kWebViewMessageHandler = "bridge";
inline constexpr const char* kWebViewMessageScheme = "vi-bridge:";
// The script that sends "ua=" and the browser's user-agent string back as a message.
inline constexpr const char* kWebViewUserAgentScript = "bridge.call('ua=' + navigator.userAgent);";

// One page shown by a browser engine, driven by its WebView.
class WebViewBackend {
public:
    virtual ~WebViewBackend() = default;
    virtual void load(const std::string& url) = 0;
    virtual void evaluate(const std::string& script) = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    // 0 to 100.
    virtual int progress() const = 0;
    // The cookies of an address as one "name=value; ..." text.
    virtual std::string cookies(const std::string& url) = 0;
    // Once a frame, in the updates: where the backend reports what happened since.
    virtual void frame() {}
};

class WebViewEngine {
public:
    virtual ~WebViewEngine() = default;
    virtual std::unique_ptr<WebViewBackend> create(WebView& view) = 0;
};
// Installs the engine that makes the pages of web views initialised from now on; null puts
// the build's default back.
void installWebViewEngine(std::shared_ptr<WebViewEngine> engine);
WebViewEngine& webViewEngine();

class WebView : public Component {
public:
    WebView();
    ~WebView() override;

    // Makes the page (replacing an earlier one) with these handlers. The engine switch of the
    // iPhone is accepted and has no effect here. userAgent "" keeps the browser's own.
    void init(WebViewHandlers handlers, bool transparent, const std::string& userAgent, int topOffset,
              bool enableNewIPhoneEngine = true);
    bool initialised() const { return backend_ != nullptr; }

    void setMargins(float left, float top, float right, float bottom, bool relative = false);
    const WebViewMargins& margins() const { return margins_; }
    int topOffset() const { return topOffset_; }
    bool transparent() const { return transparent_; }
    const std::string& userAgent() const { return userAgent_; }
    void setVisibility(bool visible) { visible_ = visible; }
    bool visibility() const { return visible_; }
    void setBouncesEnabled(bool on) { bounces_ = on; }
    bool bouncesEnabled() const { return bounces_; }
    void setAlertDialogEnabled(bool on) { alertDialogs_ = on; }
    bool alertDialogEnabled() const { return alertDialogs_; }

    // Before init these do nothing and answer false, 0 or "".
    void load(const std::string& url);
    void evaluateJavaScript(const std::string& script);
    bool canGoBack() const;
    bool canGoForward() const;
    void goBack();
    void goForward();
    int progress() const;
    std::string getCookies(const std::string& url);

    // The page area in the node's rectangle (bottom-left origin): the rectangle less the
    // margins, its top at least the top offset below the rectangle's top.
    struct Area {
        float left = 0, bottom = 0, right = 0, top = 0;  // insets from the rectangle's edges
    };
    Area pageInsets() const;

    // ---- For backends: what the page did (each calls the handler, when there is one).
    void reportMessage(const std::string& message);
    void reportError(const std::string& error);
    void reportHttpError(int status, const std::string& url);
    void reportStarted(const std::string& url);
    void reportLoaded(const std::string& url);
    void reportHooked(const std::string& url);
    WebViewBackend* backend() const { return backend_.get(); }

    static void Register();

protected:
    void update() override;
    void onDestroy() override;

private:
    WebViewHandlers handlers_;
    std::unique_ptr<WebViewBackend> backend_;
    WebViewMargins margins_;
    std::string userAgent_;
    int topOffset_ = 0;
    bool transparent_ = false;
    bool visible_ = false;
    bool bounces_ = true;
    bool alertDialogs_ = true;
};

}  // namespace platform
