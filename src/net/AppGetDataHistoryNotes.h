#pragma once
#include <cstdint>
#include <optional>

#include "net/AppGetData2.h"

// The notes-history request of one vehicle (getsynchrodatanotes): tablename
// "v_notes_history3", pickdate the page number as text; the reply's tabledata holds the
// note rows.
struct AppGetDataHistoryNotes : AppGetData2 {
    std::optional<int32_t> vehicleid;

    JSON_MODEL(AppGetDataHistoryNotes, AppGetData2, vehicleid)
};
