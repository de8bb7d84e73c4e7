#pragma once
#include <optional>
#include <string>
#include <vector>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// A maintenance request raised for a unit, usually from the defects of a report (downloaded;
// uploadable, though the phone does not change it in live use).
struct maintenance_request : JsonModel {
    std::optional<std::string> requestid;
    std::optional<std::string> workorder;
    std::optional<std::string> desc;
    std::optional<int32_t> vehicleid;
    std::optional<std::string> vehiclename;
    std::optional<int32_t> prioritytype;
    std::optional<int32_t> itemtype;
    std::optional<std::string> inspectionid;
    std::optional<DateTime> delete_dt;
    std::optional<std::string> create_by;
    std::optional<DateTime> create_dt;
    std::optional<std::string> edit_by;
    std::optional<DateTime> edit_dt;
    std::optional<std::string> qorguid;
    std::optional<int32_t> status;
    std::optional<int32_t> mechanicid;
    std::optional<std::string> mechanicname;
    std::optional<int32_t> templateid;
    std::optional<int32_t> reqtype;
    std::optional<std::string> rejectreason;
    std::optional<int32_t> local_status;
    std::optional<std::string> change_his;
    std::optional<std::string> requestnum;
    std::optional<std::string> relinspid;
    std::optional<int32_t> forwardto;

    // Older rows of the server carry the text 'null' in their stamps; it must read as no date.
    void AppendUpdateSql(std::vector<std::string>& list, std::vector<SqliteParameters>& parameters) const override {
        JsonModel::AppendUpdateSql(list, parameters);
        for (const char* sql : {"update maintenance_request set create_dt=null where create_dt='null'",
                                "update maintenance_request set edit_dt=null where edit_dt='null'",
                                "update maintenance_request set delete_dt=null where delete_dt='null'"}) {
            list.emplace_back(sql);
            parameters.emplace_back();
        }
    }

    JSON_MODEL(maintenance_request, JsonModel, requestid, workorder, desc, vehicleid, vehiclename, prioritytype,
               itemtype, inspectionid, delete_dt, create_by, create_dt, edit_by, edit_dt, qorguid, status, mechanicid,
               mechanicname, templateid, reqtype, rejectreason, local_status, change_his, requestnum, relinspid,
               forwardto)
};
