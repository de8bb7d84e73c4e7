#pragma once
#include <optional>
#include <string>

#include "data/JsonModel.h"

// A permission granted to a role, both by name.
struct t_sys_role_authority : JsonModel {
    std::optional<int32_t> fid;
    std::optional<std::string> frole_name;
    std::optional<std::string> fauthority_name;
    std::optional<std::string> qorguid;

    JSON_MODEL(t_sys_role_authority, JsonModel, fid, frole_name, fauthority_name, qorguid)
};
