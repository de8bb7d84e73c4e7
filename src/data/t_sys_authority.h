#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// A permission of the server's permission scheme, under its parent permission.
struct t_sys_authority : JsonModel {
    std::optional<int32_t> fid;
    std::optional<std::string> fauthority_name;
    std::optional<std::string> fauthority_desc;
    std::optional<int32_t> fpid;
    std::optional<DateTime> edit_dt;
    std::optional<std::string> qorguid;

    JSON_MODEL(t_sys_authority, JsonModel, fid, fauthority_name, fauthority_desc, fpid, edit_dt, qorguid)
};
