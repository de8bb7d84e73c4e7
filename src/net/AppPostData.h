#pragma once
#include <optional>
#include <string>

#include "data/JsonModel.h"

// The upload of one table's changed rows (postsynchrodata); the server answers "true" when it
// stored them.
struct AppPostData : JsonModel {
    std::optional<std::string> tablename;
    // The text of a JSON array of the rows.
    std::optional<std::string> tabledata;

    AppPostData() = default;
    AppPostData(std::optional<std::string> tablename_, std::optional<std::string> tabledata_)
        : tablename(std::move(tablename_)), tabledata(std::move(tabledata_)) {}

    JSON_MODEL(AppPostData, JsonModel, tablename, tabledata)
};
