#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "data/JsonModel.h"

// The report editor's pending state of one checklist row widget, kept by the widget's name
// across a rebuild of the checklist grid; in memory only, never a table row.
struct tempObj : JsonModel {
    std::optional<std::string> btnId;
    std::optional<std::string> dsubcodemm;
    std::optional<std::string> rsubcodemm;
    std::optional<std::string> ncnew;
    bool checkC = false;
    bool checkD = false;
    bool checkR = false;
    std::optional<int32_t> itemtype;

    JSON_MODEL(tempObj, JsonModel, btnId, dsubcodemm, rsubcodemm, ncnew, checkC, checkD, checkR, itemtype)
};
