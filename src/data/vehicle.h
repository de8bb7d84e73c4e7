/*
 * Carries one full unit row as optional columns, so an unset reading or date stays apart from a
 * zero one. It is also the base of vehicleEx, which adds a display name. JSON_MODEL knows only the
 * names listed in it, so a new column has to be declared and listed.
 */
#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// A unit of the fleet, the one unit table the phone changes and uploads (writes find it by vehicleid).
struct vehicle : JsonModel {
    std::optional<int32_t> id;
    std::optional<int32_t> vehicleid;
    std::optional<std::string> vin;
    std::optional<int32_t> type;
    std::optional<double> weight;
    std::optional<std::string> cvip;
    std::optional<DateTime> cvipexpiration;
    // Kept as text, so "007" and "7" remain different values here, although v_vehicleinfoEx sorts
    // such numbers by their numeric value.
    std::optional<std::string> unitnumber;
    std::optional<std::string> year;
    std::optional<std::string> make;
    std::optional<std::string> model;
    std::optional<double> odometer;
    std::optional<double> hour;
    std::optional<std::string> address;
    std::optional<std::string> postalcode;
    std::optional<std::string> phonenumber;
    std::optional<std::string> platenumber;
    std::optional<DateTime> purchasedate;
    std::optional<DateTime> insuranceexpiration;
    std::optional<DateTime> regexpiration;
    std::optional<DateTime> solddate;
    std::optional<int32_t> status;
    std::optional<std::string> driver;
    std::optional<std::string> companyname;
    std::optional<std::string> create_by;
    std::optional<DateTime> create_dt;
    std::optional<std::string> edit_by;
    std::optional<DateTime> edit_dt;
    std::optional<DateTime> delete_dt;
    std::optional<std::string> tractorlic;
    std::optional<std::string> jurisdiction;
    std::optional<float> hight;
    std::optional<float> width;
    // Starts without a value, unlike the 0 that t_user gives its own local_status.
    std::optional<int32_t> local_status;
    std::optional<std::string> qorguid;
    std::optional<int32_t> prev_status;
    std::optional<std::string> deficiency_desc;
    std::optional<int32_t> defaulttemplateid;
    // The struct does not fill the previous readings when odometer or hour change; whoever stores
    // a new reading sets them. They share the type double, so old and new compare without
    // rounding.
    std::optional<double> previous_odometer;
    std::optional<double> previous_hour;

    JSON_MODEL(vehicle, JsonModel, id, vehicleid, vin, type, weight, cvip, cvipexpiration, unitnumber, year, make,
               model, odometer, hour, address, postalcode, phonenumber, platenumber, purchasedate, insuranceexpiration,
               regexpiration, solddate, status, driver, companyname, create_by, create_dt, edit_by, edit_dt, delete_dt,
               tractorlic, jurisdiction, hight, width, local_status, qorguid, prev_status, deficiency_desc,
               defaulttemplateid, previous_odometer, previous_hour)
};
