#pragma once
#include <any>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "host/SceneData.h"

namespace platform {
class FrameStepper;
}

// Opening a scene from outside the screens (the scene tests and the scenario step
// `open-scene`): the navigation the app does, with the parameters a caller gives, and the wait
// until the scene is in place, its InitEnd has run and nothing runs or waits any more.
namespace SceneOpening {

// Navigation parameters from "KEY=VALUE" words: a VALUE of digits, optionally signed, that
// fits an int becomes an int (the form scenes read ids and flags in, NavigationInt); anything
// else stays text ("flag=0" gives the int 0, "inspectionid=B11-123" the text). A word without
// "=" or with an empty key sets `error` and gives nothing.
std::optional<SceneData::Params> ParseParams(const std::vector<std::string>& words, std::string& error);

// A whole-number parameter as scenes read it: an int, a nullable int, a 64-bit number or a
// text of digits; none for an empty value or anything else.
std::optional<int> NavigationInt(const std::any& value);

// Navigates from the active scene to `name` with `params` as the parameters it receives (the
// active scene's own next parameters are left as they were). The load happens at the end of
// the frame.
void Navigate(const std::string& name, const SceneData::Params& params);

// Navigate, then runs frames (a millisecond
// of real time apart, as replies from the network need) until the scene is the active one and
// the host's current scene, its InitEnd has run, and the engine is idle. False with `error`
// when the scene could not be loaded or the limit passed first.
bool OpenScene(platform::FrameStepper& step, const std::string& name, const SceneData::Params& params,
               std::string& error, std::chrono::milliseconds limit = std::chrono::seconds(60));

}  // namespace SceneOpening
