#pragma once
#include <string>

#include "data/triphelp.h"
#include "platform/Component.h"
#include "platform/Node.h"
#include "platform/ui/Text.h"

// One help row of the help notes dialog: the item's safety code, name, type word (on its bar,
// hidden while the word is empty), category and help text, and the item's sub-code summary.
// Main thread only.
class HelpNoteItem : public platform::Component {
public:
    // ---- Template fields
    platform::ui::Text* NscText = nullptr;
    platform::ui::Text* ItemNameText = nullptr;
    platform::ui::Text* ItemTypeText = nullptr;
    platform::Node* ItemTypeBar = nullptr;
    platform::ui::Text* CategoryText = nullptr;
    platform::ui::Text* NotesText = nullptr;
    // Rich text: the summary's headings are bold.
    platform::ui::Text* SubcodesText = nullptr;

    triphelp _note;

    void BindData(const triphelp& note, const std::string& subcodes);

    static void RegisterComponents();
};
