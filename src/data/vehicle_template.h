/*
 * Pairs a unit id with a template id, both optional, beside edit and deletion details; the record
 * carries values and checks nothing.
 */
#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// A checklist template that applies to a unit.
struct vehicle_template : JsonModel {
    std::optional<int32_t> vehicleid;
    std::optional<int32_t> templateid;
    std::optional<DateTime> edit_dt;
    std::optional<int32_t> id;
    std::optional<std::string> qorguid;
    std::optional<std::string> edit_by;
    // Holds no date until one is set, so test for presence before reading it.
    std::optional<DateTime> delete_dt;

    JSON_MODEL(vehicle_template, JsonModel, vehicleid, templateid, edit_dt, id, qorguid, edit_by, delete_dt)
};
