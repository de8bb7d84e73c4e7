#pragma once
#include <optional>
#include <string>

#include "data/JsonModel.h"
#include "data/checkoption.h"

// The options of a checklist template: how a new report's items start, whether a location is needed.
struct templateOption : JsonModel {
    // Qualified: the member takes the enumeration's own name.
    ::checkoption checkoption = Forced_no_check;
    std::optional<std::string> requiredlocation;

    JSON_MODEL(templateOption, JsonModel, checkoption, requiredlocation)
};
