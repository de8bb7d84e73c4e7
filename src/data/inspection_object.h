/*
 * Keeps an item row flat: whatever differs per unit is repeated with the suffix 0, 1 or 2 instead
 * of sitting in child rows. Each field is optional, so an empty one means no value and is distinct
 * from a stored 0. inspection_objectEx derives from this type and adds the ids of a request item,
 * so a field added here shows up there too.
 */
#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// One checklist item of a report, with the checked, defect and repair marks and the sub-code
// texts of each unit (index 0 power unit, 1 trailer 1, 2 trailer 2); uploaded and downloaded.
struct inspection_object : JsonModel {
    std::optional<std::string> inspectionid;
    std::optional<int32_t> itemid;
    std::optional<std::string> code;
    std::optional<int32_t> status;
    std::optional<int32_t> userid;
    std::optional<std::string> inspobjectid;
    std::optional<int32_t> driver0;
    std::optional<int32_t> repairer0;
    std::optional<int32_t> driver1;
    std::optional<int32_t> repairer1;
    std::optional<int32_t> driver2;
    std::optional<int32_t> repairer2;
    std::optional<std::string> create_by;
    std::optional<std::string> qorguid;
    std::optional<DateTime> create_dt;
    std::optional<std::string> edit_by;
    std::optional<DateTime> edit_dt;
    std::optional<DateTime> delete_dt;
    std::optional<int32_t> templateid;
    std::optional<int32_t> local_status;
    // Check marks have their own fields for units 1 and 2 only. There is no check0, so a loop over
    // the units cannot handle them the way it handles driver0 to driver2.
    std::optional<int32_t> check1;
    std::optional<int32_t> check2;
    std::optional<std::string> nc0;
    std::optional<std::string> nc1;
    std::optional<std::string> nc2;
    std::optional<std::string> dsubcodemm0;
    std::optional<std::string> dsubcodemm1;
    std::optional<std::string> dsubcodemm2;
    std::optional<std::string> rsubcodemm0;
    std::optional<std::string> rsubcodemm1;
    std::optional<std::string> rsubcodemm2;
    std::optional<int32_t> forwardto;

    // The list names every field above, so adding or renaming one means changing both places.
    JSON_MODEL(inspection_object, JsonModel, inspectionid, itemid, code, status, userid, inspobjectid, driver0,
               repairer0, driver1, repairer1, driver2, repairer2, create_by, qorguid, create_dt, edit_by, edit_dt,
               delete_dt, templateid, local_status, check1, check2, nc0, nc1, nc2, dsubcodemm0, dsubcodemm1,
               dsubcodemm2, rsubcodemm0, rsubcodemm1, rsubcodemm2, forwardto)
};
