#pragma once
#include <optional>
#include <string>

#include "data/JsonModel.h"
#include "data/inspection_notes.h"

// A note as the notes lists show it, with its item's defect type and names; also a new note
// the report editor holds until the save.
struct inspection_notesEx : inspection_notes {
    std::optional<int32_t> itemtype;
    std::optional<std::string> desname;
    std::optional<std::string> name;

    JSON_MODEL(inspection_notesEx, inspection_notes, itemtype, desname, name)
};
