#pragma once
#include <optional>
#include <string>

#include "data/JsonModel.h"

// A unit's category name (a row of the view of this name, spelled so in the database).
struct v_vchiclecategory : JsonModel {
    std::optional<int32_t> vehicleid;
    std::optional<std::string> name;

    JSON_MODEL(v_vchiclecategory, JsonModel, vehicleid, name)
};
