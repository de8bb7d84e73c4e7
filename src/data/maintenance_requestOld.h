#pragma once
#include <optional>
#include <string>

#include "data/JsonModel.h"

// The id of a closed stand-alone request that the login clean-up deletes (a query result).
struct maintenance_requestOld : JsonModel {
    std::optional<std::string> requestid;

    JSON_MODEL(maintenance_requestOld, JsonModel, requestid)
};
