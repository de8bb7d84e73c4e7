/*
 * A plain row model in which every member is optional, so a null can be told from 0 or an empty
 * text.
 */
#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// The server's defect-code catalogue; kept in step by the synchronisation, read by no screen.
struct defect_codes : JsonModel {
    std::optional<int32_t> id;
    std::optional<std::string> code;
    std::optional<std::string> name;
    std::optional<std::string> desc;
    std::optional<int32_t> userid;
    std::optional<std::string> qorguid;
    std::optional<std::string> create_by;
    std::optional<DateTime> create_dt;
    std::optional<std::string> edit_by;
    std::optional<DateTime> edit_dt;
    std::optional<DateTime> delete_dt;

    // Unlike the list of checkout or driver_accident, this one has no local_status, so a row
    // carries no upload state.
    JSON_MODEL(defect_codes, JsonModel, id, code, name, desc, userid, qorguid, create_by, create_dt, edit_by, edit_dt,
               delete_dt)
};
