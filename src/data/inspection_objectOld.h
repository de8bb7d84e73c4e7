#pragma once
#include <optional>
#include <string>

#include "data/JsonModel.h"

// The id of an item row of a report that the login clean-up deletes (a query result).
struct inspection_objectOld : JsonModel {
    std::optional<std::string> inspobjectid;

    JSON_MODEL(inspection_objectOld, JsonModel, inspobjectid)
};
