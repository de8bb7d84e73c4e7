#pragma once
#include <optional>
#include <string>

#include "data/JsonModel.h"

// The options of an item in a template: after how many days a check is due, whether it is required.
struct itemOption : JsonModel {
    int32_t days_to_check = 0;
    std::optional<std::string> requiredchecked;

    // Reads an options text. No text, or an empty one, gives the defaults (due on every report
    // and required); so does an unreadable one, logged at Error as "options of <logContext>
    // unreadable, defaults used: <reason>". Never throws, so that one bad item from the server
    // cannot stop a checklist from loading.
    static itemOption FromOptionsText(const std::optional<std::string>& options, const std::string& logContext);

    JSON_MODEL(itemOption, JsonModel, days_to_check, requiredchecked)
};
