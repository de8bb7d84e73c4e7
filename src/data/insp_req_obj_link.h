#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// Ties a report's item row to the maintenance request item raised from it and records the
// driver's confirmation of the repair (downloaded; uploaded after a confirmation).
struct insp_req_obj_link : JsonModel {
    std::optional<int32_t> vehicleid;
    std::optional<int64_t> inspobjectid;
    std::optional<int64_t> reqobjectid;
    std::optional<DateTime> upload_dt;
    std::optional<int32_t> local_status;
    std::optional<std::string> dsubcodemm;
    std::optional<std::string> confirm_repair;
    std::optional<std::string> confirmed_by;
    std::optional<DateTime> confirmed_dt;
    std::optional<std::string> create_by;
    std::optional<DateTime> create_dt;
    std::optional<std::string> edit_by;
    std::optional<DateTime> edit_dt;
    std::optional<DateTime> delete_dt;
    std::optional<std::string> qorguid;

    JSON_MODEL(insp_req_obj_link, JsonModel, vehicleid, inspobjectid, reqobjectid, upload_dt, local_status, dsubcodemm,
               confirm_repair, confirmed_by, confirmed_dt, create_by, create_dt, edit_by, edit_dt, delete_dt, qorguid)
};
