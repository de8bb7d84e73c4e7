/*
 * A plain row model without logic of its own; JSON_MODEL hands its members to the JsonModel base.
 */
#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// A category of checklist items, by which the add-item dialog groups them.
struct checklist_item_category : JsonModel {
    // Null is distinct from 0 here, so test for a value before reading it.
    std::optional<int32_t> id;
    std::optional<std::string> name;
    std::optional<std::string> desc;
    std::optional<DateTime> edit_dt;
    std::optional<std::string> qorguid;
    std::optional<std::string> create_by;
    std::optional<DateTime> create_dt;
    std::optional<std::string> edit_by;
    std::optional<DateTime> delete_dt;

    JSON_MODEL(checklist_item_category, JsonModel, id, name, desc, edit_dt, qorguid, create_by, create_dt, edit_by,
               delete_dt)
};
