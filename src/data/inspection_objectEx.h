#pragma once
#include <optional>
#include <string>

#include "data/JsonModel.h"
#include "data/inspection_object.h"

// An item row with the open request item that refers to it (a query result).
struct inspection_objectEx : inspection_object {
    std::optional<std::string> reqobjectid;
    std::optional<std::string> requestid;

    JSON_MODEL(inspection_objectEx, inspection_object, reqobjectid, requestid)
};
