// The changes not yet saved: the rows' snapshots across a rebuild of the grid, the added
// items, and the look-ups the item panels use to reach a row.
#include "scenes/report_editor/InspectionItem.h"
#include "scenes/report_editor/SceneEditInspectionReport.h"

void SceneEditInspectionReport::saveChangeForReport(const std::string&, const std::string&, const std::any&) {}
void SceneEditInspectionReport::saveChangeForReportItem(InspectionItem*) {}
void SceneEditInspectionReport::saveChangeForReport() {}
void SceneEditInspectionReport::restoreChangeForReport() {}
void SceneEditInspectionReport::deleteTempChanges(int) {}

InspectionItem* SceneEditInspectionReport::getInspectionItem(std::optional<int> truckTrailerInd,
                                                             std::optional<int> itemid) const {
    const std::string name =
        "InspectionItem_" + getIdExtension(truckTrailerInd) + "_" + (itemid ? std::to_string(*itemid) : "");
    const std::vector<InspectionItem*>* list = &_tractorItems;
    switch (truckTrailerInd.value_or(0)) {
        case 1: list = &_tralier1Items; break;
        case 2: list = &_tralier2Items; break;
        case 3: list = &_tralierItems; break;
        default: break;
    }
    for (InspectionItem* row : *list)
        if (row && row->node().name() == name) return row;
    return nullptr;
}

void SceneEditInspectionReport::onAddItem() {}
