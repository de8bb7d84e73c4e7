/*
 * Carries one row of the unit view as optional columns, and serves as the base of v_vehicleinfoEx,
 * which adds the booking and the unit number used for sorting.
 */
#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// A unit as the unit view v_vehicleinfo1 shows it: name, category, status, driver and group.
struct v_vehicleinfo : JsonModel {
    // The row carries both id and vehicleid as separate values; setting one does not set the
    // other.
    std::optional<int32_t> id;
    std::optional<std::string> vin;
    std::optional<std::string> name;
    std::optional<std::string> category;
    std::optional<int32_t> status;
    std::optional<std::string> driver;
    std::optional<DateTime> edit_dt;
    std::optional<int32_t> vehicleid;
    std::optional<int32_t> positionid;
    std::optional<std::string> groupname;
    std::optional<int32_t> groupid;
    std::optional<int32_t> requeststatus;
    std::optional<int32_t> reqtype;

    JSON_MODEL(v_vehicleinfo, JsonModel, id, vin, name, category, status, driver, edit_dt, vehicleid, positionid,
               groupname, groupid, requeststatus, reqtype)
};
