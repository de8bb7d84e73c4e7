#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "data/ItemType.h"
#include "data/ItemUseType.h"
#include "data/JsonModel.h"

// One sub-code mark of a checklist item on one unit: a defect the driver marked or the repair
// of one, as a defect or repair text stores it. Lives in memory only; never a table row.
struct SubcodeMM : JsonModel {
    int32_t id = -1;
    std::string code;
    std::string name;
    int32_t mmType = ItemType::MINOR;
    bool isChk = false;
    bool isDisabled = false;
    int32_t useType = ItemUseType::DEFECT;
    std::string repairer;
    std::string actionDate;
    int32_t status = 0;

    SubcodeMM() = default;
    // status follows isChk (1 or 0), so a repair made this way counts as repaired.
    SubcodeMM(int32_t id, std::string code, std::string name, int32_t mmType, bool isChk, bool isDisabled,
              int32_t useType, std::string repairer, std::string actionDate);

    // Copies the ten properties only; a derived entry keeps its own members.
    void copyFrom(const SubcodeMM& other);
    // A repair entry keeps status and check mark in step: checked is status 1, unchecked 0.
    void setChecked(bool checked);
    int64_t getActionDateInLong() const;

    // ---- Compact dates "yyyyMMddHHmmss" ---------------------------------------------------

    // The digits 0-9 of the text, cut to the first 14; "" for no text.
    static std::string convertQORDtToMMDt(const std::optional<std::string>& text);
    // The text as an integer; 0 for no text, the empty text and anything that is not one
    // (stored texts may hold "undefined").
    static int64_t getMMDateInLong(const std::optional<std::string>& text);
    // 1, -1 or 0 as a's date is later than, earlier than or equal to b's.
    static int compareMMDT(const std::optional<std::string>& a, const std::optional<std::string>& b);

    JSON_MODEL(SubcodeMM, JsonModel, id, code, name, mmType, isChk, isDisabled, useType, repairer, actionDate, status)
};
