// The changes not yet saved: the rows' snapshots across a rebuild of the grid, the added
// items, the look-ups the item panels use to reach a row, and the notes check of the saves.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <exception>

#include "data/FileTool.h"
#include "data/ItemUseType.h"
#include "data/StringUtil.h"
#include "host/UiTool.h"
#include "net/QorApi.h"
#include "operations/QorSqliteTool+Queries.h"
#include "scenes/report_view/ReportViewMarks.h"
#include "scenes/report_editor/InspectionItem.h"
#include "scenes/report_editor/SceneEditInspectionReport.h"
#include "widgets/VeskDropDown.h"

namespace {

// The value a caller hands over, in the form a property takes it; none for a kind no record
// property has.
std::optional<PropertyValue> propertyValueOf(const std::any& value) {
    // An empty any and an empty optional both become the empty PropertyValue, which still gets
    // written and so clears a property. Only the std::nullopt at the end makes saveChangeForReport
    // refuse the value. std::any_cast matches the exact stored type without converting, so a long
    // or a double finds no branch here and is refused; a new kind of value needs a branch of its
    // own.
    if (!value.has_value()) return PropertyValue{};
    if (const auto* b = std::any_cast<bool>(&value)) return PropertyValue{*b};
    if (const auto* s = std::any_cast<std::string>(&value)) return PropertyValue{*s};
    // A string literal put into a std::any decays to const char*, so it lands here and not in the
    // std::string branch. A null pointer becomes an empty text, because building a std::string
    // from null is undefined.
    if (const auto* c = std::any_cast<const char*>(&value)) return PropertyValue{std::string(*c ? *c : "")};
    if (const auto* i = std::any_cast<int>(&value)) return PropertyValue{static_cast<int32_t>(*i)};
    if (const auto* oi = std::any_cast<std::optional<int>>(&value))
        return *oi ? PropertyValue{static_cast<int32_t>(**oi)} : PropertyValue{};
    if (const auto* os = std::any_cast<std::optional<std::string>>(&value))
        return *os ? PropertyValue{**os} : PropertyValue{};
    if (const auto* ob = std::any_cast<std::optional<bool>>(&value)) return *ob ? PropertyValue{**ob} : PropertyValue{};
    return std::nullopt;
}

// A stored snapshot text that does not parse gives an empty group, logged, so that one bad
// record cannot stop the others from coming back.
SubcodeMMGroupEx restoredGroup(const std::optional<std::string>& text, int useType, const std::string& key) {
    try {
        return SubcodeMMGroupEx(text, useType);
    } catch (const std::exception& e) {
        FileTool::FileLog("pending sub-code text of " + key + " unreadable: " + e.what(), VarnuEnum::LogLevel::Error);
        return SubcodeMMGroupEx();
    }
}

// A whole decimal number as the whole text; none for anything else (also out of range).
std::optional<int64_t> wholeNumber(std::string_view text) {
    int64_t value = 0;
    // from_chars accepts a leading minus but no blank and no plus sign, and it stops quietly at
    // the first character that does not fit. The comparison of end with the end of the text is
    // therefore what rejects a partly numeric text: "-1" gives -1, while "12a" stops at the "a"
    // and gives none.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

// ---- Snapshots

void SceneEditInspectionReport::saveChangeForReport(const std::string& myid, const std::string& myname,
                                                    const std::any& myvalue) {
    // The value is converted before any record is touched, so a refused kind leaves the snapshots
    // as they were.
    const std::optional<PropertyValue> value = propertyValueOf(myvalue);
    if (!value) {
        FileTool::FileLog("pending change " + myname + " of " + myid + " has a value of no known kind",
                          VarnuEnum::LogLevel::Warn);
        return;
    }
    // Sets one property by its name and reports whether that worked. An unknown name and a value
    // the property does not take both give false, which the end of the method uses to decide
    // whether a new record is worth keeping.
    const auto put = [&](tempObj& record) {
        const PropertyInfo* property = record.GetPropertyInfo(myname);
        if (!property) return false;
        try {
            model_detail::setValue(*property, record, *value);
        } catch (const std::invalid_argument& e) {
            FileTool::FileLog("pending change " + myname + " of " + myid + ": " + e.what(), VarnuEnum::LogLevel::Warn);
            return false;
        }
        return true;
    };
    // There is one record per row key: the first one with this btnId takes the value, and a later
    // snapshot of the same row writes over the earlier one. The return comes even when the value
    // could not be set, so a failed write never starts a second record for the key.
    for (tempObj& record : _tempObjs)
        if (record.btnId == myid && record.GetPropertyInfo(myname)) {
            put(record);
            return;
        }
    // First value for this key. The record joins the list only when the value went in, so a wrong
    // property name leaves no blank record that a restore would later write over a row.
    tempObj record;
    record.btnId = myid;
    if (put(record)) _tempObjs.push_back(std::move(record));
}

// Stores seven values of a row, the sub-code groups in the text form that restoredGroup parses
// again. For a new row the first call creates the record and the other six find and fill it.
void SceneEditInspectionReport::saveChangeForReportItem(InspectionItem* item) {
    if (!item || !item->_data) return;
    // The node name is the only link between a snapshot and its row, as the widget itself may be
    // replaced by a rebuild. A rebuilt row has to get the same name again or its snapshot is not
    // found.
    const std::string key = item->node().name();
    const InspectionItemData& data = *item->_data;
    saveChangeForReport(key, "checkC", data.isChecked);
    saveChangeForReport(key, "checkD", data.CheckD);
    saveChangeForReport(key, "checkR", data.CheckR);
    saveChangeForReport(key, "rsubcodemm", data.repairmm.getRsubcodemm());
    saveChangeForReport(key, "ncnew", data.nsc);
    saveChangeForReport(key, "dsubcodemm", data.defectmm.getDsubcodemm());
    saveChangeForReport(key, "itemtype", data.obj ? data.obj->itemtype : std::nullopt);
}

void SceneEditInspectionReport::saveChangeForReport() {
    for (const auto* rows :
         {&_tractorTruckList, &_tempInsepectionItems, &_trailer1InspectionItemList, &_trailer2InspectionItemList})
        for (const inspectionobjectEx2& row : *rows) {
            // An item with trailer 1 can have a widget on units 3, 1 and 2, any other item has one
            // on unit 0. A unit without that widget gives a null pointer, which
            // saveChangeForReportItem skips, so the number of attached trailers need not be known
            // here.
            if (row.trailer == 1) {
                for (int unit : {3, 1, 2}) saveChangeForReportItem(getInspectionItem(unit, row.itemid));
            } else {
                saveChangeForReportItem(getInspectionItem(0, row.itemid));
            }
        }
}

// Runs after the grid has been rebuilt and writes the snapshots into the new rows. The records
// stay in _tempObjs afterwards, so the next rebuild can restore from them again.
void SceneEditInspectionReport::restoreChangeForReport() {
    const std::vector<InspectionItem*> candidates = activeItems();
    for (const tempObj& record : _tempObjs) {
        const std::string key = record.btnId.value_or("");
        const auto found = std::find_if(candidates.begin(), candidates.end(),
                                        [&key](const InspectionItem* row) { return row->node().name() == key; });
        // A snapshot whose row is not in the grid at the moment is passed over but not removed, so
        // it applies again once a row of that name is back.
        if (found == candidates.end() || !(*found)->_data) continue;
        InspectionItem* row = *found;
        InspectionItemData& data = *row->_data;
        data.nsc = record.ncnew;
        data.defectmm = restoredGroup(record.dsubcodemm, ItemUseType::DEFECT, key);
        data.repairmm = restoredGroup(record.rsubcodemm, ItemUseType::REPAIR, key);
        // The marks stored before the row's last edit stay locked, as the build locks them.
        const std::string lockDate = data.obj && data.obj->edit_dt ? data.obj->edit_dt->format("yyyyMMddHHmmss") : "";
        // The two groups have just been replaced by newly parsed ones, so the lock has to be set
        // after the assignments; set earlier, it would go with the old objects. A row without an
        // edit date passes an empty text.
        data.defectmm.setDisableBeforeDate(lockDate);
        data.repairmm.setDisableBeforeDate(lockDate);
        if (data.obj) data.obj->itemtype = record.itemtype;
        data.isChecked = record.checkC;
        data.CheckD = record.checkD;
        data.CheckR = record.checkR;
        // Comes last, when all fields of the row are restored, so that the widget is not refreshed
        // from a mix of old and restored values.
        row->RefreshUI();
    }
}

void SceneEditInspectionReport::deleteTempChanges(int trailerInd) {
    // The part is matched inside the row key. Its closing underscore matters: without it, the part
    // for trailer 1 would also match a key containing "_2_12". Any index other than 1 or 2 leaves
    // the snapshots alone.
    const char* part = trailerInd == 1 ? "_2_1_" : trailerInd == 2 ? "_2_2_" : nullptr;
    if (!part) return;
    std::erase_if(_tempObjs, [part](const tempObj& record) {
        return record.btnId && record.btnId->find(part) != std::string::npos;
    });
}

// ---- Look-ups

InspectionItem* SceneEditInspectionReport::getInspectionItem(std::optional<int> truckTrailerInd,
                                                             std::optional<int> itemid) const {
    // The name must be built exactly as the rows are named, since the look-up compares nothing
    // else. For item 12 it ends in "_12"; without an item id it ends in the underscore.
    const std::string name =
        "InspectionItem_" + getIdExtension(truckTrailerInd) + "_" + (itemid ? std::to_string(*itemid) : "");
    const std::vector<InspectionItem*>* list = &_tractorItems;
    // An absent unit, 0 and any number outside 1 to 3 all search the tractor rows.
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

std::optional<request_objectEx> SceneEditInspectionReport::getinspobjectinfo(
    const std::vector<request_objectEx>& arropeniteminspobjs, std::optional<int> itemid) {
    // Two empty optionals compare equal, so a call without an item id returns the first request
    // that has none either. The result is a copy, independent of the list.
    for (const request_objectEx& request : arropeniteminspobjs)
        if (request.itemid == itemid) return request;
    return std::nullopt;
}

int SceneEditInspectionReport::hasitemsubcodes(const std::optional<std::string>& mysubcodemm) {
    // The same count as the report view's: empty entries and ids that are no number count not.
    return ReportViewMarks::hasitemsubcodes(mysubcodemm);
}

// ---- Added items

void SceneEditInspectionReport::onAddItem() {
    // The snapshot must be taken before refreshItemList rebuilds the grid, because unsaved marks
    // live in the row widgets' data. It is also taken when the template check below ends the
    // method; the next snapshot then writes over the same records.
    saveChangeForReport();
    std::string existitems;
    // Absent ids are left out: 4, none and 9 give "4,9". The emptiness check before pop_back is
    // needed because pop_back on an empty string is undefined.
    for (const std::optional<int>& id : _curtemplateitemids)
        if (id) existitems += std::to_string(*id) + ",";
    if (!existitems.empty()) existitems.pop_back();
    const std::optional<int> templateid = getCurrentDropIntKey(TemplateDrop);
    if (!templateid) {
        alert(kSelectTemplateFirstText);
        return;
    }
    if (!SelectMaintenanceItemDialog) return;
    EditorPanels::ShowParams params{{"templateid", templateid},
                                    {"inspectionid", m_id},
                                    {"vehicleid", m_vehicleid},
                                    {"existitems", existitems},
                                    {"isreadonly", m_isreadonly}};
    // The dialog's callback, the delayed call and the end of the refresh all run later, when the
    // editor may be gone. Each of these stages therefore takes the scene from the weak handle
    // again instead of keeping a raw pointer from the stage before.
    const platform::Weak<SceneEditInspectionReport> self(this);
    SelectMaintenanceItemDialog->Show(params, [self] {
        SceneEditInspectionReport* scene = self.get();
        if (!scene) return;
        scene->ShowLoading();
        UiTool::RunMethodDelay(scene, [self] {
            SceneEditInspectionReport* later = self.get();
            if (!later) return;
            later->refreshItemList([self] {
                SceneEditInspectionReport* built = self.get();
                if (!built) return;
                // The order counts: the restored marks are in the rows before checkDefectAll runs,
                // and the loading display stays up until both are done.
                built->restoreChangeForReport();
                built->checkDefectAll();
                built->HideLoading();
            }, false);
        }, 0.1);
    });
}

// ---- The notes check

std::vector<std::string> SceneEditInspectionReport::getSelDefectTypeItemids() {
    // Collects a key "itemid;vehicleid" for every switched-on defect toggle whose item has no
    // stored note, for example "12;7" for item 12 of vehicle 7. Pending notes are not looked at
    // here; hasNoDeftypenotes does that with the keys.
    std::vector<std::string> keys;
    const std::vector<InspectionItem*> rows = activeItems();
    // A report id that is not a number has never been stored: it counts as new.
    const std::optional<int64_t> reportNumber = wholeNumber(m_id);
    // "305" counts as stored, while "-1" and "abc" count as new and skip the look-up in the
    // report's own notes.
    const bool stored = reportNumber && *reportNumber >= 0;
    QorApi* callApi = api();
    for (const platform::ui::Toggle* toggle : _dDefectToggles) {
        if (!toggle || !toggle->isOn()) continue;
        // Toggle and row are paired by pointer. A toggle whose row is not among the active ones is
        // ignored, so a hidden row demands no note.
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [toggle](const InspectionItem* r) { return r->DToggleSelect == toggle; });
        if (row == rows.end() || !(*row)->_data) continue;
        const InspectionItemData& data = *(*row)->_data;
        const std::string key = (data.itemid ? std::to_string(*data.itemid) : "") + ";" +
                                (data.vehicleid ? std::to_string(*data.vehicleid) : "");
        if (stored && callApi && callApi->hasInspectionNotes(m_id, data.vehicleid, data.itemid)) continue;
        if (QorSqliteTool::getRequestandReportNotesById(data.vehicleid, data.itemid, "").empty()) keys.push_back(key);
    }
    return keys;
}

// True means that a note is missing and the caller must stop. One uncovered key is enough: with
// the keys "12;7" and "15;7" and a pending note for item 12 of vehicle 7 alone, the result is
// true.
bool SceneEditInspectionReport::hasNoDeftypenotes() {
    const std::vector<std::string> keys = getSelDefectTypeItemids();
    if (keys.empty()) return false;
    if (_tempInsepectionNotes.empty()) return true;
    for (const std::string& key : keys)
        if (!getitemnotes(_tempInsepectionNotes, key)) return true;
    return false;
}

bool SceneEditInspectionReport::getitemnotes(const std::vector<inspection_notesEx>& lstobjs,
                                             const std::string& tmp_itemid) {
    for (const inspection_notesEx& note : lstobjs) {
        const std::vector<std::string> parts = StringUtil::Split(tmp_itemid, ';');
        if (parts.size() != 2) return true;
        // Both halves are compared as numbers, and item and vehicle must both agree. A note
        // without an item id or a vehicle id matches no key.
        const std::optional<int64_t> itemid = wholeNumber(parts[0]);
        const std::optional<int64_t> vehicleid = wholeNumber(parts[1]);
        if (note.itemid && note.vehicleid && itemid && vehicleid && *note.itemid == *itemid &&
            *note.vehicleid == *vehicleid)
            return true;
    }
    return false;
}
