#pragma once
#include <optional>
#include <string>

#include "data/JsonModel.h"
#include "data/triphelp.h"

// A help row with a text of its sub-codes.
struct triphelpEx : triphelp {
    std::optional<std::string> SubcodeStr;

    JSON_MODEL(triphelpEx, triphelp, SubcodeStr)
};
