#pragma once
#include <optional>

#include "data/JsonModel.h"
#include "data/inspectionobjectEx.h"

// The item row of the report editor, the report view and the repair operations.
struct inspectionobjectEx2 : inspectionobjectEx {
    std::optional<int32_t> vehicleid;

    JSON_MODEL(inspectionobjectEx2, inspectionobjectEx, vehicleid)
};
