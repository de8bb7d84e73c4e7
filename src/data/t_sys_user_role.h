#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// A role given to a user account, by role name (downloaded and merged by qorguid).
struct t_sys_user_role : JsonModel {
    std::optional<int32_t> fid;
    std::optional<std::string> fuser_account;
    std::optional<std::string> frole_name;
    std::optional<DateTime> edit_dt;
    std::optional<std::string> qorguid;

    JSON_MODEL(t_sys_user_role, JsonModel, fid, fuser_account, frole_name, edit_dt, qorguid)
};
