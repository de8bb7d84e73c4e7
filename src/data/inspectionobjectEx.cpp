#include "data/inspectionobjectEx.h"

#include <exception>
#include <string>

#include "data/FileTool.h"

namespace {

// What an item without options means: due on every report and required.
itemOption defaultItemOption() {
    itemOption option;
    option.days_to_check = 0;
    option.requiredchecked = "Y";
    return option;
}

}  // namespace

void inspectionobjectEx::FixedOptions() {
    if (!options || options->empty()) {
        itemOptions = defaultItemOption();
        return;
    }
    try {
        itemOptions = JsonModel::Parse<itemOption>(*options);
    } catch (const std::exception& e) {
        FileTool::FileLog("options of template item " + (itemid ? std::to_string(*itemid) : std::string("null")) +
                              " of template " + (templateid ? std::to_string(*templateid) : std::string("null")) +
                              " unreadable, defaults used: " + e.what(),
                          VarnuEnum::LogLevel::Error);
        itemOptions = defaultItemOption();
    }
}
