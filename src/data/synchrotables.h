#pragma once
#include <optional>
#include <string>

#include "data/JsonModel.h"

// One table name of the server's lists of tables to upload and to download.
struct synchrotables : JsonModel {
    std::optional<std::string> name;

    JSON_MODEL(synchrotables, JsonModel, name)
};
