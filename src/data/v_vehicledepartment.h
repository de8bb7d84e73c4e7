#pragma once
#include <optional>
#include <string>

#include "data/JsonModel.h"

// A unit's department, whose name picks the unit's help texts (a row of the view of this name).
struct v_vehicledepartment : JsonModel {
    std::optional<int32_t> vehicleid;
    std::optional<std::string> name;
    std::optional<int32_t> departmentid;

    JSON_MODEL(v_vehicledepartment, JsonModel, vehicleid, name, departmentid)
};
