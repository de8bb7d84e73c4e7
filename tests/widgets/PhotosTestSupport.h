/*
 * Runs the photo panels inside a loaded probe scene and captures what they hand back. A test may
 * call startServer() first, then loadProbe(), and from then on reaches the panels through probe().
 * A click on one of the three buttons shows a panel with a new recorder() callback, which appends
 * to the static accepted list and then updates the result text and one of the two cells. That list
 * and the server settings are global state, so the fixture clears or restores them around a test.
 */
#pragma once
// The photo panels' fixture: the scene tests' host and device doubles, the stand-in fleet
// server (missing photos come from its /Attachments/), and the probe screen PhotosProbe with
// buttons that open the camera and the gallery, a photo cell and a signature cell, and the
// scene's viewer, camera and gallery panels. PhotosProbeScene records what the panels hand
// back and shows it.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/AppConfig.h"
#include "data/FileTool.h"
#include "fleet-server/FleetServer.h"
#include "host/Picture.h"
#include "host/SceneTestSupport.h"
#include "host/VeskTrigger.h"
#include "net/QorApi.h"
#include "platform/Camera.h"
#include "platform/MainThread.h"
#include "platform/WorkerPool.h"
#include "platform/ui/Text.h"
#include "widgets/CameraView.h"
#include "widgets/ImageControl.h"
#include "widgets/LocalImageView.h"
#include "widgets/PhotoCell.h"
#include "widgets/PhotoPanelFields.h"
#include "widgets/SignPhotoCell.h"

class PhotosProbeScene : public SceneBase {
public:
    // One result from a panel. first is either a "data:" string, for a signature, or a file name
    // relative to the attachments directory, for a photo.
    struct Accepted {
        std::string first;
        std::vector<std::uint8_t> bytes;
    };
    // Static, so results can be read without a scene pointer and remain after the scene is gone.
    // SetUp and TearDown both clear it, or one test's results would be counted in the next.
    static inline std::vector<Accepted> accepted;

    platform::Node* OpenCameraBtn = nullptr;
    platform::Node* OpenSignatureBtn = nullptr;
    platform::Node* OpenGalleryBtn = nullptr;
    platform::ui::Text* ResultText = nullptr;
    PhotoCell* Cell = nullptr;
    SignPhotoCell* SignCell = nullptr;

    // The callback holds the scene weakly, because a panel may keep it longer than the scene
    // lives. The result is recorded before the scene is checked, so it is kept even when there is
    // no scene left to update.
    VeskCallBack::CallBackByTwoObj recorder() {
        const platform::Weak<PhotosProbeScene> self(this);
        return [self](std::any first, std::any bytes) {
            // any_cast needs the exact types: a panel passing a string literal instead of a
            // std::string would make this throw std::bad_any_cast.
            Accepted a{std::any_cast<std::string>(first), std::any_cast<std::vector<std::uint8_t>>(bytes)};
            accepted.push_back(a);
            PhotosProbeScene* scene = self.get();
            if (!scene) return;
            // Searching backwards from position 0 can only match at the start, so this is a prefix
            // test. A text starting with "data:" goes to the signature cell as it is; a name such
            // as "a.jpg" goes to the photo cell with the attachments path in front.
            if (a.first.rfind("data:", 0) == 0) {
                if (scene->ResultText) scene->ResultText->setText("Signature received");
                if (scene->SignCell) scene->SignCell->BindData("", a.first);
            } else {
                if (scene->ResultText) scene->ResultText->setText("Photo stored");
                if (scene->Cell) scene->Cell->BindData("", FileTool::getAttachmentsPath() + a.first, nullptr);
            }
        };
    }

    void InitEnd() override {
        using VarnuEnum::ActionEventType;
        // The handlers look the panel up through the weak handle at the moment of the click, so a
        // destroyed scene or an unset panel field makes the click do nothing.
        const platform::Weak<PhotosProbeScene> self(this);
        VeskTrigger::BindEvent(OpenCameraBtn, ActionEventType::OnClick, [self](platform::Node*, platform::ui::EventData&) {
            if (self && self->CameraView) self->CameraView->Show(self->recorder(), false);
        });
        VeskTrigger::BindEvent(OpenSignatureBtn, ActionEventType::OnClick,
                               [self](platform::Node*, platform::ui::EventData&) {
                                   // Same panel and same recorder as the camera button; only the
                                   // last argument differs, true here and false there.
                                   if (self && self->CameraView) self->CameraView->Show(self->recorder(), true);
                               });
        VeskTrigger::BindEvent(OpenGalleryBtn, ActionEventType::OnClick, [self](platform::Node*, platform::ui::EventData&) {
            if (self && self->LocalImageView) self->LocalImageView->Show(self->recorder(), false);
        });
    }

    static void Register() {
        RegisterPhotoPanelFields(SceneBase::registerFields(platform::registerComponent<PhotosProbeScene>("PhotosProbeScene")))
            .field("OpenCameraBtn", &PhotosProbeScene::OpenCameraBtn)
            .field("OpenSignatureBtn", &PhotosProbeScene::OpenSignatureBtn)
            .field("OpenGalleryBtn", &PhotosProbeScene::OpenGalleryBtn)
            .field("ResultText", &PhotosProbeScene::ResultText)
            .field("Cell", &PhotosProbeScene::Cell)
            .field("SignCell", &PhotosProbeScene::SignCell);
    }
};

class PhotosTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        namespace fs = std::filesystem;
        // The probe scene lives among the test fixtures, so it is copied to where
        // load("PhotosProbe") can find it. Without overwrite_existing a copy left by an earlier
        // test would make fs::copy throw.
        fs::copy(fs::path(VI_TEST_SOURCE_DIR) / "tests/widgets/fixtures/PhotosProbe/Scenes/PhotosProbe.json",
                 fs::path(platform::resourcePath()) / "Scenes/PhotosProbe.json", fs::copy_options::overwrite_existing);
        PhotosProbeScene::Register();
        PhotosProbeScene::accepted.clear();
        // Granted here, before a scene is loaded, so tests start with the camera permission
        // already held.
        fake_->permissions->granted.insert(platform::kCameraPermission);
    }

    void TearDown() override {
        // The stepper and the engine go before the server, so no scene is still running when the
        // server stops. The base class is torn down last.
        stepper_.reset();
        engine_.reset();
        // Null unless the test called startServer().
        if (server_) server_->stop();
        server_.reset();
        // These settings are static and would otherwise carry the stopped server's address into
        // the next test.
        AppConfig::resetServerSettings();
        QorApi::CurrentWebServer = QorApi::WEB_SERVER::SERVER_Production;
        PhotosProbeScene::accepted.clear();
        SceneTest::TearDown();
    }

    // Starts the stand-in server (before the scene loads, so the host points the app at it).
    void startServer() {
        server_ = std::make_unique<fleet::FleetServer>();
        // A fixed clock keeps times given out by the server the same from run to run.
        server_->clock().set("2024-03-20 10:20:30");
        server_->start();
        // The first two bases use the reserved .invalid domain, which never resolves, so a request
        // sent to the wrong base fails instead of reaching a real host. Only the third is the
        // running server, and CurrentWebServer selects it below.
        AppConfig::setServerBases("https://fleet.invalid", "https://fleet-test.invalid", server_->baseUrl());
        AppConfig::setServerCaFile(server_->caCertPath().string());
        QorApi::CurrentWebServer = QorApi::WEB_SERVER::SERVER_TestLocal;
    }

    void loadProbe() {
        load("PhotosProbe");
        frames().frames(2);
    }
    // Skips roots that persist across scenes and looks only at components on the root nodes
    // themselves. Returns null until a probe scene is loaded.
    PhotosProbeScene* probe() const {
        for (platform::Node* root : engine_->roots())
            if (!root->persistent())
                if (auto* s = root->getComponent<PhotosProbeScene>()) return s;
        return nullptr;
    }
    // Returns an empty string whenever a step of the lookup fails. The node must also be active,
    // since a hidden message view can still hold its last text.
    std::string probeToast() const {
        PhotosProbeScene* s = probe();
        if (!s) return "";
        platform::Node* view = s->node().findChild("MessageView");
        if (!view || !view->activeInHierarchy()) return "";
        auto* message = view->getComponent<MessageView>();
        return message && message->MessageText ? message->MessageText->text() : "";
    }
    // This accessor and the next two dereference probe() and the panel field unchecked, so they
    // may be called only after loadProbe() has succeeded.
    CameraView& camera() const { return *probe()->CameraView; }
    LocalImageView& gallery() const { return *probe()->LocalImageView; }
    ImageControl& viewer() const { return *probe()->ImageControl; }

    // Frames, a millisecond of real time apart, until done() holds; false after the limit.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        // The condition is tested before the clock, so one that already holds returns true without
        // running a frame, even with a limit of zero.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            frames().frames(1);
            // Frames alone pass almost no real time; the pause lets work on other threads, such as
            // a download, get on between them.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // The slides (half a second) and what follows them.
    void settle(int count = 45) { frames().frames(count); }

    std::vector<std::string> attachments() const {
        std::vector<std::string> names;
        std::error_code ec;
        // With the error code passed in, a missing directory gives an empty list instead of an
        // exception.
        for (const auto& e : std::filesystem::directory_iterator(FileTool::getAttachmentsPath(), ec))
            names.push_back(e.path().filename().string());
        // Directory order is unspecified, so the names are sorted to make comparisons repeatable.
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::vector<std::uint8_t> bytesOf(const std::string& path) {
        std::vector<std::uint8_t> out;
        const std::string text = readFile(path);
        out.assign(text.begin(), text.end());
        return out;
    }
    static Picture decode(const std::string& path) {
        auto picture = PictureCodec::Decode(bytesOf(path));
        // A file that cannot be decoded gives a default Picture, so the caller's check on its size
        // fails instead of an empty result being dereferenced.
        return picture ? *picture : Picture();
    }

    std::unique_ptr<fleet::FleetServer> server_;
};
