#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// A role of the server's permission scheme (downloaded and merged by qorguid).
struct t_sys_role : JsonModel {
    std::optional<int32_t> fid;
    std::optional<std::string> frole_name;
    std::optional<std::string> frole_desc;
    std::optional<bool> fissys;
    std::optional<DateTime> edit_dt;
    std::optional<std::string> qorguid;

    JSON_MODEL(t_sys_role, JsonModel, fid, frole_name, frole_desc, fissys, edit_dt, qorguid)
};
