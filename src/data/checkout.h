#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// A unit checked out by a driver; one row per unit taken (uploaded and downloaded).
struct checkout : JsonModel {
    std::optional<std::string> id;
    std::optional<int32_t> vehicleid;
    std::optional<std::string> vehiclename;
    std::optional<std::string> create_by;
    std::optional<DateTime> create_dt;
    std::optional<std::string> edit_by;
    std::optional<DateTime> edit_dt;
    std::optional<DateTime> delete_dt;
    std::optional<std::string> qorguid;
    std::optional<int32_t> local_status;

    JSON_MODEL(checkout, JsonModel, id, vehicleid, vehiclename, create_by, create_dt, edit_by, edit_dt, delete_dt,
               qorguid, local_status)
};
