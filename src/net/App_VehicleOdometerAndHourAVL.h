#pragma once
#include <optional>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// The vehicle-tracking readings that getOdometerAndHour returns as the text of its result;
// the app reads lastOdometer and lastHours as the vehicle's current values.
struct App_VehicleOdometerAndHourAVL : JsonModel {
    std::optional<double> odometer;
    std::optional<double> hours;
    std::optional<double> distance;
    std::optional<double> duration;
    std::optional<double> lastOdometer;
    std::optional<double> lastHours;
    std::optional<DateTime> setTime;

    JSON_MODEL(App_VehicleOdometerAndHourAVL, JsonModel, odometer, hours, distance, duration, lastOdometer, lastHours,
               setTime)
};
