#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// A message the server addresses to one account or to everyone ("public"), shown in the trip
// screen's inbox; the phone changes only its read state (uploaded and downloaded).
struct t_message : JsonModel {
    std::optional<int32_t> fid;
    std::optional<std::string> ftitle;
    std::optional<std::string> fcontent;
    std::optional<std::string> fsender;
    std::optional<std::string> frecipient;
    std::optional<int32_t> fstate;
    std::optional<std::string> frsrv1;
    std::optional<int32_t> frsrv2;
    std::optional<DateTime> ftimestamp;
    std::optional<float> ftype;
    std::optional<std::string> furl;
    std::optional<double> frandom;
    std::optional<DateTime> edit_dt;
    std::optional<std::string> qorguid;
    std::optional<int32_t> local_status;
    std::optional<DateTime> delete_dt;

    JSON_MODEL(t_message, JsonModel, fid, ftitle, fcontent, fsender, frecipient, fstate, frsrv1, frsrv2, ftimestamp,
               ftype, furl, frandom, edit_dt, qorguid, local_status, delete_dt)
};
