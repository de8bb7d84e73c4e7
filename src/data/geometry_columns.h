/*
 * Holds one registered geometry column, named by its table and column texts, and offers a default
 * for every property by name. Only the two texts can be null.
 */
#pragma once
#include <map>
#include <optional>
#include <string>

#include "data/JsonModel.h"
#include "data/PropertyValue.h"

// Spatial-extension register of the geometry columns of tables.
struct geometry_columns : JsonModel {
    std::optional<std::string> f_table_name;
    std::optional<std::string> f_geometry_column;
    int32_t geometry_type = 0;
    int32_t coord_dimension = 0;
    int32_t srid = 0;
    // A number and not a bool, starting at 0 like its entry in DefaultValues.
    int32_t spatial_index_enabled = 0;

    // A member added to the struct needs its own entry here if it is to have a default.
    std::map<std::string, PropertyValue> DefaultValues() const override {
        return {
            {"f_table_name", std::string("")},
            {"f_geometry_column", std::string("")},
            {"geometry_type", int32_t{0}},
            {"coord_dimension", int32_t{0}},
            {"srid", int32_t{0}},
            {"spatial_index_enabled", int32_t{0}}
        };
    }

    JSON_MODEL(geometry_columns, JsonModel, f_table_name, f_geometry_column, geometry_type, coord_dimension, srid,
               spatial_index_enabled)
};
