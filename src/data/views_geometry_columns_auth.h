/*
 * Models one access row per view geometry as two optional names and a flag, with defaults for all
 * three.
 */
#pragma once
#include <map>
#include <optional>
#include <string>

#include "data/JsonModel.h"
#include "data/PropertyValue.h"

// Spatial-extension access rights of the geometry columns of views.
struct views_geometry_columns_auth : JsonModel {
    std::optional<std::string> view_name;
    std::optional<std::string> view_geometry;
    // Unlike the names, the flag has a value from construction on, so code reading it needs no
    // presence test.
    int32_t hidden = 0;

    std::map<std::string, PropertyValue> DefaultValues() const override {
        return {
            {"view_name", std::string("")},
            {"view_geometry", std::string("")},
            {"hidden", int32_t{0}}
        };
    }

    JSON_MODEL(views_geometry_columns_auth, JsonModel, view_name, view_geometry, hidden)
};
