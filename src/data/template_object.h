/*
 * Carries one template item row as plain data; every column is optional, the template and item ids
 * included, so readers must test a value before dereferencing it.
 */
#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// One item of one checklist template, with the settings the item has in that template.
struct template_object : JsonModel {
    std::optional<int32_t> templateobjectid;
    std::optional<int32_t> templateid;
    std::optional<int32_t> itemid;
    std::optional<int32_t> deficiencytype;
    std::optional<DateTime> delete_dt;
    std::optional<DateTime> edit_dt;
    std::optional<std::string> edit_by;
    std::optional<std::string> create_by;
    std::optional<DateTime> create_dt;
    std::optional<int32_t> itemtype;
    std::optional<int32_t> forwardto;
    std::optional<std::string> inspectionid;
    std::optional<std::string> qorguid;
    // Has no default here, unlike in t_user and trigger_message, where it starts at 0; a new
    // object has no status until one is assigned.
    std::optional<int32_t> local_status;
    std::optional<std::string> subcodemm;
    std::optional<int32_t> listorder;
    std::optional<std::string> options;

    JSON_MODEL(template_object, JsonModel, templateobjectid, templateid, itemid, deficiencytype, delete_dt, edit_dt,
               edit_by, create_by, create_dt, itemtype, forwardto, inspectionid, qorguid, local_status, subcodemm,
               listorder, options)
};
