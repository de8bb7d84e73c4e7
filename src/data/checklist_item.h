#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// A checklist item of the catalogue.
struct checklist_item : JsonModel {
    std::optional<int32_t> itemid;
    std::optional<std::string> name;
    std::optional<std::string> desc;
    std::optional<int32_t> type;
    std::optional<int32_t> itemtype_def;
    std::optional<std::string> nsc;
    std::optional<int32_t> categoryid;
    std::optional<int32_t> enabled;
    std::optional<int32_t> trailer;
    std::optional<DateTime> delete_dt;
    std::optional<std::string> create_by;
    std::optional<DateTime> create_dt;
    std::optional<std::string> edit_by;
    std::optional<DateTime> edit_dt;
    std::optional<int32_t> custom;
    // No column of the table: queries join it from checklist_item_category, and whole-row
    // writes leave it out.
    std::optional<std::string> categoryname;
    std::optional<std::string> qorguid;
    std::optional<int32_t> local_status;
    std::optional<std::string> options;

    // A downloaded item whose JSON has no local_status is in step with the server, not
    // waiting for upload.
    checklist_item() { local_status = 0; }

    JSON_MODEL(checklist_item, JsonModel, itemid, name, desc, type, itemtype_def, nsc, categoryid, enabled, trailer,
               delete_dt, create_by, create_dt, edit_by, edit_dt, custom, categoryname, qorguid, local_status, options)
};
