#include "data/checklist_itemEx.h"

#include <exception>
#include <string>

#include "data/FileTool.h"
#include "data/ModelCopy.h"

namespace {

// What an item without options means: due on every report and required.
itemOption defaultItemOption() {
    itemOption option;
    option.days_to_check = 0;
    option.requiredchecked = "Y";
    return option;
}

}  // namespace

checklist_itemEx::checklist_itemEx(const checklist_item& temp) {
    ModelCopy::CopyProperty(temp, *this, true);
    FixedOptions();
}

void checklist_itemEx::FixedOptions() {
    if (!options || options->empty()) {
        itemOptions = defaultItemOption();
        return;
    }
    try {
        itemOptions = JsonModel::Parse<itemOption>(*options);
    } catch (const std::exception& e) {
        FileTool::FileLog("options of item " + (itemid ? std::to_string(*itemid) : std::string("null")) +
                              " unreadable, defaults used: " + e.what(),
                          VarnuEnum::LogLevel::Error);
        itemOptions = defaultItemOption();
    }
}
