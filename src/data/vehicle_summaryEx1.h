#pragma once
#include <optional>

#include "data/JsonModel.h"
#include "data/vehicle_summary.h"

// Telematics totals of a unit with a new odometer and hour reading.
struct vehicle_summaryEx1 : vehicle_summary {
    std::optional<double> newOdometer;
    std::optional<double> newHour;

    JSON_MODEL(vehicle_summaryEx1, vehicle_summary, newOdometer, newHour)
};
