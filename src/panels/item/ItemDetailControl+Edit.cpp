// The item defect panel's edits: moving selected sub-codes between the selection lists and the
// defect list, recording repairs and undoing them, with the locks that keep entries on record.
#include <vector>

#include "data/ItemType.h"
#include "data/ReqObjStatus.h"
#include "host/VeskViewApi.h"
#include "panels/item/ItemDetailControl.h"
#include "panels/item/SubCodeDataItem.h"
#include "platform/MainThread.h"

using platform::Node;

// A row belongs to the list its node is parented to, so moving a row between lists is a change of
// parent. The result follows the order of _selectsubCodesItemList, not the order on screen, and is
// empty for a null list.
std::vector<SubCodeDataItem*> ItemDetailControl::selectedIn(const Node* list) const {
    std::vector<SubCodeDataItem*> rows;
    for (SubCodeDataItem* row : _selectsubCodesItemList)
        if (row && list && row->node().parent() == list && row->node().activeInHierarchy() && row->selected())
            rows.push_back(row);
    return rows;
}

// Selecting a row in the minor or major list moves it to the defect list at once, while a row in
// neither list just stays selected. Deselecting moves nothing, so clearing the mark after a move
// cannot start another one.
void ItemDetailControl::onRowSelected(bool isOn, SubCodeDataItem* row) {
    if (!isOn) return;
    if (inMinorList(row))
        AddSelectMinorToDefectList(false);
    else if (inMajorList(row))
        AddSelectMajorToDefectList(false);
}

void ItemDetailControl::AddSelectMinorToDefectList(bool isFromAddNotes) {
    addSelectedToDefectList(MinorSelListTable, isFromAddNotes);
}

void ItemDetailControl::AddSelectMajorToDefectList(bool isFromAddNotes) {
    addSelectedToDefectList(MajorSelListTable, isFromAddNotes);
}

void ItemDetailControl::addSelectedToDefectList(Node* list, bool isFromAddNotes) {
    VI_ASSERT_MAIN_THREAD();
    // The rows are collected before any is touched, because the new parent and the cleared
    // selection both change what selectedIn would return.
    const std::vector<SubCodeDataItem*> rows = selectedIn(list);
    for (SubCodeDataItem* row : rows) {
        row->_tempObj.setChecked(true);
        row->node().setParent(DefectListTable);
        row->node().setAsLastSibling();
        row->setSelected(false);
    }
    Relayout(MainScrollRect);
    // AddNote runs once for the whole move, and not when nothing moved or when isFromAddNotes is
    // set.
    if (!rows.empty() && !isFromAddNotes) AddNote("");
}

void ItemDetailControl::RemoveSelectFromDefectList() {
    VI_ASSERT_MAIN_THREAD();
    const std::vector<SubCodeDataItem*> rows = selectedIn(DefectListTable);
    if (rows.empty()) return;
    // The whole removal is refused for one locked or repaired row, naming the first one.
    for (SubCodeDataItem* row : rows)
        if (row->_tempObj.isDisabled) {
            alert(withValue(kCannotRemoveToast, row->_data.name.value_or("")), true, 80);
            return;
        }
    // A second pass, so a disabled row is reported ahead of a repaired one: with row 1 repaired
    // and row 2 disabled, the message names row 2. No row has been changed by this point.
    for (SubCodeDataItem* row : rows)
        if (ReqObjStatus::isRepaire(row->_tempObj.status)) {
            alert(withValue(kCannotRemoveToast, row->_data.name.value_or("")), true, 80);
            return;
        }
    for (SubCodeDataItem* row : rows) {
        row->_tempObj.setChecked(false);
        // The row returns to the list of its present type, not the one it came from, and every
        // type other than MAJOR goes to the minor list.
        row->node().setParent(row->_tempObj.mmType == ItemType::MAJOR ? MajorSelListTable : MinorSelListTable);
        row->node().setAsLastSibling();
        row->setSelected(false);
    }
    Relayout(MainScrollRect);
}

void ItemDetailControl::RepaireSelectInDefectList() {
    VI_ASSERT_MAIN_THREAD();
    const std::vector<SubCodeDataItem*> rows = selectedIn(DefectListTable);
    if (rows.empty()) return;
    // One row already marked repaired refuses the whole selection, so the question is only asked
    // when its answer can apply to all the rows.
    for (SubCodeDataItem* row : rows)
        if (row->_tempRepaire) {
            alert(withValue(kAlreadyRepairedToast, row->_data.name.value_or("")), true, 80);
            return;
        }
    Node* parent = boxParent();
    if (!parent) {
        editor("the repair question");
        return;
    }
    // The rows are fixed when the question opens, so later selection changes do not alter what the
    // answer applies to. Weak references let rows destroyed in the meantime be skipped.
    std::vector<platform::Weak<SubCodeDataItem>> kept(rows.begin(), rows.end());
    const platform::Weak<ItemDetailControl> self(this);
    const auto repairAs = [self, kept](int status) {
        ItemDetailControl* panel = self.get();
        if (!panel) return;
        for (const auto& weak : kept)
            if (SubCodeDataItem* row = weak.get()) {
                row->ChangeRepaire(true, status);
                row->setSelected(false);
            }
        panel->Relayout(panel->MainScrollRect);
    };
    // Both answers record a repair through the same function and differ only in the closing status
    // they pass.
    VeskViewApi::MessageBox(
        kRepairQuestion, [repairAs] { repairAs(ReqObjStatus::CLOSED_REPAIRED); }, parent,
        [repairAs] { repairAs(ReqObjStatus::CLOSED_NOIISUE); }, kRepairedButton, kNoIssueButton, "", true, 4, nullptr,
        "Cancel");
}

// Undoing acts on the tapped row alone, whatever else is selected, unlike the repair, which takes
// the whole selection.
void ItemDetailControl::onRowRepairTapped(SubCodeDataItem* row) {
    VI_ASSERT_MAIN_THREAD();
    Node* parent = boxParent();
    if (!row || !parent) {
        editor("the undo question");
        return;
    }
    const platform::Weak<SubCodeDataItem> weak(row);
    // Only the confirming answer has a callback, so declining leaves the repair as it was.
    VeskViewApi::MessageBox(
        kUndoRepairQuestion,
        [weak] {
            if (SubCodeDataItem* r = weak.get()) {
                r->ChangeRepaire(false, ReqObjStatus::CLOSED_REPAIRED);
                r->setSelected(false);
            }
        },
        parent, nullptr, "OK", "Cancel", "Notice", true, 0);
}
