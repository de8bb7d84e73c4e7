#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// A unit category; id 0 is the trailer category, ids at or below 0 trailers and attachments.
struct category : JsonModel {
    std::optional<std::string> name;
    std::optional<std::string> description;
    std::optional<std::string> symbol;
    std::optional<int32_t> id;
    std::optional<DateTime> edit_dt;
    std::optional<std::string> qorguid;

    JSON_MODEL(category, JsonModel, name, description, symbol, id, edit_dt, qorguid)
};
