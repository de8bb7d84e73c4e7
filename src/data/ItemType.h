#pragma once
#include <optional>
#include <string>

// Type of a defect sub-code, of a checklist item's default and of a template's or a
// maintenance request's item. Where a fold of several types yields none, -1 is used.
struct ItemType {
    static constexpr int MINOR = 0;
    static constexpr int MAJOR = 1;
    static constexpr int MAINTENANCE = 2;

    // "Major" or "Maintenance" for those types; "Minor" for everything else, absent and
    // out-of-range types included.
    static std::string returnString(std::optional<int> type);
    // The code read as an integer (blanks around it and a sign allowed); "Minor" when it is
    // absent or not an integer.
    static std::string returnString(const std::optional<std::string>& code);
};
