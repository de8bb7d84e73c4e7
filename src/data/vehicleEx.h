#pragma once
#include <optional>
#include <string>

#include "data/JsonModel.h"
#include "data/vehicle.h"

// A unit row with its display name from the unit view, as the check-in names the unit.
struct vehicleEx : vehicle {
    std::optional<std::string> name;

    JSON_MODEL(vehicleEx, vehicle, name)
};
