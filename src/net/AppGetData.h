#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// An earlier download request item; only an earlier per-table download uses it.
struct AppGetData : JsonModel {
    std::optional<std::string> tablename;
    std::optional<DateTime> pickdate;

    AppGetData() = default;
    AppGetData(std::optional<std::string> tablename_, std::optional<DateTime> pickdate_)
        : tablename(std::move(tablename_)), pickdate(pickdate_) {}

    JSON_MODEL(AppGetData, JsonModel, tablename, pickdate)
};
