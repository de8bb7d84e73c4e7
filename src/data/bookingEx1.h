#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// The body of the add-booking request; it has no qorguid because it never becomes a local row.
struct bookingEx1 : JsonModel {
    int32_t id = 0;
    int32_t vehicleid = 0;
    std::optional<std::string> vehiclename;
    std::optional<DateTime> fromdatetime;
    std::optional<DateTime> enddatetime;
    std::optional<std::string> create_by;
    std::optional<DateTime> create_dt;
    std::optional<std::string> edit_by;
    std::optional<DateTime> edit_dt;
    std::optional<DateTime> delete_dt;
    std::optional<std::string> category;
    std::optional<std::string> bookinguser;

    JSON_MODEL(bookingEx1, JsonModel, id, vehicleid, vehiclename, fromdatetime, enddatetime, create_by, create_dt,
               edit_by, edit_dt, delete_dt, category, bookinguser)
};
