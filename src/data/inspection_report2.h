#pragma once
#include <optional>

#include "data/JsonModel.h"
#include "data/inspection_report.h"

// A report as the report editor opens it, with the checklist template of its item rows.
struct inspection_report2 : inspection_report {
    std::optional<int32_t> templateid;

    JSON_MODEL(inspection_report2, inspection_report, templateid)
};
