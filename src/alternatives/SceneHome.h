#pragma once
// A start scene that shows a local page from the data folder in a web view instead of the
// app's own screens; nothing navigates to it. It also holds what the web-view scenes share.
#include <string>

#include "platform/Component.h"
#include "platform/WebView.h"
#include "platform/ui/Text.h"

class SceneHome : public platform::Component {
public:
    // ---- Template fields
    std::string Url;  // the start page, relative to the data folder
    platform::ui::Text* status = nullptr;   // the latest page message or error, with its LabelFade
    platform::ui::Text* status1 = nullptr;  // not read
    platform::Node* Game2DRootTf = nullptr;  // not read
    platform::WebView* webView = nullptr;

    static void Register();

    // ---- Shared by the web-view scenes
    // "file://" and the path with every blank as "%20".
    static std::string FileUrl(const std::string& path);
    // A console line: pattern with "{0}" replaced by value.
    static void Console(const std::string& pattern, const std::string& value = "");
    // Shows text in the label and plays its fade.
    static void Show(platform::ui::Text* label, const std::string& text);

protected:
    void awake() override;
    void update() override;

private:
    void afterCopy();
};
