/*
 * Fills a row of three units through the base's mark binding, then stores the ten callbacks in
 * this class's own fields. changeCallback picks among them by unit and mark, so what it returns
 * follows the latest BindData.
 */
#include "scenes/report_view/EditTrailerItem.h"

void EditTrailerItem::BindData(const inspectionObjectItemData& data, Change cCallback, Change dCallback,
                               Change rCallback, Notes notesCallback, Change cCallback1, Change dCallback1,
                               Change rCallback1, Change cCallback2, Change dCallback2, Change rCallback2) {
    bindMarks(data, true);
    cToggleChangeCallback = std::move(cCallback);
    dToggleChangeCallback = std::move(dCallback);
    rToggleChangeCallback = std::move(rCallback);
    // The notes callback sits between unit 0's three and unit 1's in the parameter list, so
    // callers passing by position must count it.
    noteCallback = std::move(notesCallback);
    cToggleChangeCallback1 = std::move(cCallback1);
    dToggleChangeCallback1 = std::move(dCallback1);
    rToggleChangeCallback1 = std::move(rCallback1);
    cToggleChangeCallback2 = std::move(cCallback2);
    dToggleChangeCallback2 = std::move(dCallback2);
    rToggleChangeCallback2 = std::move(rCallback2);
}

int EditTrailerItem::getLicCount() const { return EditItemBase::getLicCount(); }

EditItemBase::Change EditTrailerItem::changeCallback(int unit, int mark) const {
    // Rows are units and columns the marks C, D, R: unit 1 with mark 2 gives
    // rToggleChangeCallback1. Both indexes must be 0 to 2.
    const Change* callbacks[3][3] = {{&cToggleChangeCallback, &dToggleChangeCallback, &rToggleChangeCallback},
                                     {&cToggleChangeCallback1, &dToggleChangeCallback1, &rToggleChangeCallback1},
                                     {&cToggleChangeCallback2, &dToggleChangeCallback2, &rToggleChangeCallback2}};
    return *callbacks[unit][mark];
}

void EditTrailerItem::RegisterComponents() { registerType<EditTrailerItem>("EditTrailerItem"); }
