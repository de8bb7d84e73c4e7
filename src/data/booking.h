#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// A reservation of a unit, made and removed on the server only (downloaded, never uploaded).
struct booking : JsonModel {
    std::optional<int32_t> id;
    std::optional<int32_t> vehicleid;
    std::optional<std::string> vehiclename;
    std::optional<DateTime> fromdatetime;
    std::optional<DateTime> enddatetime;
    std::optional<std::string> create_by;
    std::optional<DateTime> create_dt;
    std::optional<std::string> edit_by;
    std::optional<DateTime> edit_dt;
    std::optional<DateTime> delete_dt;
    std::optional<std::string> qorguid;

    JSON_MODEL(booking, JsonModel, id, vehicleid, vehiclename, fromdatetime, enddatetime, create_by, create_dt, edit_by,
               edit_dt, delete_dt, qorguid)
};
