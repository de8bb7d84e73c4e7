// Entry point of the vehicle-inspection app.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/MainThread.h"
#include "platform/Paths.h"

namespace {

void usage() {
    std::printf(
        "usage: vehicle-inspection [--data-dir DIR] [--package-dir DIR]\n"
        "  --data-dir DIR     where the app keeps its database, photos, logs and settings\n"
        "  --package-dir DIR  the folder of files packaged with the app\n");
}

}  // namespace

int main(int argc, char** argv) {
    platform::markMainThread();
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
        else if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else {
            std::fprintf(stderr, "unknown argument: %s\n", arg.c_str());
            usage();
            return 2;
        }
    }
    std::printf("vehicle-inspection %s\n", platform::appVersion().c_str());
    std::printf("data folder: %s\n", platform::persistentDataPath().c_str());
    std::printf("The screens of the app are not built yet; nothing more to run.\n");
    return 0;
}
