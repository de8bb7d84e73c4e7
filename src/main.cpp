// Entry point of the vehicle-inspection app.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <string>

#include "AppComponents.h"
#include "data/AppConfig.h"
#include "data/FileTool.h"
#include "ScenarioHooks.h"
#include "host/SceneBase.h"
#include "host/UnDestoryWrapper.h"
#include "platform/Application.h"
#include "platform/Engine.h"
#include "platform/EngineLog.h"
#include "platform/MainThread.h"
#include "platform/Paths.h"
#include "platform/Preferences.h"
#include "platform/Resources.h"
#include "platform/render/Window.h"
#include "platform/scenario/Scenario.h"
#include "platform/ui/UiTemplates.h"
#include "net/QorApi.h"
#include "widgets/WidgetComponents.h"

namespace {

// The build's scene list, by the names scenes are loaded under. The app starts on the first;
// a screen that has no class of its own yet is the scene base alone, whose title says so.
constexpr const char* kScenes[] = {
    "SceneLogin",        "SceneIndex", "SceneCheckVehicle", "SceneInspectionReport", "SceneEditReport",
    "SceneMyReport",     "SceneTrip",  "SceneTripHelp",     "SceneTripAccident",     "SceneEditAccident",
};

void usage() {
    std::printf(
        "usage: vehicle-inspection [--data-dir DIR] [--package-dir DIR] [--config FILE]\n"
        "                          [--server production|test|local]\n"
        "  --data-dir DIR     where the app keeps its database, photos, logs and settings\n"
        "  --package-dir DIR  the folder of files packaged with the app\n"
        "  --config FILE      deployment settings (see resources/keys/README.md)\n"
        "  --server NAME      which configured fleet server to talk to (default production)\n"
        "  --window           open the window (the default when a display is there)\n"
        "  --headless [SCRIPT]\n"
        "                     run without a window (the default without a display); with a\n"
        "                     scenario script, play it with the test clock and exit with its\n"
        "                     result (docs/scenarios.md)\n");
}

void quitOnSignal(int) { platform::application().quit(); }

}  // namespace

int main(int argc, char** argv) {
    platform::markMainThread();
    std::string configPath;
    std::string server = "production";
    bool headless = false, windowAsked = false;
    std::string scenarioScript;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--data-dir") platform::setPersistentDataPath(value());
        else if (arg == "--package-dir") platform::setPackagedFilesPath(value());
        else if (arg == "--config") configPath = value();
        else if (arg == "--server") server = value();
        else if (arg == "--window") windowAsked = true;
        else if (arg == "--headless") {
            headless = true;
            if (i + 1 < argc && argv[i + 1][0] != '-') scenarioScript = argv[++i];
        }
        else if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else {
            std::fprintf(stderr, "unknown argument: %s\n", arg.c_str());
            usage();
            return 2;
        }
    }
    if (windowAsked && headless) {
        std::fprintf(stderr, "--window and --headless exclude each other\n");
        return 2;
    }
    if (server == "production") QorApi::CurrentWebServer = QorApi::WEB_SERVER::SERVER_Production;
    else if (server == "test") QorApi::CurrentWebServer = QorApi::WEB_SERVER::SERVER_TestRemote;
    else if (server == "local") QorApi::CurrentWebServer = QorApi::WEB_SERVER::SERVER_TestLocal;
    else {
        std::fprintf(stderr, "--server must be production, test or local\n");
        return 2;
    }
    if (!configPath.empty()) {
        if (const std::string error = AppConfig::Load(configPath); !error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
    }
    // The data root is resolved here, on the main thread, once for the whole run.
    std::string dataRoot;
    try {
        dataRoot = FileTool::GetDirPath();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot use the data folder: %s\n", e.what());
        return 1;
    }
    platform::setPreferences(std::make_shared<platform::FilePreferenceStore>(dataRoot + "preferences"));

    std::printf("vehicle-inspection %s\n", platform::appVersion().c_str());
    std::printf("data folder: %s\n", dataRoot.c_str());
    std::printf("server: %s\n", QorApi::ServerBase(QorApi::CurrentWebServer).c_str());

    // The engine console is stderr here: what goes wrong before the host hooks the engine's
    // messages into the log file (a scene template that does not build) is seen somewhere.
    platform::setConsoleEcho(true);
    platform::Engine engine;
    // Each layer registers its own component types after those of the layers below it.
    RegisterAppComponents();

    std::string error;
    for (const char* scene : kScenes)
        if (!platform::templateDocument(std::string("Scenes/") + scene, error))
            std::fprintf(stderr, "scene %s has no template: %s\n", scene, error.c_str());

    std::signal(SIGINT, quitOnSignal);
    std::signal(SIGTERM, quitOnSignal);
    const platform::ScopedConnection announce = engine.sceneLoaded().connect(
        [](const std::string& name) { std::printf("scene: %s\n", name.c_str()), std::fflush(stdout); });
    // A false answer also comes when a later load replaces this one (a scenario's first step
    // may load another scene), so the verdict waits for the next frame: only a run in which no
    // scene came up and none is on its way has failed to start.
    platform::loadScene(kScenes[0], [](bool loaded) {
        if (loaded) return;
        platform::dispatchToMainThread([] {
            const platform::Engine& current = platform::Engine::current();
            if (!current.activeSceneName().empty() || current.sceneLoadPending()) return;
            std::fprintf(stderr, "the first scene could not be loaded; see the log\n");
            platform::application().quit();
        });
    });
    RegisterScenarioHooks();
    // A scenario plays against the real scenes in the test clock; its first frame builds the
    // first scene.
    if (!scenarioScript.empty()) return platform::scenario::runScriptFile(scenarioScript, std::cout, std::cerr);
    std::unique_ptr<platform::render::Window> window;
    if (windowAsked || (!headless && platform::render::displayAvailable())) {
        std::string why;
        window = platform::render::Window::open("vehicle-inspection", 540, 960, &why);
        if (window) {
            window->attach(engine);
        } else if (windowAsked) {
            std::fprintf(stderr, "cannot open the window: %s\n", why.c_str());
            return 1;
        } else {
            std::fprintf(stderr, "no window (%s); running headless\n", why.c_str());
        }
    }
    if (window) std::printf("window open; closing it ends the app\n");
    else std::printf("running without a window; Ctrl-C ends the app\n");
    std::fflush(stdout);
    return engine.run();
}
