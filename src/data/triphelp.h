#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// One checklist item with its help text, as the help lists show it (a query result).
struct triphelp : JsonModel {
    std::optional<std::string> notes;
    std::optional<DateTime> create_dt;
    std::optional<int32_t> notetype;
    std::optional<std::string> notetypename;
    std::optional<std::string> name;
    std::optional<std::string> nsc;
    std::optional<int32_t> categoryid;
    std::optional<std::string> categoryname;
    std::optional<int32_t> itemid;
    std::optional<std::string> itemtype;

    JSON_MODEL(triphelp, JsonModel, notes, create_dt, notetype, notetypename, name, nsc, categoryid, categoryname,
               itemid, itemtype)
};
