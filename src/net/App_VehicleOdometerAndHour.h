#pragma once
#include <cstdint>
#include <optional>

#include "data/JsonModel.h"

// One vehicle's odometer and engine-hours reading, posted to setOdometerAndHour.
struct App_VehicleOdometerAndHour : JsonModel {
    std::optional<int32_t> id;  // the vehicle
    std::optional<double> odometer;
    std::optional<double> hours;

    JSON_MODEL(App_VehicleOdometerAndHour, JsonModel, id, odometer, hours)
};
