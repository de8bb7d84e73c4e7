#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// The server time of a table's last merged download (its pick date); none means the next
// download asks for the whole table. Local bookkeeping, never sent to the server.
struct t_download_table : JsonModel {
    std::optional<int32_t> id;
    std::optional<std::string> tablename;
    std::optional<DateTime> pickdate;

    JSON_MODEL(t_download_table, JsonModel, id, tablename, pickdate)
};
