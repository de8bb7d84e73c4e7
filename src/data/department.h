#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// A department, which is also a user group and a forward-to target of checklist items.
struct department : JsonModel {
    std::optional<std::string> name;
    std::optional<std::string> description;
    std::optional<int32_t> id;
    std::optional<DateTime> edit_dt;
    std::optional<std::string> qorguid;
    std::optional<std::string> create_by;
    std::optional<DateTime> create_dt;
    std::optional<std::string> edit_by;
    std::optional<DateTime> delete_dt;

    JSON_MODEL(department, JsonModel, name, description, id, edit_dt, qorguid, create_by, create_dt, edit_by, delete_dt)
};
