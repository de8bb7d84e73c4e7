#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// A parent-child link between rows of two tables, kept for the server (upload only).
struct guid_rel : JsonModel {
    std::optional<std::string> table0;
    std::optional<std::string> guid0;
    std::optional<std::string> table1;
    std::optional<std::string> guid1;
    std::optional<DateTime> edit_dt;
    std::optional<int32_t> local_status;

    JSON_MODEL(guid_rel, JsonModel, table0, guid0, table1, guid1, edit_dt, local_status)
};
