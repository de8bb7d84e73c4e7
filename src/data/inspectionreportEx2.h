#pragma once

#include "data/JsonModel.h"
#include "data/RepaireStatus.h"
#include "data/inspectionreportEx.h"

// A report of the report lists with the repair state of its defects.
struct inspectionreportEx2 : inspectionreportEx {
    RepaireStatus repaireStatus = RepaireStatus::None;

    JSON_MODEL(inspectionreportEx2, inspectionreportEx, repaireStatus)
};
