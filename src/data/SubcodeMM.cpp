/*
 * Carries the behaviour of a single sub-code mark and the compact date helpers that groups of
 * marks use. Dates are compared as integers, which follows time order because the format has a
 * fixed width and puts the largest unit first.
 */
#include "data/SubcodeMM.h"

#include <exception>
#include <utility>

#include "data/ValueText.h"

SubcodeMM::SubcodeMM(int32_t id, std::string code, std::string name, int32_t mmType, bool isChk, bool isDisabled,
                     int32_t useType, std::string repairer, std::string actionDate)
    : id(id),
      code(std::move(code)),
      name(std::move(name)),
      mmType(mmType),
      isChk(isChk),
      isDisabled(isDisabled),
      useType(useType),
      repairer(std::move(repairer)),
      actionDate(std::move(actionDate)),
      status(isChk ? 1 : 0) {}

void SubcodeMM::copyFrom(const SubcodeMM& other) {
    // Assigning an entry to itself would change nothing, so the copy is skipped.
    if (&other == this) return;
    id = other.id;
    code = other.code;
    name = other.name;
    mmType = other.mmType;
    isChk = other.isChk;
    isDisabled = other.isDisabled;
    useType = other.useType;
    repairer = other.repairer;
    actionDate = other.actionDate;
    status = other.status;
}

void SubcodeMM::setChecked(bool checked) {
    isChk = checked;
    // For a use type other than REPAIR, status keeps its old value and only the check mark moves.
    if (useType == ItemUseType::REPAIR) status = checked ? 1 : 0;
}

int64_t SubcodeMM::getActionDateInLong() const { return getMMDateInLong(actionDate); }

std::string SubcodeMM::convertQORDtToMMDt(const std::optional<std::string>& text) {
    std::string digits;
    if (!text) return digits;
    for (char c : *text) {
        if (c < '0' || c > '9') continue;
        digits += c;
        // The cut drops fractions of a second: "2021-03-04 05:06:07.123" gives "20210304050607".
        if (digits.size() == 14) break;
    }
    return digits;
}

int64_t SubcodeMM::getMMDateInLong(const std::optional<std::string>& text) {
    if (!text || text->empty()) return 0;
    try {
        return ValueText::parseInt64(*text);
    } catch (const std::exception&) {
        return 0;
    }
}

int SubcodeMM::compareMMDT(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    // A missing or unreadable date counts as 0, so it sorts before every real date and equals
    // another unreadable one.
    const int64_t x = getMMDateInLong(a);
    const int64_t y = getMMDateInLong(b);
    return x > y ? 1 : (x < y ? -1 : 0);
}
