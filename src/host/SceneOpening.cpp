/*
 * Turns text into navigation parameters, starts a navigation with them and steps frames until the
 * target scene has settled. The parameters travel through the active scene's own record, which is
 * lent for the length of one call and then put back. The wait polls the engine and the host after
 * every frame, and on a timeout the error names the first stage that was not reached.
 */
#include "host/SceneOpening.h"

#include <cctype>
#include <cstdint>
#include <limits>
#include <memory>
#include <thread>
#include <utility>

#include "data/QorVar.h"
#include "host/SceneBase.h"
#include "host/SceneManagerTool.h"
#include "host/UnDestoryWrapper.h"
#include "platform/Engine.h"
#include "platform/FrameStepper.h"

namespace SceneOpening {
namespace {

// Digits with an optional sign, as a number that fits an int.
std::optional<int> wholeNumber(const std::string& text) {
    // Skips one leading sign. Both "" and "-" then have no digits left and are refused, and the
    // scan below also refuses " 5", which stoll alone would accept.
    std::size_t at = text.empty() || (text[0] != '-' && text[0] != '+') ? 0 : 1;
    if (at == text.size()) return std::nullopt;
    for (std::size_t i = at; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    try {
        const long long v = std::stoll(text);
        // 2147483648 parses as a long long but does not fit a 32-bit int, so it is no number here;
        // longer digit strings make stoll throw and end the same way.
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
        return static_cast<int>(v);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

std::optional<SceneData::Params> ParseParams(const std::vector<std::string>& words, std::string& error) {
    SceneData::Params params;
    for (const std::string& word : words) {
        // Only the first "=" splits, so "a=b=c" gives key "a" with the text "b=c". When a key is
        // repeated, the last word wins.
        const auto eq = word.find('=');
        if (eq == std::string::npos || eq == 0) {
            error = "'" + word + "' is no KEY=VALUE";
            return std::nullopt;
        }
        const std::string value = word.substr(eq + 1);
        if (const auto number = wholeNumber(value)) params[word.substr(0, eq)] = *number;
        else params[word.substr(0, eq)] = value;
    }
    return params;
}

std::optional<int> NavigationInt(const std::any& value) {
    // any_cast matches the exact stored type, and its pointer form gives null on a mismatch
    // instead of throwing, so the types can be tried in turn. A 64-bit value outside the int range
    // falls through to no value.
    if (const auto* i = std::any_cast<int>(&value)) return *i;
    if (const auto* i = std::any_cast<std::optional<int>>(&value)) return *i;
    if (const auto* l = std::any_cast<int64_t>(&value))
        if (*l >= std::numeric_limits<int>::min() && *l <= std::numeric_limits<int>::max()) return static_cast<int>(*l);
    if (const auto* l = std::any_cast<std::optional<int64_t>>(&value))
        if (*l && **l >= std::numeric_limits<int>::min() && **l <= std::numeric_limits<int>::max())
            return static_cast<int>(**l);
    if (const auto* s = std::any_cast<std::string>(&value)) return wholeNumber(*s);
    return std::nullopt;
}

void Navigate(const std::string& name, const SceneData::Params& params) {
    // The parameters go out as the active scene's next parameters for this one navigation.
    const std::shared_ptr<SceneData> current =
        SceneManagerTool::GetNavigateDatas(platform::Engine::current().activeSceneName());
    // Swapping and restoring works because NavigateToScence copies the parameters before it
    // returns. The shared pointer keeps this record alive even when the target is the active scene
    // and its map entry is replaced.
    SceneData::Params kept = std::move(current->NextParams);
    current->NextParams = params;
    SceneManagerTool::NavigateToScence(name);
    current->NextParams = std::move(kept);
}

bool OpenScene(platform::FrameStepper& step, const std::string& name, const SceneData::Params& params,
               std::string& error, std::chrono::milliseconds limit) {
    platform::Engine& engine = platform::Engine::current();
    Navigate(name, params);

    const auto arrived = [&engine, &name] {
        // When the target is already active its name matches at once; the pending check keeps the
        // old instance from counting as the new one.
        if (engine.activeSceneName() != name || engine.sceneLoadPending()) return false;
        UnDestoryWrapper* host = QorVar::unDestoryWrapper;
        auto* scene = host ? dynamic_cast<SceneBase*>(host->CurrentScene.get()) : nullptr;
        return scene && scene->SceneName == name && scene->InitEndRan();
    };
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The load is carried out at the end of the frame that asked for it. Idle after two frames
    // in a row: what the last piece of work changed (the spinner it let go) is then on screen.
    int restingFrames = 0;
    do {
        step.frames(1);
        // One busy frame starts the count again: idle, busy, idle, idle counts 1, 0, 1, 2.
        restingFrames = arrived() && engine.idle() ? restingFrames + 1 : 0;
        if (restingFrames == 2) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < deadline);
    if (engine.activeSceneName() != name)
        error = "the active scene is '" + engine.activeSceneName() + "' (see the log for why " + name + " did not load)";
    else if (!arrived())
        error = name + " is in place but its InitEnd has not run";
    else
        error = name + " is in place but the app is not idle";
    error += " after " + std::to_string(limit.count()) + " ms";
    return false;
}

}  // namespace SceneOpening
