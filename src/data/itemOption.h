#pragma once
#include <optional>
#include <string>

#include "data/JsonModel.h"

// The options of an item in a template: after how many days a check is due, whether it is required.
struct itemOption : JsonModel {
    int32_t days_to_check = 0;
    std::optional<std::string> requiredchecked;

    JSON_MODEL(itemOption, JsonModel, days_to_check, requiredchecked)
};
