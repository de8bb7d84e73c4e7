#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// The category of a unit; a download with rows replaces the whole table.
struct vehicle_category : JsonModel {
    std::optional<int32_t> vehicleid;
    std::optional<int32_t> categoryid;
    std::optional<DateTime> edit_dt;
    std::optional<std::string> qorguid;
    std::optional<std::string> create_by;
    std::optional<DateTime> create_dt;
    std::optional<std::string> edit_by;
    std::optional<DateTime> delete_dt;

    JSON_MODEL(vehicle_category, JsonModel, vehicleid, categoryid, edit_dt, qorguid, create_by, create_dt, edit_by,
               delete_dt)
};
