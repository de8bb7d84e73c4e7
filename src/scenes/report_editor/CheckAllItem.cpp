#include "scenes/report_editor/InspectionItem.h"
#include "scenes/report_editor/SceneEditInspectionReport.h"

// Check all and the defect summary: both see only the rows active in the scene, so the hidden
// copies of a trailer template's items in the power unit's table do not count.

std::vector<InspectionItem*> SceneEditInspectionReport::activeItems() const {
    std::vector<InspectionItem*> rows;
    for (const auto* list : {&_tractorItems, &_tralierItems, &_tralier1Items, &_tralier2Items})
        for (InspectionItem* row : *list)
            if (row && row->node().activeInHierarchy()) rows.push_back(row);
    return rows;
}

void SceneEditInspectionReport::CheckAllItem() {
    for (InspectionItem* row : activeItems()) {
        platform::ui::Toggle* c = row->CToggleSelect;
        // Through the change notification, so the row writes isChecked into its state.
        if (c && c->interactable()) c->setIsOn(true);
    }
}

void SceneEditInspectionReport::checkDefectAll() {
    int minor = 0, major = 0;
    for (const InspectionItem* row : activeItems()) {
        if (!row->_data || !row->_data->CheckD) continue;
        if (row->DefectType() == 1)
            ++major;
        else
            ++minor;
    }
    if (MinorToggle) MinorToggle->setIsOnWithoutNotify(minor > 0);
    if (MajorToggle) MajorToggle->setIsOnWithoutNotify(major > 0);
    if (DefectToggle) DefectToggle->setIsOnWithoutNotify(minor + major == 0);
}
