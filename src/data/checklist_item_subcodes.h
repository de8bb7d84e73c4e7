/*
 * Holds one sub-code row as optional members and points to its checklist item through itemid; the
 * derived sub-code models add their own members to it.
 */
#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// A defect sub-code of a checklist item with its default defect type (downloaded only).
struct checklist_item_subcodes : JsonModel {
    std::optional<int32_t> subcodeid;
    std::optional<std::string> subcode;
    std::optional<std::string> name;
    // Stays apart from itemtype in checklist_item_subcodesEx, so the default survives when a
    // template gives another type.
    std::optional<int32_t> defaultmm;
    std::optional<std::string> create_by;
    std::optional<DateTime> create_dt;
    std::optional<std::string> edit_by;
    std::optional<DateTime> edit_dt;
    std::optional<DateTime> delete_dt;
    std::optional<std::string> qorguid;
    std::optional<int32_t> itemid;

    JSON_MODEL(checklist_item_subcodes, JsonModel, subcodeid, subcode, name, defaultmm, create_by, create_dt, edit_by,
               edit_dt, delete_dt, qorguid, itemid)
};
