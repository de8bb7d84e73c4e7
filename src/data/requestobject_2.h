#pragma once
#include <optional>
#include <string>

#include "data/JsonModel.h"

// A request item joined with its request, as a new request's trigger message lists its items.
struct requestobject_2 : JsonModel {
    std::optional<std::string> reqobjectid;
    std::optional<std::string> requestid;
    std::optional<int32_t> itemid;
    std::optional<std::string> itemname;
    std::optional<int32_t> reqtype;
    std::optional<std::string> inspectionid;
    std::optional<int32_t> templateid;
    std::optional<int32_t> vehicleid;
    std::optional<std::string> rsubcodemm0;
    std::optional<std::string> rsubcodemm1;
    std::optional<std::string> rsubcodemm2;

    JSON_MODEL(requestobject_2, JsonModel, reqobjectid, requestid, itemid, itemname, reqtype, inspectionid, templateid,
               vehicleid, rsubcodemm0, rsubcodemm1, rsubcodemm2)
};
