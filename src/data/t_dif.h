#pragma once
#include <optional>

#include "data/DateTime.h"
#include "data/JsonModel.h"

// The newest pick date of a bookkeeping table and its age in hours, which decide whether the
// table lists are fetched again and whether a download is due.
struct t_dif : JsonModel {
    std::optional<DateTime> pickdate;
    double dif = 0;

    JSON_MODEL(t_dif, JsonModel, pickdate, dif)
};
