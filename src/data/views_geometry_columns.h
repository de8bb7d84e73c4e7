/*
 * Models one row of the register as JSON-mapped fields, together with a table of defaults keyed by
 * column name.
 */
#pragma once
#include <map>
#include <optional>
#include <string>

#include "data/JsonModel.h"
#include "data/PropertyValue.h"

// Spatial-extension register of the geometry columns of views.
struct views_geometry_columns : JsonModel {
    std::optional<std::string> view_name;
    std::optional<std::string> view_geometry;
    std::optional<std::string> view_rowid;
    std::optional<std::string> f_table_name;
    std::optional<std::string> f_geometry_column;
    // A plain integer cannot be absent: left untouched it reads 0, the same as its entry in
    // DefaultValues.
    int32_t read_only = 0;

    // Builds a new map at each call and leaves the members alone, so view_name stays without a
    // value until something sets it. f_table_name has no entry here.
    std::map<std::string, PropertyValue> DefaultValues() const override {
        return {
            {"view_name", std::string("")},
            {"view_geometry", std::string("")},
            {"view_rowid", std::string("")},
            {"f_geometry_column", std::string("")},
            {"read_only", int32_t{0}}
        };
    }

    JSON_MODEL(views_geometry_columns, JsonModel, view_name, view_geometry, view_rowid, f_table_name, f_geometry_column,
               read_only)
};
