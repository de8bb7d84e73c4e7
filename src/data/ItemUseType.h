#pragma once

// What a sub-code entry records.
struct ItemUseType {
    static constexpr int DEFECT = 0;  // marked by the driver; written in defect texts
    static constexpr int REPAIR = 1;  // a repair of a defect; written in repair texts
};
