#pragma once
#include <optional>

#include "data/DateTime.h"
#include "net/App_VehicleOdometerAndHour.h"

// A reading with its time: the synchronisation keeps the newest one per vehicle and posts it
// whole.
struct App_VehicleOdometerAndHourWithTime : App_VehicleOdometerAndHour {
    std::optional<DateTime> timestamp;

    JSON_MODEL(App_VehicleOdometerAndHourWithTime, App_VehicleOdometerAndHour, timestamp)
};
