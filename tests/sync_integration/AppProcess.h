#pragma once
// The built app as a process of its own: headless, a data folder of its own, pointed at a
// stand-in server as its local server, playing a scenario script. Its console output goes to a
// file the test can watch.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace sync_integration {

namespace fs = std::filesystem;

// The app of the build this test belongs to: <build>/src/vehicle-inspection beside <build>/tests/.
inline fs::path builtApp() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return self.parent_path().parent_path() / "src" / "vehicle-inspection";
}

class AppProcess {
public:
    // folder holds the data folder ("data"), the configuration, the script and the output.
    AppProcess(fs::path folder, const std::string& serverBase, const std::string& caFile) : folder_(std::move(folder)) {
        fs::create_directories(folder_ / "data");
        std::ofstream(folder_ / "app.conf") << "server_local = " << serverBase << "\nserver_ca_file = " << caFile << "\n";
    }
    ~AppProcess() { kill(SIGKILL); }

    fs::path dataDir() const { return folder_ / "data"; }
    std::string dbPath() const { return (dataDir() / "vehicle" / "vehicleinspection.sqlite").string(); }
    fs::path attachments() const { return dataDir() / "attachments"; }

    // Starts the app playing script; false when it could not be started.
    bool start(const std::string& script) {
        const fs::path app = builtApp();
        if (!fs::exists(app)) {
            ADD_FAILURE() << app << " is not built (build the vehicle-inspection target)";
            return false;
        }
        const fs::path scriptFile = folder_ / ("script-" + std::to_string(++runs_) + ".txt");
        std::ofstream(scriptFile) << script;
        output_ = folder_ / ("output-" + std::to_string(runs_) + ".txt");
        const std::vector<std::string> args{app.string(), "--data-dir", dataDir().string(), "--config",
                                            (folder_ / "app.conf").string(), "--server", "local", "--headless",
                                            scriptFile.string()};
        // Everything the child needs is made before the fork: this process has threads, so the
        // child may only call what is safe after a fork until it execs.
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const std::string outputPath = output_.string();
        pid_ = fork();
        if (pid_ == 0) {
            const int out = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 1);
            dup2(out, 2);
            execv(argv[0], argv.data());
            _exit(127);
        }
        return pid_ > 0;
    }
    // Its exit status, or -1 when it did not end in time (it is then killed), -2 on a signal.
    int wait(std::chrono::seconds limit = std::chrono::seconds(120)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (pid_ > 0) {
            int status = 0;
            const pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                pid_ = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                kill(SIGKILL);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }
    int run(const std::string& script, std::chrono::seconds limit = std::chrono::seconds(120)) {
        return start(script) ? wait(limit) : -1;
    }
    // Polls the output until it holds text; false when the app ended first or time ran out.
    bool waitForOutput(const std::string& text, std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (output().find(text) != std::string::npos) return true;
            if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = 0;
                return output().find(text) != std::string::npos;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    void kill(int signal) {
        if (pid_ <= 0) return;
        ::kill(pid_, signal);
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }
    std::string output() const {
        std::ifstream in(output_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    fs::path folder_;
    fs::path output_;
    pid_t pid_ = 0;
    int runs_ = 0;
};

}  // namespace sync_integration
