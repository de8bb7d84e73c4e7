/*
 * Describes a schedule entry by name, hour, odometer and date, each of which may be empty.
 */
#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// A maintenance schedule entry of the server; stored with the schema, read and written by nothing.
struct maintenance_schedule : JsonModel {
    std::optional<int32_t> scheduleid;
    std::optional<std::string> name;
    std::optional<std::string> desc;
    // Both hour and odometer are whole numbers here, while inspection_report keeps its fields of
    // the same names as doubles.
    std::optional<int32_t> hour;
    std::optional<int32_t> odometer;
    std::optional<DateTime> date;
    // Has three states: empty, false and true. Testing the optional alone tells whether a value
    // exists, not whether it is true.
    std::optional<bool> started;
    std::optional<std::string> create_by;
    std::optional<DateTime> create_dt;
    std::optional<std::string> edit_by;
    std::optional<DateTime> edit_dt;
    std::optional<DateTime> delete_dt;
    std::optional<std::string> qorguid;

    JSON_MODEL(maintenance_schedule, JsonModel, scheduleid, name, desc, hour, odometer, date, started, create_by,
               create_dt, edit_by, edit_dt, delete_dt, qorguid)
};
