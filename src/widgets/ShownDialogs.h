#pragma once
#include <string>
#include <vector>

namespace platform {
class Node;
}

// What the screen shows of the dialogs, read as a user would see them: the scenario steps and
// the scene tests ask the same questions through these.
namespace ShownDialogs {

// The texts of the toasts showing now, anywhere in the live tree, in tree order.
std::vector<std::string> Toasts();

// The button of that title on the message box in front (the last one opened), for a caller to
// tap; null with `found` telling what was open instead.
platform::Node* MessageBoxButton(const std::string& title, std::string& found);

}  // namespace ShownDialogs
