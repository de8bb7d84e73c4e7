/*
 * Models one register row of a virtual table's geometry column, with defaults for every field.
 */
#pragma once
#include <map>
#include <optional>
#include <string>

#include "data/JsonModel.h"
#include "data/PropertyValue.h"

// Spatial-extension register of the geometry columns of virtual tables.
struct virts_geometry_columns : JsonModel {
    std::optional<std::string> virt_name;
    std::optional<std::string> virt_geometry;
    // The three numbers start at 0 and DefaultValues repeats that 0, so a changed initializer
    // needs the same change in the map.
    int32_t geometry_type = 0;
    int32_t coord_dimension = 0;
    int32_t srid = 0;

    // The explicit int32_t and std::string fix the type that each PropertyValue is built from.
    std::map<std::string, PropertyValue> DefaultValues() const override {
        return {
            {"virt_name", std::string("")},
            {"virt_geometry", std::string("")},
            {"geometry_type", int32_t{0}},
            {"coord_dimension", int32_t{0}},
            {"srid", int32_t{0}}
        };
    }

    JSON_MODEL(virts_geometry_columns, JsonModel, virt_name, virt_geometry, geometry_type, coord_dimension, srid)
};
