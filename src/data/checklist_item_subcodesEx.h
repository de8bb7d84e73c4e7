#pragma once
#include <optional>

#include "data/JsonModel.h"
#include "data/checklist_item_subcodes.h"

// A sub-code as the item panel lists it, with the type the unit's template gives it.
struct checklist_item_subcodesEx : checklist_item_subcodes {
    std::optional<int32_t> itemtype;

    JSON_MODEL(checklist_item_subcodesEx, checklist_item_subcodes, itemtype)
};
