#pragma once
#include <optional>

#include "data/JsonModel.h"
#include "data/inspection_template.h"
#include "data/templateOption.h"

// A checklist template with its options read from the options text.
struct inspection_templateEx : inspection_template {
    std::optional<templateOption> templateOptions;

    inspection_templateEx() = default;
    // Every property of temp, nulls included, then its options read.
    explicit inspection_templateEx(const inspection_template& temp);

    // Reads templateOptions from options. An unreadable text gives the defaults and is
    // logged, so that one bad template from the server cannot stop a checklist from loading.
    void FixedOptions();

    JSON_MODEL(inspection_templateEx, inspection_template, templateOptions)
};
