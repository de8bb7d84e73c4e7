#pragma once
#include <optional>
#include <utility>
#include <vector>

#include "data/checklist_item.h"
#include "data/item_help.h"

// A checklist item paired with its help texts.
struct checklistitemex {
    checklist_item m_checklistitem;
    std::optional<std::vector<item_help>> m_notes;

    explicit checklistitemex(checklist_item item) : m_checklistitem(std::move(item)) {}
};
