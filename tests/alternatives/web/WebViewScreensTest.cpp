// The web-view scenes' scripts (tests/scenarios/alternatives/), played on the fake web view,
// with the pictures they save for people to look at.
#include <gtest/gtest.h>


#include "ScriptPlay.h"
#include "WebViewSceneFixture.h"
#include "platform/Application.h"
#include "platform/Paths.h"
#include "platform/scenario/Scenario.h"

namespace {

class WebViewScreens : public WebViewSceneFixture {
protected:
    // The size is fixed after the base setup and before any scene loads, so that layout and saved
    // pictures come out the same on every run.
    void SetUp() override {
        WebViewSceneFixture::SetUp();
        platform::screen().setSize(1080, 1920);
    }
    // Brings the engine up first, then plays the named script from the alternatives folder. The
    // result carries a report, which the tests print on failure.
    platform::scenario::Result play(const std::string& name) {
        engine();
        return script_play::play(step(), "alternatives/" + name);
    }
};

TEST_F(WebViewScreens, StartScene) {
    writeFile(data() + "/web/login.html", readFile(std::string(VI_TEST_SOURCE_DIR) + "/resources/web/login.html"));
    const auto result = play("web-home.txt");
    EXPECT_TRUE(result.ok) << result.report();
    // The script has to end with the app asked to quit, which its own result would not show.
    EXPECT_TRUE(platform::application().quitAsked());
}

TEST_F(WebViewScreens, SafetyIncident) {
    setSafetyIncidentUrl("https://safety.fleet.test/incident");
    const auto result = play("web-safety-incident.txt");
    EXPECT_TRUE(result.ok) << result.report();
}

TEST_F(WebViewScreens, TestScene) {
    // This scene's page goes into the package folder, whereas the start scene's page goes into the
    // data folder.
    writeFile(package() + "/web/login.html", readFile(std::string(VI_TEST_SOURCE_DIR) + "/resources/web/login.html"));
    const auto result = play("web-sample.txt");
    EXPECT_TRUE(result.ok) << result.report();
}

}  // namespace
