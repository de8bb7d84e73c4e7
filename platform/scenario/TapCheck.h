#pragma once
#include <string>
#include <vector>

namespace platform::scenario {

// The elements of the current screen a user could not tap as laid out: every visible element
// that takes taps (an interactable selectable, or an event trigger bound to clicks) and shows on
// the screen, unless a layer in front covers it whole (a dialog, a panel or a blocker: an
// element over the whole screen). A widget whose own picture is no raycast target is worked by
// code and left out. Such an element fails when part of what shows of it lies
// under an immediate-mode element of the last pass (the host's bottom strip), or when another
// element of its own layer takes taps over part of it. One line per fault, empty when all is
// well.
std::vector<std::string> blockedTapTargets();

}  // namespace platform::scenario
