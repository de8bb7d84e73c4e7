#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// A help text of a checklist item meant for one group: a department's name or "Default".
struct item_help : JsonModel {
    std::optional<int32_t> id;
    std::optional<int32_t> itemid;
    std::optional<std::string> notes;
    std::optional<int32_t> groupid;
    std::optional<std::string> groupname;
    std::optional<std::string> create_by;
    std::optional<DateTime> create_dt;
    std::optional<std::string> edit_by;
    std::optional<DateTime> edit_dt;
    std::optional<DateTime> delete_dt;
    std::optional<std::string> qorguid;
    std::optional<int32_t> local_status;

    JSON_MODEL(item_help, JsonModel, id, itemid, notes, groupid, groupname, create_by, create_dt, edit_by, edit_dt,
               delete_dt, qorguid, local_status)
};
