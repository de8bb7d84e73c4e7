/*
 * Holds one user account row as optional fields, so a column without a value stays apart from zero
 * or empty text. The constructor makes an exception for two of them, which start out set.
 * JSON_MODEL sees only the names passed to it, so a new column must be both declared and listed
 * there.
 */
#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// A user account of the fleet: sign-in without the network, pickers, record numbers and the
// user's signature (uploaded and downloaded).
struct t_user : JsonModel {
    std::optional<int32_t> fid;
    std::optional<std::string> faccount;
    std::optional<std::string> fpassword;
    std::optional<std::string> ffirst_name;
    std::optional<std::string> flast_name;
    std::optional<std::string> femail;
    std::optional<int32_t> fgender;
    std::optional<std::string> fcontact;
    std::optional<std::string> faddress;
    std::optional<int32_t> fstate;
    std::optional<DateTime> delete_dt;
    std::optional<DateTime> edit_dt;
    std::optional<std::string> edit_by;
    std::optional<std::string> create_by;
    std::optional<DateTime> create_dt;
    std::optional<std::string> finitpassword;
    std::optional<int32_t> frsrv2;
    std::optional<DateTime> ftimestamp;
    std::optional<std::string> ffullname;
    std::optional<std::string> fpostalcode;
    std::optional<std::string> fphone;
    std::optional<std::string> ffax;
    std::optional<std::string> fgroup;
    std::optional<std::string> fdigitalsignature;
    std::optional<std::string> qorguid;
    std::optional<std::string> femployee;
    std::optional<int32_t> fvehicleid;
    std::optional<std::string> fvehiclename;
    std::optional<int32_t> local_status;
    std::optional<int32_t> locked;

    // A new object holds 0 in these two, not an absent value. A has_value() test therefore cannot
    // tell this default from a 0 assigned later; the other fields stay unset until they are
    // filled.
    t_user() {
        local_status = 0;
        locked = 0;
    }

    JSON_MODEL(t_user, JsonModel, fid, faccount, fpassword, ffirst_name, flast_name, femail, fgender, fcontact,
               faddress, fstate, delete_dt, edit_dt, edit_by, create_by, create_dt, finitpassword, frsrv2, ftimestamp,
               ffullname, fpostalcode, fphone, ffax, fgroup, fdigitalsignature, qorguid, femployee, fvehicleid,
               fvehiclename, local_status, locked)
};
