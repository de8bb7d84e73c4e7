// The web-view start scene and the app side of the page bridge, on the fake web view.
#include <gtest/gtest.h>

#include "WebViewSceneFixture.h"
#include "net/QorApi.h"
#include "platform/Application.h"
#include "platform/ui/Input.h"
#include "platform/ui/UiSystem.h"

namespace {

// Tests share two helpers. open() puts a start address into the scene's template and loads the
// scene, and pressEscape() plays one whole key press. Files a test wants shown must be written
// before open(), because the scene picks its start page while it loads.
class SceneHomeTest : public WebViewSceneFixture {
protected:
    // Replaces the Url field in the test's own copy of the template, then loads the scene and runs
    // one frame so that its start code has run. The search text is the template's original
    // address, so a second call in one test finds it only if the first left that address in place.
    // Returns null when the scene's root or component is absent, hence the ASSERT in the callers.
    SceneHome* open(const std::string& url) {
        editTemplate("SceneHome", "\"Url\": \"web/login.html\"", "\"Url\": \"" + url + "\"");
        load("SceneHome");
        step().frames(1);
        return sceneComponent<SceneHome>("SceneHome");
    }
    // Holds the key for one frame and leaves it up for the next, so that a second call counts as a
    // new press and not as the same key still held.
    void pressEscape() {
        platform::ui::input().pressKey(platform::ui::Key::Escape);
        step().frames(1);
        platform::ui::input().releaseKey(platform::ui::Key::Escape);
        step().frames(1);
    }
};

struct StartPage {
    const char* url;
    const char* content;  // nullptr: no file
    const char* loaded;   // "": nothing loaded
};

class SceneHomeStartPage : public SceneHomeTest, public ::testing::WithParamInterface<StartPage> {};

// The start page is loaded when a file is there, even an empty one, with its blanks as "%20".
TEST_P(SceneHomeStartPage, IsLoadedWhenThereWithBlanksEscaped) {
    const StartPage& c = GetParam();
    // Only a null pointer skips the write. The empty string is a valid pointer, so that row
    // creates a file of zero bytes, which must still load.
    if (c.content) writeFile(data() + "/" + c.url, c.content);
    SceneHome* scene = open(c.url);
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->webView, nullptr);
    platform::FakeWebView& fake = page(scene->webView);
    // The offset of 48 is kept apart from the margins, which stay at zero in this scene.
    EXPECT_EQ(scene->webView->topOffset(), 48);
    EXPECT_EQ(scene->webView->margins(), (platform::WebViewMargins{0, 0, 0, 0, false}));
    EXPECT_TRUE(scene->webView->visibility());
    EXPECT_FALSE(scene->webView->bouncesEnabled());
    EXPECT_TRUE(scene->webView->alertDialogEnabled());
    // The page bridge must hold this very web view, since it drives whichever one it was last
    // given.
    EXPECT_TRUE(host().CallApi->webView.get() == scene->webView);
    // Looks at the first character: an empty expected address means that no load may happen.
    if (*c.loaded) {
        ASSERT_EQ(fake.loads.size(), 1u);
        EXPECT_EQ(fake.loads[0], "file://" + data() + c.loaded);
    } else {
        EXPECT_TRUE(fake.loads.empty());
        // Three more frames give a late error message time to appear, so the unchanged start text
        // shows that a missing page stays silent.
        step().frames(3);
        EXPECT_EQ(scene->status->text(), "Starting the web view\u2026") << "nothing is reported";
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, SceneHomeStartPage,
                         ::testing::Values(StartPage{"web/start page.html", "<p>hi</p>", "/web/start%20page.html"},
                                           StartPage{"web/empty.html", "", "/web/empty.html"},
                                           StartPage{"web/missing.html", nullptr, ""}));

TEST_F(SceneHomeTest, AnswersTheUserAgentScriptAndShowsMessagesButNotEmptyOnes) {
    writeFile(data() + "/web/login.html", "<p>hi</p>");
    SceneHome* scene = open("web/login.html");
    ASSERT_NE(scene, nullptr);
    step().frames(3);
    platform::FakeWebView& fake = page(scene->webView);
    // One frame ran in open() and three more here, enough for the load to finish and the script to
    // run and answer.
    ASSERT_EQ(fake.scripts.size(), 1u) << "the user-agent script after the load";
    EXPECT_EQ(fake.scripts[0], platform::kWebViewUserAgentScript);
    EXPECT_EQ(scene->status->text(), "ua=FakeWebView/1.0");
    // plays() gives -1 for a label without a fade, so a value of at least 1 also shows that the
    // fade is there. The later checks count from this number.
    const int shown = plays(scene->status);
    EXPECT_GE(shown, 1);

    fake.sendMessage("");
    step().frames(2);
    EXPECT_EQ(scene->status->text(), "ua=FakeWebView/1.0");
    // The text alone could not tell a replayed fade from none, so the count is compared too.
    EXPECT_EQ(plays(scene->status), shown);

    fake.sendMessage("account=driver1");
    step().frames(2);
    EXPECT_EQ(scene->status->text(), "account=driver1");
    EXPECT_EQ(plays(scene->status), shown + 1);

    // A page that cannot be found is an error, shown the same way.
    scene->webView->load("file://" + data() + "/web/gone.html");
    step().frames(3);
    EXPECT_EQ(scene->status->text(), "The page could not be found: file://" + data() + "/web/gone.html");
    // Two above the start: one for the account message and one for this error. The empty message
    // added nothing.
    EXPECT_EQ(plays(scene->status), shown + 2);
}

TEST_F(SceneHomeTest, EscapeGoesBackWhileThereIsHistoryAndThenQuits) {
    writeFile(data() + "/web/login.html", "<p>one</p>");
    writeFile(data() + "/web/two.html", "<p>two</p>");
    SceneHome* scene = open("web/login.html");
    ASSERT_NE(scene, nullptr);
    step().frames(3);
    // The second load gives the page a history of two entries, which the first Escape needs to
    // have somewhere to go.
    scene->webView->load("file://" + data() + "/web/two.html");
    step().frames(3);
    platform::FakeWebView& fake = page(scene->webView);
    ASSERT_TRUE(scene->webView->canGoBack());

    pressEscape();
    // Going back loads the earlier page again, so a few frames pass before its address is read.
    step().frames(2);
    EXPECT_EQ(fake.currentUrl(), "file://" + data() + "/web/login.html");
    EXPECT_FALSE(platform::application().quitAsked());

    pressEscape();
    EXPECT_TRUE(platform::application().quitAsked()) << "no page to go back to: the app quits";
}

TEST_F(SceneHomeTest, TheBridgeDrivesTheWebViewOfTheLatestInit) {
    // No scene is loaded in this test, so the engine and then the host are brought up by hand.
    // host() is used only after Init().
    engine();
    UnDestoryWrapper* made = UnDestoryWrapper::Instance();
    ASSERT_NE(made, nullptr);
    made->Init();
    QorApi& api = *host().CallApi;
    platform::Node& a = platform::createNode("A");
    platform::Node& b = platform::createNode("B");
    platform::WebView& first = a.addComponent<platform::WebView>();
    platform::WebView& second = b.addComponent<platform::WebView>();
    first.init({}, false, "", 0);
    second.init({}, false, "", 0);

    // Before init there is no web view to drive.
    api.progress("title", 5);
    api.locUrl("/data/web/page.html");
    EXPECT_TRUE(page(&first).loads.empty());
    EXPECT_TRUE(page(&second).loads.empty());

    api.init(&first, true, "first.jpg");
    api.init(&second, false, "photo.jpg");
    EXPECT_EQ(api.clickOnScamera(), "photo.jpg");
    // The flag comes from the second init (false), not from the first (true), just as the picture
    // name does.
    EXPECT_FALSE(api.m_fromTakePhoto);
    api.progress("ignored", 42);
    api.locUrl("/data/web/page.html");
    EXPECT_TRUE(page(&first).loads.empty()) << "the second init replaced the first";
    EXPECT_EQ(page(&second).loads, (std::vector<std::string>{"javascript:test()", "file:///data/web/page.html"}));
    EXPECT_EQ(page(&second).scripts, (std::vector<std::string>{"test()"}));

    // A web view that is gone is not driven.
    b.destroyNow();
    api.progress("", 0);
    api.locUrl("/x");
}

TEST_F(SceneHomeTest, WithoutABrowserEveryLoadReportsThatThereIsNone) {
    // Must come before open(), so that the scene's web view starts without an engine. The fake is
    // put back at the end.
    platform::installWebViewEngine(nullptr);
    writeFile(data() + "/web/login.html", "<p>hi</p>");
    SceneHome* scene = open("web/login.html");
    ASSERT_NE(scene, nullptr);
    step().frames(2);
    EXPECT_EQ(scene->status->text(), "Web view not available in this build.");
    EXPECT_FALSE(scene->webView->canGoBack());
    platform::installWebViewEngine(fakes_.web);
}

}  // namespace
