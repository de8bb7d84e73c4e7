/*
 * Carries one picker entry, joining the trailer's own columns with its unit data and a nested
 * template object; all of it is optional.
 */
#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"
#include "data/inspection_templateEx.h"

// A trailer or attachment as the report editor's pickers list it, with its default template.
struct trailerEx : JsonModel {
    std::optional<int32_t> id;
    std::optional<std::string> name;
    std::optional<std::string> trailerlic;
    std::optional<std::string> jurisdiction;
    // Single precision, so a size read from a double is rounded to about seven significant digits.
    std::optional<float> hight;
    std::optional<float> width;
    std::optional<DateTime> delete_dt;
    std::optional<DateTime> edit_dt;
    std::optional<std::string> edit_by;
    std::optional<std::string> create_by;
    std::optional<DateTime> create_dt;
    std::optional<std::string> qorguid;
    std::optional<std::string> unitnumber;
    std::optional<int32_t> defaulttemplateid;
    // Held by value, so copying a picker entry copies the template too. Nothing in the struct ties
    // it to defaulttemplateid: either can be set without the other.
    std::optional<inspection_templateEx> defaulttemplateEx;
    std::optional<int32_t> status;
    std::optional<std::string> driver;
    std::optional<double> odometer;
    std::optional<double> hour;

    JSON_MODEL(trailerEx, JsonModel, id, name, trailerlic, jurisdiction, hight, width, delete_dt, edit_dt, edit_by,
               create_by, create_dt, qorguid, unitnumber, defaulttemplateid, defaulttemplateEx, status, driver,
               odometer, hour)
};
