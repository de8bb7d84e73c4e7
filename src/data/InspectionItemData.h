#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/JsonModel.h"
#include "data/SubcodeMMGroupEx.h"
#include "data/VehicleType.h"
#include "data/inspection_notes.h"
#include "data/inspectionobjectEx2.h"

// The report editor's state of one checklist row (one item for one unit), shared by the row
// widget and the item panel until the save reads it back; never stored or sent.
struct InspectionItemData : JsonModel {
    // Shared, so that the row widget and the item panel change the one item row.
    std::shared_ptr<inspectionobjectEx2> obj;
    std::vector<inspection_notes> notes;
    bool isChecked = false;
    bool isCheckCDisabled = false;
    bool isCheckDDisabled = false;
    std::optional<int32_t> itemid;
    std::optional<int32_t> vehicleid;
    std::optional<std::string> inspobjectid;
    std::optional<std::string> nsc;
    bool CheckD = false;
    bool CheckR = false;
    std::optional<int32_t> color;
    std::optional<int32_t> truckTrailerInd;
    VehicleType vehicleType = VehicleType::TRUCK;
    bool ShouldCheckToday = false;

    // The row's defect and repair entries. They are no properties: the model base writes only
    // rows, lists and scalars, and this record is never written anyway.
    SubcodeMMGroupEx defectmm;
    SubcodeMMGroupEx repairmm;

    JSON_MODEL(InspectionItemData, JsonModel, obj, notes, isChecked, isCheckCDisabled, isCheckDDisabled, itemid,
               vehicleid, inspobjectid, nsc, CheckD, CheckR, color, truckTrailerInd, vehicleType, ShouldCheckToday)
};
