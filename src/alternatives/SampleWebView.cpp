/*
 * Runs a web-view test scene. On start a coroutine builds a web view filling Game2DRootTf, copies
 * the packaged files into the data folder one a frame, then loads the packaged login page. Page
 * callbacks report through the SceneHome helpers. Meanwhile the overlay pass works on the same
 * webView pointer, steers its history and can destroy its node or run the set-up again, so the
 * callbacks and the coroutine hold weak handles. The database test is separate from all this and
 * shares only sqlDB with PrintAllData.
 */
#include "alternatives/SampleWebView.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

#include "alternatives/SceneHome.h"
#include "data/FileTool.h"
#include "data/SqliteDataReader.h"
#include "platform/Node.h"
#include "platform/PackagedFiles.h"
#include "platform/Paths.h"
#include "platform/Templates.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace {

namespace fs = std::filesystem;

// The parameter is unsigned char because tolower is undefined for negative values, which non-ASCII
// bytes become where char is signed.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The size test must come first: with a shorter text the subtraction would wrap round and compare
// would throw.
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Removes part wherever it occurs, not just at the front: "/pkg/web/login.html" without "/pkg/"
// gives "web/login.html". An empty part is returned early because find would match it at the same
// place for ever.
std::string withoutEvery(std::string text, const std::string& part) {
    if (part.empty()) return text;
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, from)) {
        out += text.substr(from, at - from);
        from = at + part.size();
    }
    return out + text.substr(from);
}

// The packaged file into the data folder through a temporary file and a rename, so a target
// that is there and not empty is always whole.
void copyPackaged(const std::string& source, const std::string& target) {
    // The error code keeps create_directories from throwing. Its value is not read, since a folder
    // that could not be made shows up as a failed copy on the next line.
    std::error_code error;
    fs::create_directories(fs::path(target).parent_path(), error);
    if (!platform::copyFileReplacing(source, target)) SceneHome::Console("copy failed: {0}", source);
}

}  // namespace

void SampleWebView::start() { startRoutine(SetUp()); }

// After a frame wait this coroutine uses only its locals and weak handles, no members, because the
// web view may have been closed in between. Keep that when adding steps after the co_await.
platform::Routine SampleWebView::SetUp() {
    platform::Node& holder = platform::createNode(kWebViewObjectName, Game2DRootTf);
    platform::RectTransform& rect = holder.rectTransform();
    rect.setAnchors({0, 0}, {1, 1});
    rect.setOffsetMin({0, 0});
    rect.setOffsetMax({0, 0});
    webView = &holder.addComponent<platform::WebView>();

    const platform::Weak<SampleWebView> self(this);
    platform::WebViewHandlers handlers;
    handlers.message = [self](const std::string& message) {
        SceneHome::Console("CallFromJS[{0}]", message);
        if (SampleWebView* scene = self.get()) SceneHome::Show(scene->status, message);
    };
    handlers.error = [self](const std::string& error) {
        SceneHome::Console("CallOnError[{0}]", error);
        if (SampleWebView* scene = self.get()) SceneHome::Show(scene->status, error);
    };
    // The user agent script goes to the view this run made, not to the scene's current webView,
    // which may be a later one after a reopen.
    const platform::Weak<platform::WebView> view(webView);
    handlers.loaded = [view](const std::string& url) {
        SceneHome::Console("CallOnLoaded[{0}]", url);
        if (platform::WebView* v = view.get()) v->evaluateJavaScript(platform::kWebViewUserAgentScript);
    };
    handlers.started = [](const std::string& url) { SceneHome::Console("CallOnStarted[{0}]", url); };
    handlers.hooked = [](const std::string& url) { SceneHome::Console("CallOnHooked[{0}]", url); };
    webView->init(std::move(handlers), false, "", 48, true);
    webView->setMargins(0, 0, 0, 0, false);
    webView->setVisibility(true);

    const std::string packaged = platform::packagedFilesPath();
    const std::string dataRoot = FileTool::GetDirPath();
    std::string startPage;
    for (const std::string& source : platform::listFilesUnder(packaged)) {
        if (endsWith(lower(source), ".meta")) continue;
        const std::string relative = withoutEvery(source, packaged + "/");
        const std::string target = (fs::path(dataRoot) / relative).string();
        SceneHome::Console(source + "===" + relative + "++++++" + target);
        // A target already in place is skipped without a frame wait, so a reopen with everything
        // copied reaches the load in one go. A failed copy is logged and the loop moves on to the
        // next file.
        if (!FileTool::CheckFileNotNull(target, true)) {
            copyPackaged(source, target);
            // One file a frame, as a request would take.
            co_await platform::nextFrame();
        }
        // The packaged path is kept, not the copy's. If several names end this way, the last one
        // listed is loaded.
        if (endsWith(lower(source), "login.html")) startPage = source;
    }
    // Closing the view during the copying empties this handle; the files are still copied but no
    // page is loaded.
    if (platform::WebView* v = view.get())
        if (FileTool::CheckFileNotNull(startPage, false)) v->load(SceneHome::FileUrl(startPage));
}

void SampleWebView::immediatePass() {
    platform::ui::Overlay& overlay = platform::ui::overlay();
    // The enabled state belongs to the whole overlay, so it is saved here and put back at the end
    // for whatever else draws on it.
    const bool wasEnabled = overlay.enabled();
    platform::WebView* view = webView && webView->alive() ? webView : nullptr;

    // Big enough to read and hit on a phone's pixels.
    platform::ui::OverlayStyle buttonStyle;
    buttonStyle.fontSize = 40;
    buttonStyle.fontStyle = platform::ui::FontStyle::Bold;
    buttonStyle.alignment = platform::ui::TextAnchor::MiddleCenter;
    platform::ui::OverlayStyle fieldStyle;
    fieldStyle.fontSize = 36;
    fieldStyle.alignment = platform::ui::TextAnchor::MiddleLeft;
    fieldStyle.border = {16, 16, 0, 0};

    // With no living view this greys the button out; the view test after the press also guards the
    // call itself.
    overlay.setEnabled(view && view->canGoBack());
    if (overlay.button(kBackRect, "<", buttonStyle) && view) view->goBack();
    overlay.setEnabled(view && view->canGoForward());
    if (overlay.button(kForwardRect, ">", buttonStyle) && view) view->goForward();
    overlay.setEnabled(true);
    // The returned text is dropped, so typing in the field changes nothing and the next pass shows
    // the progress again.
    overlay.textField(kProgressRect, std::to_string(view ? view->progress() : 0), fieldStyle);
    if (overlay.button(kReopenRect, "*", buttonStyle)) {
        platform::Node* holder = Game2DRootTf ? Game2DRootTf->findChild(kWebViewObjectName) : nullptr;
        // A node queued for destruction can still be found by name, so it counts as closed. The
        // first press destroys the holder and clears webView, and the next one starts a fresh
        // set-up.
        if (holder && !holder->destroyQueued()) {
            holder->destroy();
            webView = nullptr;
        } else {
            startRoutine(SetUp());
        }
    }
    if (overlay.button(kCookiesRect, "c", buttonStyle) && view) SceneHome::Console(view->getCookies(Url));
    overlay.setEnabled(wasEnabled);
}

void SampleWebView::testSqlite() {
    // Each run opens a new helper before the assignment releases the previous one.
    sqlDB = std::make_unique<SqliteHelper>("URI = file://" + FileTool::GetDirPath() + kTestDatabase);
    // A null result means the statement failed. The reader returned on success is a temporary and
    // is gone before PrintAllData runs its own query.
    if (!sqlDB->ExecuteQuery("insert into example (name,dummy) values('test name', -123)")) {
        SceneHome::Console("testSqlite: the insert failed; test ended");
        return;
    }
    SceneHome::Console("添加数据完毕");
    PrintAllData();
    // Removes the row with the highest id, so with growing ids the row added above goes and the
    // table ends as it began. If this fails, the added row stays.
    if (!sqlDB->ExecuteQuery("DELETE FROM example WHERE id = (SELECT MAX(id) FROM example)")) {
        SceneHome::Console("testSqlite: the delete failed; test ended");
        return;
    }
    SceneHome::Console("删除数据完毕");
    PrintAllData();
}

void SampleWebView::PrintAllData() {
    if (!sqlDB) return;
    std::unique_ptr<SqliteDataReader> rows = sqlDB->ExecuteQuery("SELECT * FROM example");
    if (!rows) {
        SceneHome::Console("PrintAllData: the table could not be read");
        return;
    }
    // A negative ordinal means the column is not in the result; its lines are then printed with an
    // empty value.
    const int name = rows->GetOrdinal("name");
    const int dummy = rows->GetOrdinal("dummy");
    // An exception while reading ends the listing with a console line; rows printed before it stay
    // printed.
    try {
        while (rows->Read()) {
            SceneHome::Console("name:" + (name >= 0 ? rows->GetString(name) : std::string()));
            SceneHome::Console("dummy:" + (dummy >= 0 ? std::to_string(rows->GetInt32(dummy)) : std::string()));
        }
    } catch (const std::exception& e) {
        SceneHome::Console("PrintAllData: {0}", e.what());
    }
}

// webView and sqlDB are not registered because the scene creates them itself.
void SampleWebView::Register() {
    platform::registerComponent<SampleWebView>("SampleWebView")
        .field("Url", &SampleWebView::Url)
        .field("status", &SampleWebView::status)
        .field("Game2DRootTf", &SampleWebView::Game2DRootTf);
}
