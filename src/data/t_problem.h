/*
 * Holds a problem report with its texts, its photos and attachment as strings, and its create,
 * edit and delete stamps.
 */
#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// A diagnostic problem report as a local table row.
struct t_problem : JsonModel {
    // This id is 64 bits wide, unlike the int32_t ids of t_message and t_download_table, so do not
    // narrow it when passing it on.
    std::optional<int64_t> id;
    std::optional<int32_t> status;
    std::optional<int32_t> local_status;
    std::optional<std::string> description;
    std::optional<std::string> photos;
    std::optional<std::string> attachment;
    std::optional<std::string> create_by;
    std::optional<DateTime> create_dt;
    std::optional<std::string> edit_by;
    std::optional<DateTime> edit_dt;
    std::optional<DateTime> delete_dt;
    std::optional<std::string> qorguid;

    JSON_MODEL(t_problem, JsonModel, id, status, local_status, description, photos, attachment, create_by, create_dt,
               edit_by, edit_dt, delete_dt, qorguid)
};
