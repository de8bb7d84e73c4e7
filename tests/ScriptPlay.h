#pragma once
// Scenario scripts of tests/scenarios/ played by C++ tests that set up a screen of their own.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/FrameStepper.h"
#include "platform/scenario/Scenario.h"

namespace script_play {

// The text of tests/scenarios/<path>; a missing or empty script fails the test.
inline std::string scriptText(const std::string& path) {
    std::ifstream in(std::string(VI_TEST_SOURCE_DIR) + "/tests/scenarios/" + path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << path;
    return text.str();
}

// Plays the script with the given hooks (none by default: the test's own screen stands), its
// screenshots going to the build's screens folder. `prepared` runs once the runner is made,
// for a test that has to undo something the runner installs.
inline platform::scenario::Result play(platform::FrameStepper& step, const std::string& path,
                                       platform::scenario::Hooks hooks = {}, const std::function<void()>& prepared = {}) {
    const std::string text = scriptText(path);
    platform::scenario::Runner runner(step, std::move(hooks));
    if (prepared) prepared();
    runner.setBaseDirectory(VI_SCREENS_DIR);
    return runner.runText(text);
}

}  // namespace script_play
