/*
 * Lets a test load probe scenes and inspect what their start-up had achieved by the time InitEnd
 * ran. SetUp builds a resource folder, registers the components and points ProbeScene::seen at the
 * fixture's vector; load() then runs a frame, in which the engine makes the scene from its
 * template and InitEnd appends an entry. The probe's switches and several app settings are static,
 * so they are shared by all scenes of a test and reset around each test. A test that changes the
 * seed list or the package path must do so before the load that should see it.
 */
#pragma once
// The scene tests' fixture: a data folder of the test's own, an engine driven frame by frame,
// the device doubles, and a resource folder made of the app's host and dialog templates plus
// the probe screens of tests/host/fixtures/SceneBase. ProbeScene is a screen that notes what it saw
// when its InitEnd ran and lets a test decide its veto and back parameters.
#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/AppTool.h"
#include "data/QorVar.h"
#include "data/TempDataFolder.h"
#include "host/CellManager.h"
#include "host/SceneBase.h"
#include "host/SceneManagerTool.h"
#include "host/SubPanel.h"
#include "host/UnDestoryWrapper.h"
#include "platform/Application.h"
#include "platform/Engine.h"
#include "platform/FakeServices.h"
#include "platform/FrameStepper.h"
#include "platform/Paths.h"
#include "platform/Reachability.h"
#include "platform/Templates.h"
#include "platform/ui/UiTemplates.h"
#include "widgets/MessageView.h"
#include "widgets/WidgetComponents.h"

// The engine creates these components from templates, so a test has no instance to configure
// beforehand. The switches and records are static for that reason, and entries are told apart by
// SceneName.
class ProbeScene : public SceneBase {
public:
    // InitEnd fills this by position, so the order of the members must match the list there. An
    // offsetBarHeight of -1 means the scene has no offset bar, which differs from a bar of height
    // 0.
    struct Seen {
        std::string scene;
        bool hostSet = false;
        bool isCurrent = false;
        std::shared_ptr<::SceneData> record;
        int64_t frame = 0;
        float pixelsPerUnit = 0;
        float offsetBarHeight = -1;
        bool poolReady = false;
    };
    static inline std::vector<Seen>* seen = nullptr;
    static inline bool veto = false;
    // Back parameters each scene sets in its ViewWillBack.
    static inline std::map<std::string, std::map<std::string, std::any>> backParams;
    static inline std::vector<std::string> viewWillBack;

    bool beforExit() override { return !veto; }
    // Notes the call first and then hands this scene's parameters to the record for the scene
    // being returned to. Indexing backParams adds an empty entry for a scene without parameters,
    // so the loop simply does nothing.
    void ViewWillBack() override {
        viewWillBack.push_back(SceneName);
        for (const auto& [key, value] : backParams[SceneName]) SceneData->SetPreNavigationData(key, value);
    }
    // Takes its snapshot at the moment of the call, since the values may change in later frames;
    // the record is a shared pointer and still shows later changes. Without a list to write to it
    // does nothing.
    void InitEnd() override {
        if (!seen) return;
        UnDestoryWrapper* host = QorVar::unDestoryWrapper;
        bool pool = false;
        // The pool counts as ready when one of the cell managers carries this scene's name.
        for (const auto& p : CellManager::SceneCellManagers()) pool = pool || p->SceneName() == SceneName;
        seen->push_back({SceneName, host != nullptr, host && host->CurrentScene.get() == this, SceneData,
                         platform::time().frame(), RootScaler ? RootScaler->referencePixelsPerUnit() : 0,
                         OffSetBar ? OffSetBar->rectTransform().height() : -1, pool});
    }
};

class SceneTest : public TempDataFolderTest {
protected:
    // The old paths are saved before they are replaced, and the device doubles exist before the
    // engine is made. Components are registered before a test can load a scene, since the
    // templates refer to them by name.
    void SetUp() override {
        TempDataFolderTest::SetUp();
        previousResources_ = platform::resourcePath();
        previousPackage_ = platform::packagedFilesPath();
        namespace fs = std::filesystem;
        const fs::path source(VI_TEST_SOURCE_DIR);
        resources_ = fs::path(root()) / "resources";
        fs::create_directories(resources_);
        for (const char* folder : {"QOR", "Game2D"})
            fs::copy(source / "resources" / folder, resources_ / folder, fs::copy_options::recursive);
        fs::copy(source / "tests/host/fixtures/SceneBase/Scenes", resources_ / "Scenes", fs::copy_options::recursive);
        // An empty list gives the start-up nothing to copy, so a plain load can reach InitEnd in
        // its first frame. The resource folder must exist by now.
        setSeedList("");
        platform::setResourcePath(resources_.string());
        platform::setPackagedFilesPath(root() + "package");

        fake_ = std::make_unique<platform::FakePlatform>();
        platform::setReachability(platform::NetworkReachability::ReachableViaCarrierDataNetwork);
        engine_ = std::make_unique<platform::Engine>();
        stepper_ = std::make_unique<platform::FrameStepper>(*engine_, 1.0 / 60.0, clock_.unixMs());
        platform::ui::registerComponents();
        RegisterWidgetComponents();
        UnDestoryWrapper::RegisterComponents();
        SceneBase::RegisterComponents();
        // Registers the SceneBase fields for the probe type as well, so that its templates can
        // fill members such as RootScaler and OffSetBar.
        SceneBase::registerFields(platform::registerComponent<ProbeScene>("ProbeScene"));

        // These values are static and would carry over from the test before.
        SceneManagerTool::SceneDatas().clear();
        UnDestoryWrapper::_loadingCount = 0;
        UnDestoryWrapper::_applicationIsQuitting = false;
        ProbeScene::seen = &seen_;
        ProbeScene::veto = false;
        ProbeScene::backParams.clear();
        ProbeScene::viewWillBack.clear();
    }

    // The stepper goes before the engine it refers to. ProbeScene::seen is cleared after the
    // engine has gone, while the vector it points at is still alive.
    void TearDown() override {
        stepper_.reset();
        engine_.reset();
        fake_.reset();
        ProbeScene::seen = nullptr;
        UnDestoryWrapper::fileDownload = nullptr;
        UnDestoryWrapper::_loadingCount = 0;
        SceneManagerTool::SceneDatas().clear();
        platform::setResourcePath(previousResources_);
        platform::setPackagedFilesPath(previousPackage_);
        platform::setReachability(platform::NetworkReachability::ReachableViaLocalAreaNetwork);
        TempDataFolderTest::TearDown();
    }

    // The seed list "cfg" of the package.
    void setSeedList(const std::string& list) { writeFile((resources_ / "cfg.txt").string(), list); }

    // Loads a scene the way the app's first load does (no navigation), and runs the frame.
    void load(const std::string& name) {
        platform::loadScene(name);
        frames().frames(1);
        // A failed assertion here ends load() but not the calling test, which goes on with its
        // next line.
        ASSERT_EQ(platform::activeSceneName(), name);
    }
    // Persistent roots are passed over because they belong to the host rather than to a scene. The
    // result is null while no probe scene is loaded, and it must be fetched again after each load.
    ProbeScene* scene() const {
        for (platform::Node* root : engine_->roots())
            if (!root->persistent())
                if (auto* s = root->getComponent<ProbeScene>()) return s;
        return nullptr;
    }
    UnDestoryWrapper* host() const { return QorVar::unDestoryWrapper; }
    std::string appLogText() const { return logText(DateTime::now().format("yyyy_MM_dd")); }

    // The text of the toast showing over the scene's canvas ("" when none is showing).
    std::string toast() const {
        ProbeScene* s = scene();
        if (!s) return "";
        platform::Node* view = s->node().findChild("MessageView");
        // The view can exist while it, or a parent, is switched off; that counts as no toast.
        if (!view || !view->activeInHierarchy()) return "";
        auto* message = view->getComponent<MessageView>();
        return message && message->MessageText ? message->MessageText->text() : "";
    }

    platform::FrameStepper& frames() { return *stepper_; }
    platform::Engine& engine() { return *engine_; }

    std::unique_ptr<platform::FakePlatform> fake_;
    std::unique_ptr<platform::Engine> engine_;
    std::unique_ptr<platform::FrameStepper> stepper_;
    std::vector<ProbeScene::Seen> seen_;

private:
    std::filesystem::path resources_;
    std::string previousResources_;
    std::string previousPackage_;
};
