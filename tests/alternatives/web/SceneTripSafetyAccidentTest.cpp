// The safety-incident page in a web view under the title bar, on the fake web view.
#include <gtest/gtest.h>

#include "WebViewSceneFixture.h"

namespace {

class SceneTripSafetyAccidentTest : public WebViewSceneFixture {
protected:
    // Loads the scene and runs one frame. The incident address and any template edit must be in
    // place first, because they are used during the load.
    SceneTripSafetyAccident* open() {
        load("SceneTripSafetyAccident");
        step().frames(1);
        return sceneComponent<SceneTripSafetyAccident>("SceneTripSafetyAccident");
    }
};

TEST_F(SceneTripSafetyAccidentTest, ThePageSitsBelowTheBarsRoundedUpAndIsPutBackAfterEachLoad) {
    // A title bar of 88.4 and an empty offset bar.
    editTemplate("SceneTripSafetyAccident", "\"offsetMin\": [\n        0,\n        -150\n      ]",
                 "\"offsetMin\": [\n        0,\n        -88.4\n      ]");
    setSafetyIncidentUrl("https://safety.fleet.test/incident");
    SceneTripSafetyAccident* scene = open();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->InitEndRan());
    // 88.4 is rounded up to 89, so the page never slides under the bar by a fraction of a pixel.
    EXPECT_EQ(scene->TopOffset(), 89);
    platform::WebView& view = *scene->webView;
    EXPECT_EQ(view.topOffset(), 89);
    // Unlike the start scene, the offset is also the top margin here, which is what moves the page
    // down.
    EXPECT_EQ(view.margins(), (platform::WebViewMargins{0, 89, 0, 0, false}));
    EXPECT_TRUE(view.bouncesEnabled());
    // The page bridge now drives this scene's web view.
    EXPECT_TRUE(host().CallApi->webView.get() == &view);
    platform::FakeWebView& fake = page(&view);
    EXPECT_EQ(fake.loads, (std::vector<std::string>{"https://safety.fleet.test/incident"}));

    step().frames(3);
    // The order matters to the checks below: index 0 is the bridge object and index 1 the
    // user-agent script.
    ASSERT_EQ(fake.scripts.size(), 2u) << "the bridge object, then the user-agent script";
    EXPECT_NE(fake.scripts[0].find("window.bridge = { call: function (msg)"), std::string::npos) << fake.scripts[0];
    EXPECT_NE(fake.scripts[0].find("'vi-bridge:' + msg"), std::string::npos) << fake.scripts[0];
    EXPECT_NE(fake.scripts[0].find("messageHandlers.bridge.postMessage(msg)"), std::string::npos) << fake.scripts[0];
    EXPECT_EQ(fake.scripts[1], platform::kWebViewUserAgentScript);

    // The page moved the margins; the next load puts the page back under the bar.
    view.setMargins(0, 0, 0, 0);
    // The margins were just set to zero. If they were applied only at start, the top would still
    // be 0 after this load instead of 89.
    view.load("https://safety.fleet.test/incident/2");
    step().frames(3);
    EXPECT_EQ(view.margins(), (platform::WebViewMargins{0, 89, 0, 0, false}));
    // The page itself must have received the inset, not only the margins stored in the view.
    EXPECT_EQ(view.pageInsets().top, 89);
}

TEST_F(SceneTripSafetyAccidentTest, LoadsOnlyAConfiguredWebAddress) {
    struct Case {
        const char* url;  // nullptr: none configured
        bool loaded;
    } cases[] = {
        {"https://safety.fleet.test/incident", true},
        {"http://safety.fleet.test/incident", true},
        {"ftp://safety.fleet.test/incident", false},
        {"file:///etc/passwd", false},
        {"", false},
        {nullptr, false},
    };
    // The scene is loaded afresh for each row, so the fake page is fetched again inside the loop
    // and its list of loads starts empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url ? c.url : "(none)");
        // An empty address and no address are two different states of the store: the first is
        // written as an encrypted empty text, the second has no key. Both must leave the page
        // unloaded.
        if (c.url) setSafetyIncidentUrl(c.url);
        else AppTool::DeleteKey(std::string(ConstVar::KeySafetyIncidentUrl));
        SceneTripSafetyAccident* scene = open();
        ASSERT_NE(scene, nullptr);
        platform::FakeWebView& fake = page(scene->webView);
        EXPECT_EQ(fake.loads.size(), c.loaded ? 1u : 0u);
        // The view is shown in the refused cases as well, so a missing address does not hide it.
        EXPECT_TRUE(scene->webView->visibility()) << "an empty page under the bar";
    }
}

}  // namespace
