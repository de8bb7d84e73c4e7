/*
 * Describes one record of optional values with no logic of its own: the JsonModel base and the
 * JSON_MODEL line tie the fields to JSON, and vehicle_summaryEx1 extends the record with two more
 * values.
 */
#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// Telematics totals of a unit with corrections from readings entered on the phone (upload only).
struct vehicle_summary : JsonModel {
    std::optional<int32_t> vehicleid;
    std::optional<std::string> vehiclename;
    // An empty optional means that no figure was given, which differs from a measured 0, so test
    // it before reading.
    std::optional<double> distance;
    std::optional<double> averagespeed;
    std::optional<double> maxspeed;
    std::optional<double> spentfuel;
    std::optional<double> startodometer;
    std::optional<double> endodometer;
    std::optional<double> enginehours;
    std::optional<double> fix_distance;
    std::optional<double> fix_hours;
    std::optional<DateTime> edit_dt;
    std::optional<int32_t> local_status;
    std::optional<std::string> qorguid;
    std::optional<double> previous_odometer;
    std::optional<double> previous_hour;
    std::optional<std::string> edit_by;

    // The macro sees just the names passed to it, so a field added or renamed above has to be
    // changed here too.
    JSON_MODEL(vehicle_summary, JsonModel, vehicleid, vehiclename, distance, averagespeed, maxspeed, spentfuel,
               startodometer, endodometer, enginehours, fix_distance, fix_hours, edit_dt, local_status, qorguid,
               previous_odometer, previous_hour, edit_by)
};
