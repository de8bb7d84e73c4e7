/*
 * Binds a row for unit 0 alone: the base marks it without trailer columns, then the four callbacks
 * go into this class's own fields, which the changeCallback and notesCallback overrides read.
 */
#include "scenes/report_view/EditTractorItem.h"

void EditTractorItem::BindData(const inspectionObjectItemData& data, Change cCallback, Change dCallback,
                               Change rCallback, Notes notesCallback) {
    bindMarks(data, false);
    cToggleChangeCallback = std::move(cCallback);
    dToggleChangeCallback = std::move(dCallback);
    rToggleChangeCallback = std::move(rCallback);
    noteCallback = std::move(notesCallback);
}

EditItemBase::Change EditTractorItem::changeCallback(int unit, int mark) const {
    // Units 1 and 2 have no callbacks here and get an empty one.
    if (unit != 0) return nullptr;
    return mark == 0 ? cToggleChangeCallback : mark == 1 ? dToggleChangeCallback : rToggleChangeCallback;
}

void EditTractorItem::RegisterComponents() { registerType<EditTractorItem>("EditTractorItem"); }
