#pragma once
#include <cstdint>
#include <optional>

#include "data/SubcodeMM.h"

// A sub-code entry that also names its checklist item, for editors that list the sub-codes of
// several items at once.
struct SubcodeMMEx : SubcodeMM {
    std::optional<int32_t> itemid;

    JSON_MODEL(SubcodeMMEx, SubcodeMM, itemid)
};
