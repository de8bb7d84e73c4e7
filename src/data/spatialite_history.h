#pragma once
#include <map>
#include <optional>
#include <string>

#include "data/JsonModel.h"
#include "data/PropertyValue.h"

// Spatial-extension history of its own changes to the database.
struct spatialite_history : JsonModel {
    int32_t event_id = 0;
    std::optional<std::string> table_name;
    std::optional<std::string> geometry_column;
    // The table's column "event"; the model base reads event_1 under that name.
    std::optional<std::string> event_1;
    std::optional<std::string> timestamp;
    std::optional<std::string> ver_sqlite;
    std::optional<std::string> ver_splite;

    std::map<std::string, PropertyValue> DefaultValues() const override {
        return {
            {"event_id", int32_t{0}},
            {"table_name", std::string("")},
            {"event_1", std::string("")},
            {"timestamp", std::string("")},
            {"ver_sqlite", std::string("")},
            {"ver_splite", std::string("")}
        };
    }

    JSON_MODEL(spatialite_history, JsonModel, event_id, table_name, geometry_column, event_1, timestamp, ver_sqlite,
               ver_splite)
};
