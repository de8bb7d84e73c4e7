#pragma once
// A test scene for the web view: copies the packaged files into the data folder, opens the
// packaged "login.html" in a web view it makes, and offers back, forward, progress,
// close/reopen and cookie controls on the immediate-mode overlay. Nothing navigates to it.
#include <memory>
#include <string>

#include "data/SqliteHelper.h"
#include "platform/Component.h"
#include "platform/Routine.h"
#include "platform/WebView.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Text.h"

class SampleWebView : public platform::Component {
public:
    // ---- Template fields
    std::string Url;  // the address whose cookies "c" writes to the console
    platform::ui::Text* status = nullptr;
    platform::Node* Game2DRootTf = nullptr;
    // ---- Made by the scene
    platform::WebView* webView = nullptr;
    std::unique_ptr<SqliteHelper> sqlDB;

    // The name of the node that holds the web view.
    static constexpr const char* kWebViewObjectName = "SampleWebViewObject";
    // The test's own database, under the data folder: never the app's.
    static constexpr const char* kTestDatabase = "SampleWebView/vehicle/vehicleinspection.sqlite";
    // The overlay's controls, in top-left screen pixels.
    static constexpr platform::ui::Rect kBackRect{10, 10, 80, 80};
    static constexpr platform::ui::Rect kForwardRect{100, 10, 80, 80};
    static constexpr platform::ui::Rect kProgressRect{200, 10, 300, 80};
    static constexpr platform::ui::Rect kReopenRect{600, 10, 80, 80};
    static constexpr platform::ui::Rect kCookiesRect{700, 10, 80, 80};

    // The set-up: the web view, the packaged files copied, the start page loaded.
    platform::Routine SetUp();
    // The database test on table "example": one row added and the last one deleted. A failing
    // statement writes a console line and ends the test.
    void testSqlite();
    void PrintAllData();

    static void Register();

protected:
    void start() override;
    void immediatePass() override;
};
