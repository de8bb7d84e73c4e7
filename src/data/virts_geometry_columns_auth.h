/*
 * Models one access row per virtual table geometry, laid out like views_geometry_columns_auth but
 * keyed by the virt_ names.
 */
#pragma once
#include <map>
#include <optional>
#include <string>

#include "data/JsonModel.h"
#include "data/PropertyValue.h"

// Spatial-extension access rights of the geometry columns of virtual tables.
struct virts_geometry_columns_auth : JsonModel {
    std::optional<std::string> virt_name;
    std::optional<std::string> virt_geometry;
    int32_t hidden = 0;

    // The keys are the field names as text; the compiler does not link them, so a renamed field
    // needs its key changed by hand.
    std::map<std::string, PropertyValue> DefaultValues() const override {
        return {
            {"virt_name", std::string("")},
            {"virt_geometry", std::string("")},
            {"hidden", int32_t{0}}
        };
    }

    JSON_MODEL(virts_geometry_columns_auth, JsonModel, virt_name, virt_geometry, hidden)
};
