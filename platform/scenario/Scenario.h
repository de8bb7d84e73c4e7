#pragma once
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {
class FrameStepper;
class Node;
namespace render {
class Renderer;
}
}  // namespace platform

namespace platform::scenario {

// One line of a scenario script: the verb and its arguments (quotes taken off).
struct Step {
    int line = 0;
    std::string text;  // the line as written, for messages
    std::string verb;
    std::vector<std::string> args;
};

// A script that cannot be read: the line and what is wrong with it.
class ScriptError : public std::runtime_error {
public:
    ScriptError(int line, const std::string& message)
        : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line) {}
    int line() const { return line_; }

private:
    int line_;
};

// Reads the step language of docs/scenarios.md. Every step is checked here (verb, number and
// form of its arguments), so a script with a typo fails before anything runs.
std::vector<Step> parse(const std::string& text);

// What the steps need from the app above the platform: its database, its toasts and message
// boxes. Each is optional; a step whose hook is missing fails with that reason.
struct Hooks {
    // The first column of the first row of a query on the app's database, as text (NULL is
    // "NULL"); none when there is no row. Sets `error` when the query cannot run.
    std::function<std::optional<std::string>(const std::string& sql, std::string& error)> sqlQuery;
    // The texts of the toasts showing now.
    std::function<std::vector<std::string>()> toasts;
    // The button of that title on the open message box, for the runner to tap as a user
    // would; null with `found` telling what was open instead. Without this hook the runner
    // takes a visible button whose label reads the title.
    std::function<Node*(const std::string& title, std::string& found)> messageBoxButton;
    // `sync MODE`: starts a synchronisation ("full", "autoall" or "upload"); false with `error`
    // when it cannot start. `expect-sync` asks syncResult for the result of the last one
    // started: none while it runs.
    std::function<bool(const std::string& mode, std::string& error)> startSync;
    std::function<std::optional<std::string>()> syncResult;
    // `server-fault`, `server-setting`, `expect-server-rows` and `expect-server-posts`: the step's
    // verb and words go to the server the app talks to; false with `error` when the server did
    // not take them, or (the expectations) with what it holds instead.
    std::function<bool(const std::string& verb, const std::vector<std::string>& args, std::string& error)> serverControl;
    // `expect-spinner N`: how many waits the loading spinner counts now.
    std::function<int()> spinnerCount;
    // `camera-image FILE`: the camera shows this picture from now on (the next photo taken);
    // false with `error` when the file is no picture.
    std::function<bool(const std::string& file, std::string& error)> cameraImage;
    // `open-scene NAME [KEY=VALUE ...]`: navigates to the scene as the app does, with those
    // navigation parameters, and runs frames on `step` until it is in place and idle; false
    // with `error` when it did not get there.
    std::function<bool(const std::string& name, const std::vector<std::string>& params, FrameStepper& step,
                       std::string& error)>
        openScene;
};
// The process's hooks: the app registers its own at start-up.
Hooks& hooks();

// The outcome of a run: on failure the step, what it expected and what was there.
struct Result {
    bool ok = true;
    int stepsRun = 0;
    Step failedStep;
    std::string expected;
    std::string found;
    std::string report() const;
};

// Plays steps against the engine the stepper drives, in the stepper's test clock.
//
// Screenshots are drawn by the current renderer or, when there is none, by an off-screen one
// the runner makes as it is made and keeps for its life. Made then, not at the screenshot, so
// that everything laid out during the run (a toast sized to its text) is measured with the
// fonts the screenshot draws with, and a script plays the same with or without screenshots.
class Runner {
public:
    explicit Runner(FrameStepper& step, Hooks hooks = scenario::hooks());
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;
    Result run(const std::vector<Step>& steps);
    // Parses and runs; a script error is a failed result at its line.
    Result runText(const std::string& text);

    // Relative screenshot paths are taken from here (default: the working directory).
    void setBaseDirectory(std::string dir) { baseDir_ = std::move(dir); }
    // Relative picture paths of `camera-image` are taken from here, the script's own folder
    // when it is played from a file (default: the working directory).
    void setScriptDirectory(std::string dir) { scriptDir_ = std::move(dir); }

private:
    void runStep(const Step& s);
    // One frame of the steps that wait on the network, then a moment of real time for it.
    void runFrameAndBreathe();

    FrameStepper& step_;
    Hooks hooks_;
    std::string baseDir_;
    std::string scriptDir_;
    std::unique_ptr<render::Renderer> ownRenderer_;
};

// `vehicle-inspection --headless SCRIPT`: runs the file against the current engine with a
// test clock, reports a failure on `err`, and gives the exit status: 0 when every expectation
// held, 1 when one failed, 2 when the file cannot be read or parsed. Called before the first
// frame, its runner's renderer is there when the first scene is built.
int runScriptFile(const std::string& path, std::ostream& out, std::ostream& err);

}  // namespace platform::scenario
