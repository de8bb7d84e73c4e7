#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// One item of a maintenance request: a checklist item of a report's item row with its repair
// texts per unit (downloaded; uploadable).
struct request_object : JsonModel {
    std::optional<std::string> reqobjectid;
    std::optional<std::string> requestid;
    std::optional<int32_t> itemid;
    std::optional<std::string> create_by;
    std::optional<DateTime> create_dt;
    std::optional<std::string> edit_by;
    std::optional<DateTime> edit_dt;
    std::optional<DateTime> delete_dt;
    std::optional<std::string> qorguid;
    std::optional<int32_t> noted;
    std::optional<int32_t> local_status;
    std::optional<int32_t> status;
    std::optional<std::string> inspobjectid;
    std::optional<std::string> rsubcodemm0;
    std::optional<std::string> rsubcodemm1;
    std::optional<std::string> rsubcodemm2;

    JSON_MODEL(request_object, JsonModel, reqobjectid, requestid, itemid, create_by, create_dt, edit_by, edit_dt,
               delete_dt, qorguid, noted, local_status, status, inspobjectid, rsubcodemm0, rsubcodemm1, rsubcodemm2)
};
