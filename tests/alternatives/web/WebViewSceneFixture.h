#pragma once
// The web-view scenes on the persistent host's fixture, with the fake web view: the app's own
// templates of the three scenes, a start page to show, and what a test needs to reach the page.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "AppComponents.h"
#include "alternatives/SampleWebView.h"
#include "alternatives/SceneHome.h"
#include "alternatives/SceneTripSafetyAccident.h"
#include "data/AppTool.h"
#include "data/ConstVar.h"
#include "host/PersistentHostFixture.h"
#include "platform/FakeServices.h"
#include "platform/WebView.h"
#include "platform/ui/LabelFade.h"

namespace fs = std::filesystem;

class WebViewSceneFixture : public host_fixture::PersistentHostTest {
protected:
    void SetUp() override {
        PersistentHostTest::SetUp();
        RegisterAppComponents();
        SceneHome::Register();
        SceneTripSafetyAccident::Register();
        SampleWebView::Register();
    }

    // Rewrites a text of the test's copy of a scene template (a field's value, a size).
    void editTemplate(const std::string& scene, const std::string& from, const std::string& to) {
        const std::string path = resources() + "/Scenes/" + scene + ".json";
        std::string text = readFile(path);
        const auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from << " is not in " << scene;
        text.replace(at, from.size(), to);
        writeFile(path, text);
    }

    template <class T>
    T* sceneComponent(const std::string& rootName) {
        platform::Node* root = engine().findRoot(rootName);
        return root ? root->getComponent<T>() : nullptr;
    }
    static platform::FakeWebView& page(const platform::WebView* view) {
        platform::FakeWebView* fake = platform::fakeWebView(view);
        if (!fake) throw std::runtime_error("the web view has no fake page");
        return *fake;
    }
    static int plays(const platform::ui::Text* label) {
        const auto* fade = label ? label->getComponent<platform::ui::LabelFade>() : nullptr;
        return fade ? fade->plays() : -1;
    }
    static void setSafetyIncidentUrl(const std::string& url) {
        AppTool::SetString(std::string(ConstVar::KeySafetyIncidentUrl), url, true);
    }
};
