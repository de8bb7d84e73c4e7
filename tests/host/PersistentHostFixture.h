/*
 * Runs the host against temporary folders and fake services, so that tests can load scenes and
 * inspect logs, toasts and boxes. SetUp points the global paths, preferences and static flags at
 * this test's world before an engine exists. The engine is built on first use by engine(), step()
 * or load(), which lets a test prepare files or settings beforehand. Loading a scene wakes its
 * SceneWake, which brings up the host that host() and the dialog helpers rely on. TearDown
 * destroys the engine first and then puts the process-wide state back, because it outlives each
 * test.
 */
#pragma once
// The persistent host under test: its own data folder, preference store, device doubles and
// test clock, and a resource folder made of the app's resources plus three plain scenes whose
// root wakes the way every scene does (host from its template, Init once, current scene).
#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "data/AppTool.h"
#include "data/FileTool.h"
#include "data/QorSqliteTool.h"
#include "data/QorVar.h"
#include "host/SyncStarter.h"
#include "host/UnDestoryWrapper.h"
#include "platform/Application.h"
#include "platform/Engine.h"
#include "platform/EngineLog.h"
#include "platform/FakeServices.h"
#include "platform/FrameStepper.h"
#include "platform/Paths.h"
#include "platform/Preferences.h"
#include "platform/Reachability.h"
#include "platform/Templates.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTemplates.h"
#include "net/QorApi.h"
#include "widgets/MessageBox.h"
#include "widgets/MessageView.h"
#include "widgets/WidgetComponents.h"

namespace host_fixture {

namespace fs = std::filesystem;

// What a scene does for the host when it wakes.
class SceneWake : public platform::Component {
public:
    // Shared by all instances and kept across scene loads, so SetUp sets it back to zero.
    static inline int wakes = 0;

protected:
    void awake() override {
        ++wakes;
        // Only the first scene creates and initialises the host; later scenes find it and just
        // become its current scene. The pointer is tested again afterwards because Instance() can
        // return null.
        if (!QorVar::unDestoryWrapper)
            if (UnDestoryWrapper* host = UnDestoryWrapper::Instance()) host->Init();
        if (QorVar::unDestoryWrapper) QorVar::unDestoryWrapper->CurrentScene = this;
    }
};

// A synchronisation engine that answers when the test says so.
class FakeSyncStarter : public SyncStarter {
public:
    // Nothing is answered here: the callback is parked until answer() is called. A second run
    // before that replaces the first callback, which is then never called.
    void OnSynchronizeFromBack(bool autoall, VeskCallBack::CallBackByOneObj callback) override {
        runs.push_back(autoall);
        pending = std::move(callback);
    }
    void answer(const std::string& result) {
        // The callback is moved out and pending cleared before the call, so a callback that starts
        // another run can park a new one without it being wiped. A run must be pending when this
        // is called.
        auto callback = std::move(pending);
        pending = nullptr;
        callback(std::any(result));
    }
    // One entry per run, in order, holding the autoall flag it was started with.
    std::vector<bool> runs;
    VeskCallBack::CallBackByOneObj pending;
};

class PersistentHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite, test and process id together keep tests that run in parallel processes out of
        // each other's folders.
        std::string name = std::string("vi-host-") + info->test_suite_name() + "-" + info->name() + "-" +
                           std::to_string(::getpid());
        // Parameterised tests have slashes in their names, which would otherwise turn into nested
        // folders.
        for (char& c : name)
            if (c == '/') c = '_';
        base_ = fs::path(::testing::TempDir()) / name;
        fs::remove_all(base_);
        fs::create_directories(data());
        fs::create_directories(package());
        // Working on a copy lets the scene files below be written, replacing any of the same name,
        // without touching the source tree.
        fs::copy(fs::path(VI_TEST_SOURCE_DIR) / "resources", resources(), fs::copy_options::recursive);
        for (const char* scene : {"SceneLogin", "SceneIndex", "SceneTrip"})
            writeFile(resources() + "/Scenes/" + scene + ".json",
                      std::string("{\"name\": \"") + scene + "Root\", \"components\": [{\"type\": \"SceneWake\"}]}");

        previousResources_ = platform::resourcePath();
        previousPackage_ = platform::packagedFilesPath();
        platform::setResourcePath(resources());
        platform::setPackagedFilesPath(package());
        platform::setPersistentDataPath(data());
        // This has to follow setPersistentDataPath, so that directories are resolved again under
        // the new data folder.
        FileTool::ResetDirPath();
        {
            // The database path is resolved anew in this test's data folder too.
            std::lock_guard guard(QorSqliteTool::_dbPathLock);
            QorSqliteTool::_dbPath.clear();
        }
        store_ = std::make_shared<platform::MemoryPreferenceStore>();
        platform::setPreferences(store_);
        platform::setReachability(platform::NetworkReachability::ReachableViaCarrierDataNetwork);
        platform::setConsoleEcho(false);
        AppTool::WIFIEnabled = true;
        AppTool::RefreshNetConnectionStatus();

        // Scene files name their components as strings, so the types must be registered before any
        // scene is built.
        platform::ui::registerComponents();
        RegisterWidgetComponents();
        UnDestoryWrapper::RegisterComponents();
        platform::registerComponent<SceneWake>("SceneWake");
        SceneWake::wakes = 0;
        UnDestoryWrapper::_applicationIsQuitting = false;
        UnDestoryWrapper::HideLoading(true);
        QorApi::CurrentWebServer = QorApi::WEB_SERVER::SERVER_Production;
        sync_ = std::make_shared<FakeSyncStarter>();
        // The test keeps its own reference in sync_, through which it reads the runs and sends the
        // answers.
        setSyncStarter(sync_);
    }

    void TearDown() override {
        // The stepper was built on a reference to the engine and so goes first. The engine follows
        // while the services, paths and preferences are still in place for whatever its components
        // do as they are destroyed.
        step_.reset();
        engine_.reset();
        setSyncStarter(nullptr);
        UnDestoryWrapper::fileDownload = nullptr;
        UnDestoryWrapper::serverProbe = nullptr;
        // Static flags are put back once the engine is gone, so nothing done during its
        // destruction can change them again.
        UnDestoryWrapper::_applicationIsQuitting = false;
        UnDestoryWrapper::HideLoading(true);
        QorApi::CurrentWebServer = QorApi::WEB_SERVER::SERVER_Production;
        platform::setReachability(platform::NetworkReachability::ReachableViaLocalAreaNetwork);
        AppTool::WIFIEnabled = true;
        platform::setLogHandler(nullptr);
        platform::setConsoleEcho(true);
        platform::setPreferences(nullptr);
        platform::setResourcePath(previousResources_);
        platform::setPackagedFilesPath(previousPackage_);
        platform::application().reset();
        FileTool::ResetDirPath();
        // The folder is deleted last, when the paths no longer point into it.
        fs::remove_all(base_);
    }

    // An engine with its test clock; the clock starts at 2024-03-20 10:20:30 UTC.
    platform::Engine& engine() {
        if (!engine_) {
            engine_ = std::make_unique<platform::Engine>();
            // Each frame advances the clock by a sixtieth of a second. The start is in Unix
            // milliseconds: 1710892800 seconds is midnight of that day, and 37230 more make
            // 10:20:30.
            step_ = std::make_unique<platform::FrameStepper>(*engine_, 1.0 / 60.0, 1710930030000);
        }
        return *engine_;
    }
    platform::FrameStepper& step() {
        // The stepper is created together with the engine, so this call ensures that it exists.
        engine();
        return *step_;
    }

    // Loads a scene and runs the frame that builds it.
    void load(const std::string& scene) {
        engine().loadScene(scene);
        step().frames(1);
    }
    // Needs a scene loaded first, since it is a waking scene that creates the host.
    UnDestoryWrapper& host() {
        EXPECT_NE(QorVar::unDestoryWrapper, nullptr);
        return *QorVar::unDestoryWrapper;
    }

    std::string data() const { return (base_ / "data").string(); }
    std::string package() const { return (base_ / "package").string(); }
    std::string resources() const { return (base_ / "resources").string(); }

    static void writeFile(const std::string& path, const std::string& bytes) {
        fs::create_directories(fs::path(path).parent_path());
        // The temporary stream closes at the end of this statement, so the file is complete when
        // the function returns.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // A file that is missing or can't be opened reads as an empty string.
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        return buffer.str();
    }
    // Everything logged so far (the test clock keeps it to one day's file).
    std::string logText() const {
        std::string all;
        // Iterating over a missing folder would throw, so a run that has logged nothing gives an
        // empty string.
        if (fs::is_directory(data() + "/Log"))
            for (const auto& entry : fs::directory_iterator(data() + "/Log")) all += readFile(entry.path().string());
        return all;
    }
    static int count(const std::string& text, const std::string& what) {
        int n = 0;
        // Matches don't overlap, as the search resumes after each hit: "aa" is counted twice in
        // "aaaa", not three times.
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
        return n;
    }

    // The open dialog of that name under the host's overlay root, or null.
    platform::Node* openDialog(const std::string& name) {
        platform::Node* node = host().GameUiMain ? host().GameUiMain->findChild(name) : nullptr;
        // A closed dialog may remain in the tree as an inactive node, so finding it by name isn't
        // enough to call it open.
        return node && node->activeInHierarchy() ? node : nullptr;
    }
    std::string toastText() {
        platform::Node* toast = openDialog("MessageView");
        if (!toast) return "";
        auto* view = toast->getComponent<MessageView>();
        // An empty result can mean no toast, no label or an empty message; use openDialog to tell
        // them apart.
        return view && view->MessageText ? view->MessageText->text() : "";
    }
    std::string boxText(int type) {
        platform::Node* box = openDialog(MessageBox::GetViewName(type));
        if (!box) return "";
        auto* view = box->getComponent<MessageBox>();
        return view && view->MessageText ? view->MessageText->text() : "";
    }

    std::shared_ptr<platform::MemoryPreferenceStore> store_;
    std::shared_ptr<FakeSyncStarter> sync_;
    platform::FakePlatform fakes_;

private:
    fs::path base_;
    std::string previousResources_, previousPackage_;
    // Declared before step_ so that, even without the resets in TearDown, the stepper would be
    // destroyed before the engine it refers to.
    std::unique_ptr<platform::Engine> engine_;
    std::unique_ptr<platform::FrameStepper> step_;
};

}  // namespace host_fixture
