#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// A check-out or a check-in of a unit with its odometer and hours at that moment; check-in
// rows carry the readings reported to the server (uploaded and downloaded).
struct checkout_history : JsonModel {
    std::optional<std::string> id;
    std::optional<int32_t> vehicleid;
    std::optional<std::string> vehiclename;
    std::optional<std::string> create_by;
    std::optional<DateTime> create_dt;
    std::optional<std::string> edit_by;
    std::optional<DateTime> edit_dt;
    std::optional<DateTime> delete_dt;
    std::optional<DateTime> checkin_time;
    std::optional<DateTime> checkout_time;
    std::optional<double> odometer;
    std::optional<double> hour;
    std::optional<std::string> qorguid;
    std::optional<int32_t> local_status;

    JSON_MODEL(checkout_history, JsonModel, id, vehicleid, vehiclename, create_by, create_dt, edit_by, edit_dt,
               delete_dt, checkin_time, checkout_time, odometer, hour, qorguid, local_status)
};
