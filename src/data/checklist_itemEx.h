#pragma once
#include <optional>

#include "data/JsonModel.h"
#include "data/checklist_item.h"
#include "data/itemOption.h"

// A checklist item with its options read from the options text.
struct checklist_itemEx : checklist_item {
    std::optional<itemOption> itemOptions;

    checklist_itemEx() = default;
    // Every property of temp, nulls included, then its options read.
    explicit checklist_itemEx(const checklist_item& temp);

    // Reads itemOptions from options; an unreadable text gives the defaults and is logged.
    void FixedOptions();

    JSON_MODEL(checklist_itemEx, checklist_item, itemOptions)
};
