// The recording doubles' answers, which come back through the main-thread queue as a device's
// would, and the switch that puts every double in place for a test.
#include "platform/FakeServices.h"

#include "platform/Application.h"
#include "platform/MainThread.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <filesystem>

namespace platform {

// The outcome is settled at the call and only the answer waits for the queue, so has() can already
// be true before `answered` runs. Changing grantOnRequest afterwards does not alter an answer that
// is already queued.
void FakePermissions::request(const std::string& p, std::function<void(bool)> answered) {
    requested.push_back(p);
    const bool grant = grantOnRequest.count(p) > 0;
    if (grant) granted.insert(p);
    if (answered) dispatchToMainThread([answered, grant] { answered(grant); });
}

void FakePushClient::requestIds(std::function<void(const std::string&, const std::string&)> answer) {
    // The ids are copied now, so a test must set userId and token before the request; later
    // changes reach only later requests.
    if (answer) dispatchToMainThread([answer, id = userId, t = token] { answer(id, t); });
}

std::vector<CameraDevice> FakeCamera::devices() {
    // Every call counts as a read, including those after the list appears. With emptyReads = 2,
    // reads 0 and 1 return nothing and the third call returns the devices.
    if (reads++ < emptyReads) return {};
    std::vector<CameraDevice> list;
    for (const auto& d : deviceList) list.push_back({d.name, d.isFrontFacing});
    return list;
}

// The first device with a matching name is used, and an unknown name gives null without recording
// a feed.
std::shared_ptr<CameraFeed> FakeCamera::openFeed(const std::string& deviceName, int w, int h, int fps) {
    for (const auto& d : deviceList) {
        if (d.name != deviceName) continue;
        std::shared_ptr<ui::Texture> picture = d.picture;
        if (!picture) {
            // The texture is at least 1 by 1, while the feed below still receives the requested
            // size unchanged. The pattern is not stored in the device, so each opening makes its
            // own.
            picture = std::make_shared<ui::Texture>(w > 0 ? w : 1, h > 0 ? h : 1);
            fillPattern(*picture);
        }
        // The lambda shares ownership of the picture, so the feed can go on showing it after
        // deviceList changes.
        auto feed = std::make_shared<PictureFeed>(deviceName, w, h, fps, [picture](int, int) { return picture; });
        feed->rotation = d.rotation;
        feed->mirrored = d.mirrored;
        feeds.push_back(feed);
        return feed;
    }
    return nullptr;
}

void FakeGalleryPicker::pickImage(const std::string& title, const std::string& mediaType,
                                  std::function<void(const std::string&)> answered) {
    requests.push_back({title, mediaType});
    std::string answer;
    // An answer is used up even when no callback was given, which keeps answers and requests
    // paired by position.
    if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
    }
    if (answered) dispatchToMainThread([answered, answer] { answered(answer); });
}

namespace {

// Turns each "%20" into a blank so that a file address can be looked up on disk: "a%20b" becomes
// "a b". Other escapes stay as they are.
std::string withoutEscapedBlanks(const std::string& path) {
    std::string out;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path.compare(i, 3, "%20") == 0) {
            out += ' ';
            i += 2;
        } else {
            out += path[i];
        }
    }
    return out;
}

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

FakeWebView::FakeWebView(WebView& view, std::shared_ptr<Shared> shared) : view_(&view), shared_(std::move(shared)) {}

// The count is in calls of frame(): 1 means the next call, 2 the one after.
void FakeWebView::later(int frames, std::function<void(WebView&)> event) { pending_.emplace_back(frames, std::move(event)); }

void FakeWebView::load(const std::string& url) {
    loads.push_back(url);
    // Scripts and messages return early, so they leave the progress, the history and the current
    // page alone. The 11 cut off is the length of "javascript:".
    if (startsWith(url, "javascript:")) {
        evaluate(url.substr(11));
        return;
    }
    if (startsWith(url, kWebViewMessageScheme)) {
        sendMessage(url.substr(std::string(kWebViewMessageScheme).size()));
        return;
    }
    open(url, true);
}

// Both steps are queued at once and nothing cancels them, so a second load made before the first
// has finished lets both report.
void FakeWebView::open(const std::string& url, bool addToHistory) {
    progressValue = 0;
    later(1, [this, url](WebView& v) {
        progressValue = 10;
        v.reportStarted(url);
    });
    later(2, [this, url, addToHistory](WebView& v) {
        if (startsWith(url, "file://") && !std::filesystem::is_regular_file(withoutEscapedBlanks(url.substr(7)))) {
            progressValue = 100;
            v.reportError("The page could not be found: " + url);
            return;
        }
        if (addToHistory) {
            // A new page drops the entries ahead of the current one. With A, B, C and at = 0,
            // loading D leaves A, D and at = 1. Before the first page at is -1, so the list is cut
            // to nothing.
            history.resize(static_cast<std::size_t>(at + 1));
            history.push_back(url);
            at = static_cast<int>(history.size()) - 1;
        }
        progressValue = 100;
        v.reportLoaded(url);
    });
}

void FakeWebView::evaluate(const std::string& script) {
    scripts.push_back(script);
    if (script.find("'ua='") != std::string::npos || script.find("\"ua=\"") != std::string::npos) {
        later(1, [this](WebView& v) {
            // The agent is read when the event runs, so one set on the view after the script but
            // before the next frame still counts.
            v.reportMessage("ua=" + (v.userAgent().empty() ? shared_->browserAgent : v.userAgent()));
        });
    }
}

void FakeWebView::goBack() {
    if (!canGoBack()) return;
    // The position moves at once, before the page reports as loaded, so two calls in a row go back
    // two pages. Passing false keeps open() from adding the page again and cutting off the forward
    // entries.
    --at;
    open(history[static_cast<std::size_t>(at)], false);
}

void FakeWebView::goForward() {
    if (!canGoForward()) return;
    ++at;
    open(history[static_cast<std::size_t>(at)], false);
}

std::string FakeWebView::cookies(const std::string& url) {
    cookieRequests.push_back(url);
    // The address must match a key exactly; no domain or path rules apply.
    const auto it = shared_->cookies.find(url);
    return it == shared_->cookies.end() ? "" : it->second;
}

void FakeWebView::sendMessage(const std::string& text) {
    later(1, [text](WebView& v) { v.reportMessage(text); });
}

void FakeWebView::frame() {
    WebView* view = view_.get();
    if (!view) return;
    // Events due now, in the order they were made; a handler may queue more for later frames.
    std::vector<std::function<void(WebView&)>> due;
    // Due events are taken out before any runs, because a handler that calls load() or
    // sendMessage() adds to pending_ and would invalidate this loop's iterator.
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (--it->first <= 0) {
            due.push_back(std::move(it->second));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& event : due) {
        // A handler may have ended the view, so the weak reference is asked again before `view` is
        // used.
        if (!view_.get()) return;
        event(*view);
    }
    if (view_.get()) drawPage(*view);
}

void FakeWebView::drawPage(WebView& view) {
    Node* page = page_.get();
    // Built on the first frame and again if the node has since been destroyed; otherwise the same
    // node is updated.
    if (!page) {
        page = &createNode("FakePage", &view.node());
        page->addComponent<ui::Image>().setColor(ui::Color{0.86f, 0.86f, 0.86f, 1});
        Node& address = createNode("Address", page);
        RectTransform& ar = address.rectTransform();
        ar.setAnchors({0, 0}, {1, 1});
        ar.setOffsetMin({40, 40});
        ar.setOffsetMax({-40, -40});
        auto& text = address.addComponent<ui::Text>();
        text.setFontSize(36);
        text.setColor(ui::Color{0.2f, 0.2f, 0.2f, 1});
        text.setAlignment(ui::TextAnchor::UpperLeft);
        text.setRichText(false);
        text.setRaycastTarget(false);
        page_ = Weak<Node>(page);
    }
    // Read every frame, so the page follows changes to the view's insets. The anchors span the
    // whole parent, so the right and top insets are negated to move those edges inwards.
    const WebView::Area insets = view.pageInsets();
    RectTransform& r = page->rectTransform();
    r.setAnchors({0, 0}, {1, 1});
    r.setOffsetMin({insets.left, insets.bottom});
    r.setOffsetMax({-insets.right, -insets.top});
    if (page->activeSelf() != view.visibility()) page->setActive(view.visibility());
    if (Node* address = page->findChild("Address"))
        if (auto* text = address->getComponent<ui::Text>()) {
            const std::string url = currentUrl();
            text->setText(url.empty() ? "Web page (nothing loaded)" : "Web page\n" + url);
        }
}

std::unique_ptr<WebViewBackend> FakeWebViewEngine::create(WebView& view) {
    ++shared->created;
    return std::make_unique<FakeWebView>(view, shared);
}

// Gives null also when the view has no backend, since dynamic_cast passes a null pointer through.
FakeWebView* fakeWebView(const WebView* view) { return view ? dynamic_cast<FakeWebView*>(view->backend()) : nullptr; }

FakePlatform::FakePlatform(RuntimePlatform kind) {
    // The services share ownership of the very objects held in the members, so what a test sets or
    // reads there is what the app code uses.
    installDeviceServices({urls, permissions, device, native, push, camera, gallery});
    installWebViewEngine(web);
    application().reset();
    screen().reset();
    setRuntimePlatform(kind);
}

// Resets to fixed defaults, not to what was installed before, so the end of a nested FakePlatform
// also removes the outer one's doubles.
FakePlatform::~FakePlatform() {
    installDeviceServices({});
    installWebViewEngine(nullptr);
    application().reset();
    screen().reset();
    setRuntimePlatform(RuntimePlatform::Other);
}

}  // namespace platform
