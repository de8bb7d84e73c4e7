#pragma once
// The fleet's safety-incident page (the configured address) in a web view under the title
// bar. Nothing navigates to it: the trip screen opens the page in the native viewer.
#include "host/SceneBase.h"
#include "platform/WebView.h"

class SceneTripSafetyAccident : public SceneBase {
public:
    platform::WebView* webView = nullptr;

    void InitEnd() override;
    // The room above the page: the title bar's height and the offset bar's, rounded up.
    int TopOffset() const;

    static void Register();

protected:
    void start() override;

private:
    void pageLoaded(const std::string& url);
};
