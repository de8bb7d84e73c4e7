/*
 * Parses an item's options text and replaces a missing, empty or unreadable one with a complete
 * set of defaults. A text that parses is returned as read, without merging these defaults into it.
 */
#include "data/itemOption.h"

#include <exception>

#include "data/FileTool.h"

namespace {

// What an item without options means: due on every report and required.
itemOption defaultItemOption() {
    itemOption option;
    option.days_to_check = 0;
    // Must be set here, since the field is otherwise an empty optional.
    option.requiredchecked = "Y";
    return option;
}

}  // namespace

itemOption itemOption::FromOptionsText(const std::optional<std::string>& options, const std::string& logContext) {
    if (!options || options->empty()) return defaultItemOption();
    try {
        return JsonModel::Parse<itemOption>(*options);
    } catch (const std::exception& e) {
        FileTool::FileLog("options of " + logContext + " unreadable, defaults used: " + e.what(),
                          VarnuEnum::LogLevel::Error);
        return defaultItemOption();
    }
}
