#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// The problem report as it is sent to the server: the columns of t_problem without qorguid.
struct t_problemEx : JsonModel {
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

    JSON_MODEL(t_problemEx, JsonModel, id, status, local_status, description, photos, attachment, create_by, create_dt,
               edit_by, edit_dt, delete_dt)
};
