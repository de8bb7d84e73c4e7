#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// One entry of the server's booking list of a unit, with the unit's category and the booking
// driver's display name. Not derived from booking: its own members would then come first,
// and the server's order is booking's columns, then these two.
struct bookingEx : JsonModel {
    std::optional<int32_t> id;
    std::optional<int32_t> vehicleid;
    std::optional<std::string> vehiclename;
    std::optional<DateTime> fromdatetime;
    std::optional<DateTime> enddatetime;
    std::optional<std::string> create_by;
    std::optional<DateTime> create_dt;
    std::optional<std::string> edit_by;
    std::optional<DateTime> edit_dt;
    std::optional<DateTime> delete_dt;
    std::optional<std::string> qorguid;
    std::optional<std::string> category;
    std::optional<std::string> bookinguser;

    JSON_MODEL(bookingEx, JsonModel, id, vehicleid, vehiclename, fromdatetime, enddatetime, create_by, create_dt,
               edit_by, edit_dt, delete_dt, qorguid, category, bookinguser)
};
