#pragma once
#include <optional>
#include <string>

#include "data/JsonModel.h"

// A template that applies to a unit, with the template's name (a row of the view of this name).
struct v_vehicletemplate : JsonModel {
    std::optional<int32_t> vehicleid;
    std::optional<int32_t> templateid;
    std::optional<std::string> name;

    JSON_MODEL(v_vehicletemplate, JsonModel, vehicleid, templateid, name)
};
