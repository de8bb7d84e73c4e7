/*
 * Carries a report's header, units and outcome in a single flat row, with every value optional so
 * that a missing one can be told from 0 or an empty text. The marks of the checklist items are not
 * held here but in inspection_object, which has an inspectionid of its own to name the report.
 * This row has no templateid; inspection_report2 derives from it and adds one.
 */
#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// One inspection report: header, power unit and trailers, result and status (uploaded and downloaded).
struct inspection_report : JsonModel {
    std::optional<std::string> inspectionid;
    std::optional<int32_t> vehicleid;
    std::optional<std::string> vehiclename;
    std::optional<std::string> companyname;
    std::optional<std::string> address;
    std::optional<int32_t> reporttype;
    std::optional<int32_t> triptype;
    std::optional<DateTime> inspectiontime;
    // An empty reading and a reading of 0 are different states, so test the optional before using
    // the number.
    std::optional<double> odometer;
    std::optional<double> hour;
    std::optional<std::string> location;
    std::optional<std::string> tractorlic0;
    std::optional<std::string> jurisdiction0;
    std::optional<double> hight0;
    std::optional<double> width0;
    // The tractorlic prefix is used for the trailers as well: tractorlic1, jurisdiction1, hight1
    // and width1 go with trailer1id, and the fields ending in 2 go with trailer2id. The unit with
    // suffix 0 has its id in vehicleid.
    std::optional<std::string> tractorlic1;
    std::optional<std::string> jurisdiction1;
    std::optional<int32_t> trailer1id;
    std::optional<double> hight1;
    std::optional<double> width1;
    std::optional<std::string> tractorlic2;
    std::optional<std::string> jurisdiction2;
    std::optional<int32_t> trailer2id;
    std::optional<double> hight2;
    std::optional<double> width2;
    std::optional<std::string> otherdefect;
    std::optional<std::string> enroutedefect;
    std::optional<int32_t> inspectresult;
    std::optional<int32_t> deficiencytype;
    std::optional<std::string> inspector;
    std::optional<int32_t> status;
    std::optional<std::string> attatchment;
    std::optional<int32_t> repairresult;
    std::optional<std::string> repairer;
    std::optional<int32_t> userid;
    std::optional<DateTime> create_dt;
    std::optional<int32_t> assignuserid;
    std::optional<std::string> inspectionname;
    std::optional<std::string> create_by;
    std::optional<std::string> edit_by;
    std::optional<DateTime> edit_dt;
    std::optional<DateTime> delete_dt;
    std::optional<std::string> qorguid;
    std::optional<int32_t> local_status;
    std::optional<std::string> change_his;
    // The trailing underscore is needed because operator is a reserved word in C++.
    std::optional<std::string> operator_;
    std::optional<std::string> employee;
    std::optional<std::string> cvip;
    std::optional<std::string> driver;
    std::optional<DateTime> cvipexpiration;

    // The names must match the fields letter for letter, including spellings such as hight and
    // attatchment, so correcting one only in the struct breaks the build.
    JSON_MODEL(inspection_report, JsonModel, inspectionid, vehicleid, vehiclename, companyname, address, reporttype,
               triptype, inspectiontime, odometer, hour, location, tractorlic0, jurisdiction0, hight0, width0,
               tractorlic1, jurisdiction1, trailer1id, hight1, width1, tractorlic2, jurisdiction2, trailer2id, hight2,
               width2, otherdefect, enroutedefect, inspectresult, deficiencytype, inspector, status, attatchment,
               repairresult, repairer, userid, create_dt, assignuserid, inspectionname, create_by, edit_by, edit_dt,
               delete_dt, qorguid, local_status, change_his, operator_, employee, cvip, driver, cvipexpiration)
};
