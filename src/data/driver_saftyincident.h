#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// A safety incident reported on the fleet's web page; the phone only receives these rows.
struct driver_saftyincident : JsonModel {
    std::optional<int32_t> id;
    std::optional<int32_t> type;
    std::optional<std::string> notes;
    std::optional<double> lat;
    std::optional<double> lng;
    std::optional<std::string> create_by;
    std::optional<DateTime> create_dt;
    std::optional<std::string> edit_by;
    std::optional<DateTime> edit_dt;
    std::optional<DateTime> delete_dt;
    std::optional<int32_t> vehicleid;
    std::optional<std::string> qorguid;

    JSON_MODEL(driver_saftyincident, JsonModel, id, type, notes, lat, lng, create_by, create_dt, edit_by, edit_dt,
               delete_dt, vehicleid, qorguid)
};
