#pragma once
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "data/JsonModel.h"
#include "data/itemOption.h"

// An item row joined with its checklist item and its template item, as a checklist row shows it.
struct inspectionobjectEx : JsonModel {
    std::optional<int32_t> itemid;
    std::optional<std::string> name;
    std::optional<std::string> nsc;
    std::optional<int32_t> trailer;
    std::optional<int32_t> status;
    std::optional<std::string> code;
    std::optional<std::string> inspobjectid;
    std::optional<int32_t> driver0;
    std::optional<int32_t> repairer0;
    std::optional<int32_t> driver1;
    std::optional<int32_t> repairer1;
    std::optional<int32_t> driver2;
    std::optional<int32_t> repairer2;
    std::optional<int32_t> templateid;
    std::optional<int32_t> itemtype;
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
    std::optional<DateTime> create_dt;
    std::optional<int32_t> forwardto;
    int32_t notescolor = 0;
    std::optional<int32_t> noted;
    std::optional<std::string> inspectionid;
    std::optional<int32_t> local_status;
    std::optional<DateTime> edit_dt;
    std::optional<std::string> options;
    std::optional<itemOption> itemOptions;

    // Reads itemOptions from options. An unreadable text gives the defaults and is logged, so
    // that one bad template item from the server cannot stop a checklist from loading.
    void FixedOptions();

    JSON_MODEL(inspectionobjectEx, JsonModel, itemid, name, nsc, trailer, status, code, inspobjectid, driver0,
               repairer0, driver1, repairer1, driver2, repairer2, templateid, itemtype, check1, check2, nc0, nc1, nc2,
               dsubcodemm0, dsubcodemm1, dsubcodemm2, rsubcodemm0, rsubcodemm1, rsubcodemm2, create_dt, forwardto,
               notescolor, noted, inspectionid, local_status, edit_dt, options, itemOptions)
};
