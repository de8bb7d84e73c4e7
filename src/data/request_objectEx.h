#pragma once
#include <optional>
#include <string>

#include "data/JsonModel.h"
#include "data/request_object.h"

// An open request item with the defect text and safety-code text built from its repair text
// for the report editor (a query result).
struct request_objectEx : request_object {
    std::optional<std::string> dsubcodemm0;
    std::optional<std::string> nsc0;

    JSON_MODEL(request_objectEx, request_object, dsubcodemm0, nsc0)
};
