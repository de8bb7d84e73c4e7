#pragma once
// The user settings and the password panel on a plain screen that lays them out as the main
// menu does (fixtures/Scenes/SettingsProbe), after a sign-in against the stand-in server.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "data/Base64.h"
#include "data/ConstVar.h"
#include "data/QorSqliteTool.h"
#include "data/t_user.h"
#include "host/Picture.h"
#include "host/SubPanel.h"
#include "host/SyncStarter.h"
#include "net/QorApi.h"
#include "platform/Templates.h"
#include "scenes/AppSceneFixture.h"
#include "sync/ExclusiveRun.h"
#include "scenes/settings/PasswordSettingControl.h"
#include "scenes/settings/SignaturePad.h"
#include "scenes/settings/UserSettingControl.h"
#include "widgets/PhotoPanelFields.h"

class SettingsProbe : public SceneBase {};

namespace settings_testing {

// The engine's runs for a reset, with the upload-only run's answer (and, when set, the full
// run's) scripted; everything else goes to the app's own engine, as QorApi's starter does.
class ScriptedUpload : public SyncStarter {
public:
    ScriptedUpload(QorApi& api, std::string upload, std::optional<std::string> full = std::nullopt)
        : api_(&api), upload_(std::move(upload)), full_(std::move(full)) {}
    void OnSynchronizeFromBack(bool autoall, VeskCallBack::CallBackByOneObj callback) override {
        if (full_) callback(std::any(*full_));
        else if (QorApi* api = api_.get()) api->OnSynchronizeFromBack(autoall, std::move(callback));
    }
    void OnUploadFromBack(VeskCallBack::CallBackByOneObj callback) override { callback(std::any(upload_)); }
    void cancel(VeskCallBack::CallBackFunction cleanedUp) override { ExclusiveRun::cancelThen(std::move(cleanedUp)); }
    bool hasNewDataUpload() override { return QorApi::hasNewDataUpload(); }
    void exclusive(std::function<void(VeskCallBack::CallBackFunction)> work) override { ExclusiveRun::run(std::move(work)); }

private:
    platform::Weak<QorApi> api_;
    std::string upload_;
    std::optional<std::string> full_;
};

class SettingsFixture : public AppSceneFixture {
protected:
    void SetUp() override {
        AppSceneFixture::SetUp();
        namespace fs = std::filesystem;
        fs::copy(fs::path(VI_TEST_SOURCE_DIR) / "tests/scenes/settings/fixtures/Scenes", resources() + "/Scenes",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        RegisterPhotoPanelFields(SceneBase::registerFields(platform::registerComponent<SettingsProbe>("SettingsProbe")));
    }
    void TearDown() override {
        // The app's engine takes the synchronisations back from a scripted one.
        api().InstallAsSyncStarter();
        AppSceneFixture::TearDown();
    }

    // Signed in as the account, on the probe screen.
    bool openProbe(const std::string& account = "driver1", const std::string& password = kDemoPassword) {
        return signedInDirectly(account, password) && openScene("SettingsProbe");
    }

    std::shared_ptr<t_user> storedUser(const std::string& account = "driver1") {
        auto row = api().getUserByAccount(account);
        return row ? std::make_shared<t_user>(*row) : nullptr;
    }

    UserSettingControl& settings() {
        auto* found = currentScene()->node().find("UserSettingControl")->getComponent<UserSettingControl>();
        EXPECT_NE(found, nullptr);
        return *found;
    }
    PasswordSettingControl& password() {
        auto* found = currentScene()->node().find("PasswordSettingControl")->getComponent<PasswordSettingControl>();
        EXPECT_NE(found, nullptr);
        return *found;
    }

    // Shows the settings as the menu's Settings button does, and waits until the panel is in.
    void showSettings(std::shared_ptr<t_user> user, int* saveEnds = nullptr) {
        std::map<std::string, std::any> params;
        if (user) params["user"] = user;
        const std::string signature = user ? user->fdigitalsignature.value_or("") : "";
        settings().Show(params, signature, [saveEnds] {
            if (saveEnds) ++*saveEnds;
        });
        ASSERT_TRUE(runUntil([this] { return settings().state() == SubPanel::State::Shown && idle(); }));
    }
    void showPassword(std::shared_ptr<t_user> user, int* saveEnds = nullptr) {
        password().Show({{"user", std::any(user)}}, [saveEnds] {
            if (saveEnds) ++*saveEnds;
        });
        ASSERT_TRUE(runUntil([this] { return password().state() == SubPanel::State::Shown && idle(); }));
    }
    bool idle() { return engine().idle() && platform::workers().idle() && platform::pendingMainThreadActions() == 0; }

    // Draws a stroke across the signature pad in drawing mode and confirms it.
    void drawAndConfirm() {
        ui().tap("DrawBtn");
        step().frames(1);
        ASSERT_TRUE(ui().visible("SignaturePad"));
        ui().drag(ui().find("SignaturePad/Surface"), {300, 40});
        ui().drag(ui().find("SignaturePad/Surface"), {-200, -60});
        ui().tap("SigPadOKBtn");
        ASSERT_TRUE(waitForIdle());
    }

    // The decoded picture of a signature text; empty when it is no PNG data URI.
    static Picture pictureOf(const std::string& signature) {
        const std::string prefix(ConstVar::PngDataUriPrefix);
        if (signature.compare(0, prefix.size(), prefix) != 0) return {};
        const auto bytes = Base64::Decode(signature.substr(prefix.size()));
        if (!bytes) return {};
        auto picture = PictureCodec::Decode(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
        return picture ? *picture : Picture{};
    }
    static int darkPixels(const Picture& picture) {
        int dark = 0;
        for (std::size_t i = 0; i + 2 < picture.pixels.size(); i += picture.channels())
            dark += picture.pixels[i] < 100 && picture.pixels[i + 1] < 100 && picture.pixels[i + 2] < 100;
        return dark;
    }

    // Makes every change of t_user fail in the database, as a full disk or a locked file would.
    void refuseUserWrites() {
        ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB(
            "create trigger refuse_user before update on t_user begin select raise(abort, 'refused'); end;", "test"));
    }
    // Whether a toast of that text shows now (one of several when several do).
    bool toastShown(const std::string& text) {
        const auto shown = ShownDialogs::Toasts();
        return std::find(shown.begin(), shown.end(), text) != shown.end();
    }
    bool waitForToastOf(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        return runUntil([&] { return toastShown(text); }, limit);
    }
    std::size_t posts(const std::string& endpoint) { return server().log().forEndpoint(endpoint).size(); }
};

}  // namespace settings_testing
