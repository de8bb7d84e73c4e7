/*
 * Models the statistics row of one attribute column: which column it is, how many values of each
 * storage type it holds, and the size and range of those values. The counters always have a value,
 * while the size and range may be absent.
 */
#pragma once
#include <map>
#include <optional>
#include <string>

#include "data/JsonModel.h"
#include "data/PropertyValue.h"

// Spatial-extension statistics of each attribute column of a geometry view.
struct views_geometry_columns_field_infos : JsonModel {
    std::optional<std::string> view_name;
    std::optional<std::string> view_geometry;
    int32_t ordinal = 0;
    std::optional<std::string> column_name;
    // The counters start at 0, so a record that was never filled looks the same as one that
    // counted nothing.
    int32_t null_values = 0;
    int32_t integer_values = 0;
    int32_t double_values = 0;
    int32_t text_values = 0;
    int32_t blob_values = 0;
    // From here on the fields are optional and have no entry in DefaultValues: a column without
    // integers, say, can leave integer_min empty instead of claiming a minimum of 0.
    std::optional<int32_t> max_size;
    std::optional<int32_t> integer_min;
    std::optional<int32_t> integer_max;
    std::optional<double> double_min;
    std::optional<double> double_max;

    std::map<std::string, PropertyValue> DefaultValues() const override {
        return {
            {"view_name", std::string("")},
            {"view_geometry", std::string("")},
            {"ordinal", int32_t{0}},
            {"column_name", std::string("")},
            {"null_values", int32_t{0}},
            {"integer_values", int32_t{0}},
            {"double_values", int32_t{0}},
            {"text_values", int32_t{0}},
            {"blob_values", int32_t{0}}
        };
    }

    JSON_MODEL(views_geometry_columns_field_infos, JsonModel, view_name, view_geometry, ordinal, column_name,
               null_values, integer_values, double_values, text_values, blob_values, max_size, integer_min, integer_max,
               double_min, double_max)
};
