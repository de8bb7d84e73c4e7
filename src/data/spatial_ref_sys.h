/*
 * Models a reference system row and supplies default values for its columns, keyed by field name.
 */
#pragma once
#include <map>
#include <optional>
#include <string>

#include "data/JsonModel.h"
#include "data/PropertyValue.h"

// Spatial-extension table of spatial reference systems.
struct spatial_ref_sys : JsonModel {
    // The two srid numbers are plain integers, so they start at 0 and cannot be empty, unlike the
    // texts.
    int32_t srid = 0;
    std::optional<std::string> auth_name;
    int32_t auth_srid = 0;
    std::optional<std::string> ref_sys_name;
    std::optional<std::string> proj4text;
    std::optional<std::string> srtext;

    std::map<std::string, PropertyValue> DefaultValues() const override {
        // The values are built as int32_t and std::string explicitly, so that PropertyValue is not
        // handed a bare character pointer.
        return {
            {"srid", int32_t{0}},
            {"auth_name", std::string("")},
            {"auth_srid", int32_t{0}},
            {"ref_sys_name", std::string("Unknown")},
            {"proj4text", std::string("")},
            {"srtext", std::string("Undefined")}
        };
    }

    JSON_MODEL(spatial_ref_sys, JsonModel, srid, auth_name, auth_srid, ref_sys_name, proj4text, srtext)
};
