#pragma once
#include <optional>
#include <string>

#include "data/JsonModel.h"
#include "data/checklist_item_subcodesEx.h"

// A template item of a unit as the sub-code type lookup reads it (itemid, itemtype, subcodemm).
struct checklist_item_subcodesEx2 : checklist_item_subcodesEx {
    std::optional<std::string> subcodemm;

    JSON_MODEL(checklist_item_subcodesEx2, checklist_item_subcodesEx, subcodemm)
};
