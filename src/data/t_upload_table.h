#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// The server time of the last synchronisation in which a table went through the upload step;
// local bookkeeping, never sent to the server.
struct t_upload_table : JsonModel {
    std::optional<int32_t> id;
    std::optional<std::string> tablename;
    std::optional<DateTime> pickdate;

    JSON_MODEL(t_upload_table, JsonModel, id, tablename, pickdate)
};
