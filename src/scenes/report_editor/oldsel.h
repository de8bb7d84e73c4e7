#pragma once
#include <map>
#include <optional>
#include <string>

#include "data/JsonModel.h"

// A snapshot of the report editor's selection: the two trailer keys, the defect summary and
// the C, D and R toggles of the row widgets by key ("seltrailerTruck_C_1_57" ...). In memory
// only, never a table row.
struct oldsel : JsonModel {
    std::optional<int32_t> my_lic1;
    std::optional<int32_t> my_lic2;
    bool NoDefects = false;
    bool MinorDefects = false;
    bool MajorDefects = false;
    std::map<std::string, bool> lst;

    JSON_MODEL(oldsel, JsonModel, my_lic1, my_lic2, NoDefects, MinorDefects, MajorDefects, lst)
};
