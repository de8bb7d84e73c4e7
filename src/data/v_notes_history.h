/*
 * Carries one row of the notes view as plain data, with every column optional.
 */
#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// A row of the notes view with the author's role name.
struct v_notes_history : JsonModel {
    // Text here, while itemid, templateid and vehicleid are 32-bit integers, so it cannot be
    // compared with them without a conversion.
    std::optional<std::string> id;
    std::optional<std::string> notes;
    std::optional<int32_t> notetype;
    std::optional<DateTime> create_dt;
    std::optional<int32_t> itemid;
    std::optional<int32_t> templateid;
    std::optional<std::string> create_by;
    std::optional<int32_t> vehicleid;
    std::optional<std::string> frole_name;
    std::optional<std::string> inspobjectid;
    std::optional<std::string> photos;

    JSON_MODEL(v_notes_history, JsonModel, id, notes, notetype, create_dt, itemid, templateid, create_by, vehicleid,
               frole_name, inspobjectid, photos)
};
