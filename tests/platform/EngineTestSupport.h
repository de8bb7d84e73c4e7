#pragma once
// Shared pieces of the platform tests: an engine driven by a frame stepper, a record of what
// ran where, and a capture of the engine log.
#include <map>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/EngineLog.h"
#include "platform/FrameStepper.h"
#include "platform/Paths.h"

namespace testing_support {

// "F3 routines": the frame and phase at this moment.
inline std::string where() {
    const auto& e = platform::Engine::current();
    return "F" + std::to_string(e.time().frame()) + " " + platform::framePhaseName(e.phase());
}

// Each entry: "<label> @ <where>".
struct Journal {
    std::vector<std::string> entries;
    void add(const std::string& label) { entries.push_back(label + " @ " + where()); }
    // Where the first entry of that label was made, or "never".
    std::string at(const std::string& label) const {
        for (const auto& e : entries)
            if (e.rfind(label + " @ ", 0) == 0) return e.substr(label.size() + 3);
        return "never";
    }
    int count(const std::string& label) const {
        int n = 0;
        for (const auto& e : entries)
            if (e.rfind(label + " @ ", 0) == 0) ++n;
        return n;
    }
};

// Writes every lifecycle step into a journal as "<name>.<step>".
class Recorder : public platform::Component {
public:
    explicit Recorder(Journal* j = nullptr, std::string n = "rec", bool frames = true)
        : journal(j), name(std::move(n)), recordFrames(frames) {}
    Journal* journal;
    std::string name;
    bool recordFrames;  // update/lateUpdate/fixedTick/immediatePass every frame

protected:
    void awake() override { log("awake"); }
    void onEnable() override { log("onEnable"); }
    void start() override { log("start"); }
    void fixedTick() override {
        if (recordFrames) log("fixedTick");
    }
    void update() override {
        if (recordFrames) log("update");
    }
    void lateUpdate() override {
        if (recordFrames) log("lateUpdate");
    }
    void immediatePass() override {
        if (recordFrames) log("immediatePass");
    }
    void onDisable() override { log("onDisable"); }
    void onDestroy() override { log("onDestroy"); }

private:
    void log(const std::string& step) {
        if (journal) journal->add(name + "." + step);
    }
};

// Collects the engine log for the life of the object.
struct LogCapture {
    std::vector<std::pair<platform::LogType, std::string>> messages;
    LogCapture() {
        platform::setLogHandler([this](const std::string& m, const std::string&, platform::LogType t) {
            messages.emplace_back(t, m);
        });
    }
    ~LogCapture() { platform::setLogHandler(nullptr); }
    bool contains(const std::string& part) const {
        for (const auto& [t, m] : messages)
            if (m.find(part) != std::string::npos) return true;
        return false;
    }
};

// Points the resource folder at tests/platform/fixtures for the life of the object.
struct FixtureResources {
    std::string previous = platform::resourcePath();
    FixtureResources() { platform::setResourcePath(std::string(VI_TEST_SOURCE_DIR) + "/tests/platform/fixtures"); }
    ~FixtureResources() { platform::setResourcePath(previous); }
};

}  // namespace testing_support
