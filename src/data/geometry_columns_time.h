#pragma once
#include <map>
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"
#include "data/PropertyValue.h"

// Spatial-extension times of the last change to each geometry table.
struct geometry_columns_time : JsonModel {
    std::optional<std::string> f_table_name;
    std::optional<std::string> f_geometry_column;
    DateTime last_insert;
    DateTime last_update;
    DateTime last_delete;

    // No default for the times: the table's default names year 0, which no DateTime holds, and
    // a date-time that cannot be empty would never receive a default anyway.
    std::map<std::string, PropertyValue> DefaultValues() const override {
        return {
            {"f_table_name", std::string("")},
            {"f_geometry_column", std::string("")}
        };
    }

    JSON_MODEL(geometry_columns_time, JsonModel, f_table_name, f_geometry_column, last_insert, last_update, last_delete)
};
