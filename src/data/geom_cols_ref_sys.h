/*
 * Holds a geometry column together with the data of its reference system, and offers default
 * values keyed by property name. The texts are optional and can be null, while the integers are
 * plain members that start at 0.
 */
#pragma once
#include <map>
#include <optional>
#include <string>

#include "data/JsonModel.h"
#include "data/PropertyValue.h"

// Spatial-extension geometry column joined with its spatial reference system.
struct geom_cols_ref_sys : JsonModel {
    std::optional<std::string> f_table_name;
    std::optional<std::string> f_geometry_column;
    // Cannot be null, so an unset value and a real 0 look the same.
    int32_t geometry_type = 0;
    int32_t coord_dimension = 0;
    int32_t srid = 0;
    std::optional<std::string> auth_name;
    int32_t auth_srid = 0;
    std::optional<std::string> ref_sys_name;
    std::optional<std::string> proj4text;
    std::optional<std::string> srtext;

    // The keys must be spelled like the members. Two texts do not default to empty: ref_sys_name
    // becomes "Unknown" and srtext becomes "Undefined".
    std::map<std::string, PropertyValue> DefaultValues() const override {
        return {
            {"f_table_name", std::string("")},
            {"f_geometry_column", std::string("")},
            {"geometry_type", int32_t{0}},
            {"coord_dimension", int32_t{0}},
            {"srid", int32_t{0}},
            {"auth_name", std::string("")},
            {"auth_srid", int32_t{0}},
            {"ref_sys_name", std::string("Unknown")},
            {"proj4text", std::string("")},
            {"srtext", std::string("Undefined")}
        };
    }

    JSON_MODEL(geom_cols_ref_sys, JsonModel, f_table_name, f_geometry_column, geometry_type, coord_dimension, srid,
               auth_name, auth_srid, ref_sys_name, proj4text, srtext)
};
