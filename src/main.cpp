// Entry point of the vehicle-inspection app.
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "data/AppConfig.h"
#include "data/FileTool.h"
#include "platform/MainThread.h"
#include "platform/Paths.h"
#include "platform/Preferences.h"

namespace {

void usage() {
    std::printf(
        "usage: vehicle-inspection [--data-dir DIR] [--package-dir DIR] [--config FILE]\n"
        "  --data-dir DIR     where the app keeps its database, photos, logs and settings\n"
        "  --package-dir DIR  the folder of files packaged with the app\n"
        "  --config FILE      deployment settings (see resources/keys/README.md)\n");
}

}  // namespace

int main(int argc, char** argv) {
    platform::markMainThread();
    std::string configPath;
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
        else if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else {
            std::fprintf(stderr, "unknown argument: %s\n", arg.c_str());
            usage();
            return 2;
        }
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
    std::printf("The screens of the app are not built yet; nothing more to run.\n");
    return 0;
}
