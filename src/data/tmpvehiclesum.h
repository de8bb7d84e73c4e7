#pragma once
#include <optional>
#include <string>

// The readings of a unit being checked in: what the user enters and what was stored before.
struct tmpvehiclesum {
    std::optional<int32_t> vehicleid;
    std::optional<std::string> vehiclename;
    std::optional<double> odometer;
    std::optional<double> hour;
    std::optional<double> previous_odometer;
    std::optional<double> previous_hour;
};
