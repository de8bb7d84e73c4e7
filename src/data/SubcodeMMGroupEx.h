#pragma once
#include <optional>
#include <string>

#include "data/ItemUseType.h"
#include "data/ReqObjStatus.h"
#include "data/SubcodeMMGroup.h"

// The sub-codes of one item on one unit as the report editor keeps them, with whether a
// repair text repairs every entry it lists.
class SubcodeMMGroupEx : public SubcodeMMGroup {
public:
    bool isdisable = false;
    bool isNewChange = false;
    // 1 when a repair text lists at least one entry and all are repaired, else 0.
    int repair_status = 0;

    SubcodeMMGroupEx() = default;
    SubcodeMMGroupEx(const std::optional<std::string>& text, int useType) : SubcodeMMGroup(text, useType) {
        if (useType != ItemUseType::REPAIR || getSize() == 0) return;
        bool allRepaired = true;
        for (const Entry& e : *subcodeArray) allRepaired = allRepaired && ReqObjStatus::isRepaire(e->status);
        repair_status = allRepaired ? 1 : 0;
    }
};
