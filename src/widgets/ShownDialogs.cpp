/*
 * Answers questions about open dialogs by walking the live node tree afresh on each call, with no
 * state kept between calls. Both queries gather their components through liveComponents() and then
 * filter by what is visible or open.
 */
#include "widgets/ShownDialogs.h"

#include <utility>

#include "platform/Engine.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiDriver.h"
#include "widgets/MessageBox.h"
#include "widgets/MessageView.h"

namespace ShownDialogs {
namespace {

// Visits the engine's roots in order and appends each root's components, so the position in the
// result follows the tree. MessageBoxButton depends on that order.
template <class T>
std::vector<T*> liveComponents() {
    std::vector<T*> out;
    for (platform::Node* root : platform::Engine::current().roots())
        for (T* c : root->getComponentsInChildren<T>()) out.push_back(c);
    return out;
}

}  // namespace

std::vector<std::string> Toasts() {
    std::vector<std::string> out;
    // A toast counts only when both its own node and its text's node are visible.
    for (MessageView* toast : liveComponents<MessageView>())
        if (toast->MessageText && platform::ui::isVisible(toast->node()) && platform::ui::isVisible(toast->MessageText->node()))
            out.push_back(toast->MessageText->plainText());
    return out;
}

// The last box opened is the one in front.
platform::Node* MessageBoxButton(const std::string& title, std::string& found) {
    MessageBox* open = nullptr;
    // Each open box overwrites the one before, so the last in tree order wins.
    for (MessageBox* box : liveComponents<MessageBox>())
        if (box->IsAlert()) open = box;
    if (!open) {
        found = "no message box is open";
        return nullptr;
    }
    std::string titles;
    const std::pair<platform::Node*, platform::ui::Text*> buttons[] = {
        {open->SaveBtn, open->SaveBtnTitle}, {open->CacelBtn, open->CacelBtnTitle}, {open->CacelBtn1, open->CacelBtnTitle1}};
    for (const auto& [button, label] : buttons) {
        // A button that is missing, has no label or is hidden can neither match nor appear in the
        // list of titles.
        if (!button || !label || !platform::ui::isVisible(*button)) continue;
        if (label->plainText() == title) return button;
        titles += (titles.empty() ? "" : ", ") + ("\"" + label->plainText() + "\"");
    }
    // With buttons Yes and No and another title asked for, this ends in "Yes", "No". On a match
    // the function has already returned and found is left untouched.
    found = "a message box with the buttons " + (titles.empty() ? std::string("(none)") : titles);
    return nullptr;
}

}  // namespace ShownDialogs
