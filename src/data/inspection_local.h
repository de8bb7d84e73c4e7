#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// A known place of inspection offered by the report editor's location list (downloaded only).
struct inspection_local : JsonModel {
    std::optional<int32_t> id;
    std::optional<std::string> address;
    std::optional<std::string> description;
    std::optional<std::string> create_by;
    std::optional<std::string> qorguid;
    std::optional<DateTime> create_dt;
    std::optional<std::string> edit_by;
    std::optional<DateTime> edit_dt;
    std::optional<DateTime> delete_dt;

    JSON_MODEL(inspection_local, JsonModel, id, address, description, create_by, qorguid, create_dt, edit_by, edit_dt,
               delete_dt)
};
