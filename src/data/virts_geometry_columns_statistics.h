/*
 * Models the measured row count and bounding box of a virtual table's geometry, with the time of
 * the check.
 */
#pragma once
#include <map>
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"
#include "data/PropertyValue.h"

// Spatial-extension row count and extent of the geometry columns of virtual tables.
struct virts_geometry_columns_statistics : JsonModel {
    std::optional<std::string> virt_name;
    std::optional<std::string> virt_geometry;
    std::optional<DateTime> last_verified;
    // Empty means not counted, whereas 0 is a count that found no rows.
    std::optional<int32_t> row_count;
    // The four extent values are separately optional, so test each one before computing a width or
    // height.
    std::optional<double> extent_min_x;
    std::optional<double> extent_min_y;
    std::optional<double> extent_max_x;
    std::optional<double> extent_max_y;

    // Just the two names get defaults; the measurements have none, as no number could stand for
    // "not measured".
    std::map<std::string, PropertyValue> DefaultValues() const override {
        return {
            {"virt_name", std::string("")},
            {"virt_geometry", std::string("")}
        };
    }

    JSON_MODEL(virts_geometry_columns_statistics, JsonModel, virt_name, virt_geometry, last_verified, row_count,
               extent_min_x, extent_min_y, extent_max_x, extent_max_y)
};
