#pragma once
#include <optional>
#include <string>

#include "data/JsonModel.h"
#include "data/v_vehicleinfo.h"

// A row of the available-unit list, with the booking running now and the unit number it sorts by.
struct v_vehicleinfoEx : v_vehicleinfo {
    bool booking_today = false;
    std::optional<std::string> booking_user;
    std::optional<std::string> unitnumber;

    // Unit-number orders. Every one is a total order, so any sort over them is well defined:
    // ascending puts numbers first (by value), then other texts (by their characters), then
    // units without a number; descending reverses the order inside each of these groups but
    // keeps units without a number last.
    int CompareAsc(const v_vehicleinfoEx& other) const;
    int CompareDesc(const v_vehicleinfoEx& other) const;
    // The comparer form, x against y: the exact reverse of CompareAsc, so units without a
    // number come first and numbers descend.
    virtual int Compare(const v_vehicleinfoEx& x, const v_vehicleinfoEx& y) const;

    JSON_MODEL(v_vehicleinfoEx, v_vehicleinfo, booking_today, booking_user, unitnumber)
};
