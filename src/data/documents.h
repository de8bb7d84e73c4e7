/*
 * Describes one document of a unit through optional members, nearly all with an f prefix; edit_dt
 * and qorguid keep the names the other models use.
 */
#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// A document of a unit kept on the server.
struct documents : JsonModel {
    std::optional<int32_t> fid;
    std::optional<int32_t> fvehicleid;
    std::optional<std::string> fvehiclename;
    std::optional<DateTime> fcreatetime;
    std::optional<std::string> fname;
    std::optional<std::string> fdescription;
    std::optional<std::string> furl;
    std::optional<DateTime> edit_dt;
    std::optional<std::string> qorguid;

    // The macro sees only the names listed here, so a new member must be added too.
    JSON_MODEL(documents, JsonModel, fid, fvehicleid, fvehiclename, fcreatetime, fname, fdescription, furl, edit_dt,
               qorguid)
};
