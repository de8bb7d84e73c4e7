#pragma once
#include <optional>
#include <string>

#include "data/JsonModel.h"

// A query result of one qorguid column.
struct qorguidObj : JsonModel {
    std::optional<std::string> qorguid;

    JSON_MODEL(qorguidObj, JsonModel, qorguid)
};
