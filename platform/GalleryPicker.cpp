// The gallery and file-browser slots and their desktop forms: zenity's file dialog when it is
// installed and there is a display, started from an argument vector (never through a shell) on a thread of its own
// that waits for it; otherwise the answer is "" and the log says why.
#include "platform/GalleryPicker.h"
#include "platform/FileBrowser.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

#include "platform/EngineLog.h"
#include "platform/MainThread.h"

extern char** environ;

namespace platform {

namespace {

std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path) return "";
    std::string rest = path;
    std::size_t start = 0;
    while (start <= rest.size()) {
        const std::size_t end = rest.find(':', start);
        const std::string dir = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty()) {
            const std::string candidate = dir + "/" + name;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return "";
}

// Runs the program and gives its standard output; "" when it failed or was cancelled.
std::string runForOutput(const std::string& program, const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe(fds) != 0) return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string out;
    if (rc == 0) {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (rc != 0) return "";
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

class DesktopGalleryPicker final : public GalleryPicker {
public:
    void pickImage(const std::string& title, const std::string& mediaType,
                   std::function<void(const std::string&)> answered) override {
        // The media type becomes a file filter by extension ("image/png" -> *.png).
        std::string filter = "*";
        if (const auto slash = mediaType.find('/'); slash != std::string::npos && slash + 1 < mediaType.size()) {
            const std::string sub = mediaType.substr(slash + 1);
            filter = sub == "*" ? "*.png *.jpg *.jpeg" : "*." + sub;
        }
        choose({"--file-selection", "--title=" + title, "--file-filter=" + filter}, std::move(answered));
    }
    // zenity's file dialog, with its own filter and select button; shared with the file browser.
    static void choose(std::vector<std::string> args, std::function<void(const std::string&)> answered) {
        const std::string zenity = findProgram("zenity");
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if (zenity.empty() || ((!display || !*display) && (!wayland || !*wayland))) {
            engineLog(LogType::Log, zenity.empty() ? "gallery: zenity is not installed, no picture picked"
                                                   : "gallery: no display, no picture picked");
            if (answered) dispatchToMainThread([answered] { answered(""); });
            return;
        }
        std::thread([zenity, args = std::move(args), answered] {
            std::string paths = runForOutput(zenity, args);
            if (answered) dispatchToMainThread([answered, paths] { answered(paths); });
        }).detach();
    }
};

class DesktopFileBrowser final : public FileBrowser {
public:
    void browseFile(const std::string& title, const std::string& /*selectText*/,
                    std::function<void(const std::string&)> answered) override {
        // zenity's file dialog has its own select button.
        DesktopGalleryPicker::choose({"--file-selection", "--title=" + title}, std::move(answered));
    }
};

std::shared_ptr<GalleryPicker>& installed() {
    static std::shared_ptr<GalleryPicker> value;
    return value;
}

std::shared_ptr<FileBrowser>& installedBrowser() {
    static std::shared_ptr<FileBrowser> value;
    return value;
}

}  // namespace

GalleryPicker& galleryPicker() {
    if (auto& p = installed()) return *p;
    static DesktopGalleryPicker desktop;
    return desktop;
}

void installGalleryPicker(std::shared_ptr<GalleryPicker> picker) { installed() = std::move(picker); }

FileBrowser& fileBrowser() {
    if (auto& b = installedBrowser()) return *b;
    static DesktopFileBrowser desktop;
    return desktop;
}

void installFileBrowser(std::shared_ptr<FileBrowser> browser) { installedBrowser() = std::move(browser); }

}  // namespace platform
