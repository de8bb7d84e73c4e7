#pragma once
#include <optional>
#include <string>

#include "data/JsonModel.h"

// A resource covered by a permission, both by name.
struct t_sys_authority_resource : JsonModel {
    std::optional<int32_t> fid;
    std::optional<std::string> fauthority_name;
    std::optional<std::string> fresource_name;
    std::optional<std::string> qorguid;

    JSON_MODEL(t_sys_authority_resource, JsonModel, fid, fauthority_name, fresource_name, qorguid)
};
