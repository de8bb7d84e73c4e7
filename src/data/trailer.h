/*
 * Carries one row of the older trailer list as plain data, with every column optional.
 */
#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// The older trailer list; the live trailer pickers take trailers from vehicle instead.
struct trailer : JsonModel {
    std::optional<int32_t> id;
    std::optional<std::string> name;
    std::optional<std::string> trailerlic;
    std::optional<std::string> jurisdiction;
    // Double here but float in trailerEx and vehicle, so copying a size into those narrows it, and
    // an exact comparison between them can fail.
    std::optional<double> hight;
    std::optional<double> width;
    std::optional<DateTime> delete_dt;
    std::optional<DateTime> edit_dt;
    std::optional<std::string> edit_by;
    std::optional<std::string> create_by;
    std::optional<DateTime> create_dt;
    std::optional<std::string> qorguid;

    JSON_MODEL(trailer, JsonModel, id, name, trailerlic, jurisdiction, hight, width, delete_dt, edit_dt, edit_by,
               create_by, create_dt, qorguid)
};
