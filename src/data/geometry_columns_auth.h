/*
 * Holds two access flags for one geometry column and offers defaults for all four properties.
 */
#pragma once
#include <map>
#include <optional>
#include <string>

#include "data/JsonModel.h"
#include "data/PropertyValue.h"

// Spatial-extension access rights of the geometry columns of tables.
struct geometry_columns_auth : JsonModel {
    std::optional<std::string> f_table_name;
    std::optional<std::string> f_geometry_column;
    // Both flags start at 0, which matches their defaults below, so a fresh object and a defaulted
    // one agree on them.
    int32_t read_only = 0;
    int32_t hidden = 0;

    std::map<std::string, PropertyValue> DefaultValues() const override {
        return {
            {"f_table_name", std::string("")},
            {"f_geometry_column", std::string("")},
            {"read_only", int32_t{0}},
            {"hidden", int32_t{0}}
        };
    }

    JSON_MODEL(geometry_columns_auth, JsonModel, f_table_name, f_geometry_column, read_only, hidden)
};
