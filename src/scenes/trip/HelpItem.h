#pragma once
#include <optional>
#include <string>

#include "data/triphelp.h"
#include "platform/Component.h"
#include "platform/ui/Text.h"

// One help note of the trip's help list: the item, its help text, its group and date.
class HelpItem : public platform::Component {
public:
    platform::ui::Text* NscText = nullptr;
    platform::ui::Text* ItemText = nullptr;
    platform::ui::Text* NotesText = nullptr;
    platform::ui::Text* CategoryText = nullptr;
    platform::ui::Text* TypeText = nullptr;
    platform::ui::Text* DateText = nullptr;
    triphelp _triphelp;

    void BindData(const triphelp& help);
    // The help text as shown: one trailing "<br/>" dropped, every other one a line break; a
    // null text shows as "".
    static std::string NotesShown(const std::optional<std::string>& notes);

    static void RegisterComponents();
};
