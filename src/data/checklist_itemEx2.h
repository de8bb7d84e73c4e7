#pragma once
#include <optional>

#include "data/JsonModel.h"
#include "data/checklist_item.h"

// A checklist item with the defect type of its row in one template (null when there is none).
struct checklist_itemEx2 : checklist_item {
    std::optional<int32_t> toitemtype;

    JSON_MODEL(checklist_itemEx2, checklist_item, toitemtype)
};
