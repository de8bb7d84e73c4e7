/*
 * Holds a template row with its options still as unparsed text. inspection_templateEx derives from
 * it, copies such a row and turns that text into a templateOption, so code that needs the options
 * works with the derived type.
 */
#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// A checklist template, with the options of the reports made on it.
struct inspection_template : JsonModel {
    std::optional<int32_t> templateid;
    std::optional<std::string> name;
    std::optional<std::string> desc;
    std::optional<int32_t> status;
    std::optional<float> cancheckout;
    std::optional<DateTime> delete_dt;
    std::optional<std::string> create_by;
    std::optional<DateTime> create_dt;
    std::optional<std::string> edit_by;
    std::optional<DateTime> edit_dt;
    std::optional<std::string> qorguid;
    std::optional<std::string> options;

    // Names each field above; a new column needs an entry here too.
    JSON_MODEL(inspection_template, JsonModel, templateid, name, desc, status, cancheckout, delete_dt, create_by,
               create_dt, edit_by, edit_dt, qorguid, options)
};
