/*
 * Holds the statistics of one geometry column as optional members, and offers defaults for the two
 * naming texts only.
 */
#pragma once
#include <map>
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"
#include "data/PropertyValue.h"

// Spatial-extension row count and extent of the geometry columns of tables.
struct geometry_columns_statistics : JsonModel {
    std::optional<std::string> f_table_name;
    std::optional<std::string> f_geometry_column;
    std::optional<DateTime> last_verified;
    // Null means that no count is known, which differs from a count of 0.
    std::optional<int32_t> row_count;
    std::optional<double> extent_min_x;
    std::optional<double> extent_min_y;
    std::optional<double> extent_max_x;
    std::optional<double> extent_max_y;

    // The statistics are left out on purpose of meaning: a default of 0 would read as an empty
    // table with its extent at the origin.
    std::map<std::string, PropertyValue> DefaultValues() const override {
        return {
            {"f_table_name", std::string("")},
            {"f_geometry_column", std::string("")}
        };
    }

    JSON_MODEL(geometry_columns_statistics, JsonModel, f_table_name, f_geometry_column, last_verified, row_count,
               extent_min_x, extent_min_y, extent_max_x, extent_max_y)
};
