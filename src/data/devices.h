/*
 * A plain row model that holds a unit's name and contact data as optional members and passes them
 * to the JsonModel base through JSON_MODEL.
 */
#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// The name row of a unit: its id (vehicle.vehicleid) and the display name every unit list shows.
struct devices : JsonModel {
    std::optional<int32_t> id;
    std::optional<std::string> name;
    std::optional<DateTime> lastupdate;
    std::optional<int32_t> positionid;
    std::optional<int32_t> groupid;
    std::optional<std::string> attributes;
    std::optional<std::string> phone;
    std::optional<std::string> model;
    std::optional<std::string> contact;
    // A text, while the category model identifies its rows by a number.
    std::optional<std::string> category;
    std::optional<std::string> uniqueid;
    // A nullable number and not a bool, so null and 0 remain different states.
    std::optional<int32_t> disabled;
    std::optional<std::string> status;
    std::optional<DateTime> edit_dt;
    std::optional<std::string> qorguid;
    std::optional<std::string> edit_by;
    std::optional<DateTime> delete_dt;

    // There is no create_by or create_dt among these, unlike in many of the other models.
    JSON_MODEL(devices, JsonModel, id, name, lastupdate, positionid, groupid, attributes, phone, model, contact,
               category, uniqueid, disabled, status, edit_dt, qorguid, edit_by, delete_dt)
};
