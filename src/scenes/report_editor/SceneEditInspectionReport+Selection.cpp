// The editor's selection snapshot and its restore, the en-route split of a report's rows, the
// automatic note, the toggle setters and a few small queries. The live editor does not use
// them; they complete the class.
#include <array>
#include <charconv>
#include <cstdint>

#include "data/DateTime.h"
#include "data/ModelCopy.h"
#include "data/StringUtil.h"
#include "net/QorApi.h"
#include "platform/EngineLog.h"
#include "scenes/report_view/ReportViewMarks.h"
#include "scenes/report_editor/InspectionItem.h"
#include "scenes/report_editor/SceneEditInspectionReport.h"
#include "widgets/VeskDropDown.h"

namespace {

// A compact date or other digits as a number; 0 for anything that is not one.
int64_t numberOf(std::string_view text) {
    int64_t value = 0;
    // A parse that stops early counts as a failure: "12a" leaves end before the last character and
    // gives 0, and so do empty text and a number too large for 64 bits. Callers therefore cannot
    // tell a real 0 from unreadable text.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

// getoldsel writes and restoreoldsel looks up with this same key, so a change of its format must
// stay in this one place. Toggle 'C' and item 12 give "seltrailerTruck_C_", the unit's extension,
// then "_12"; without an item id the key ends in the underscore.
std::string snapshotKey(char toggle, int unit, const std::optional<int>& itemid) {
    return std::string("seltrailerTruck_") + toggle + "_" + SceneEditInspectionReport::getIdExtension(unit) + "_" +
           (itemid ? std::to_string(*itemid) : "");
}

// A repair status alone is not enough: CheckD has to be set as well, and a row without data counts
// as not repaired.
bool repaired(const InspectionItem& row) { return row._data && row._data->CheckD && row._data->repairmm.repair_status > 0; }

// Takes off one comma at most, which is enough because checkEnroute adds one after each code. Text
// ending otherwise, such as "nosubcode", stays as it is.
void cutTrailingComma(std::string& text) {
    if (!text.empty() && text.back() == ',') text.pop_back();
}

}  // namespace

// ---- Selection snapshot

void SceneEditInspectionReport::getoldsel() {
    // Collected in a local and moved into _tempOldSelect at the end, so a new snapshot replaces
    // the earlier one as a whole and no keys of old rows linger.
    oldsel snapshot;
    snapshot.my_lic1 = getCurrentDropIntKey(Tralier1Drop);
    snapshot.my_lic2 = getCurrentDropIntKey(Tralier2Drop);
    snapshot.NoDefects = DefectToggle && DefectToggle->isOn();
    snapshot.MinorDefects = MinorToggle && MinorToggle->isOn();
    snapshot.MajorDefects = MajorToggle && MajorToggle->isOn();
    // A row without a widget gets no key at all, rather than a false one, so restoreoldsel later
    // leaves such a toggle alone. A widget that merely lacks the C or D toggle is recorded as off.
    const auto record = [this, &snapshot](int unit, const std::optional<int>& itemid) {
        const InspectionItem* row = getInspectionItem(unit, itemid);
        if (!row) return;
        snapshot.lst[snapshotKey('C', unit, itemid)] = row->CToggleSelect && row->CToggleSelect->isOn();
        snapshot.lst[snapshotKey('D', unit, itemid)] = row->DToggleSelect && row->DToggleSelect->isOn();
        // Unlike C and D, this state comes from the row's data and not from its toggle;
        // restoreoldsel puts it back on RToggleSelect.
        snapshot.lst[snapshotKey('R', unit, itemid)] = repaired(*row);
    };
    for (const auto* rows : {&_tractorTruckList, &_tempInsepectionItems})
        for (const inspectionobjectEx2& row : *rows) {
            // A trailer row can be shown under units 3, 1 and 2, while other rows are shown under
            // unit 0 alone. setNewItemsEnable uses the same mapping.
            if (row.trailer == 1) {
                for (int unit : {3, 1, 2}) record(unit, row.itemid);
            } else {
                record(0, row.itemid);
            }
        }
    _tempOldSelect = std::move(snapshot);
}

// Puts the recorded states back through the silent setters, so no toggle listener reacts to the
// restore. The snapshot is read and not consumed, so it can be restored again. Without one nothing
// happens.
void SceneEditInspectionReport::restoreoldsel(int excludeInd) {
    if (!_tempOldSelect) return;
    const oldsel& snapshot = *_tempOldSelect;
    if (DefectToggle) DefectToggle->setIsOnWithoutNotify(snapshot.NoDefects);
    if (MinorToggle) MinorToggle->setIsOnWithoutNotify(snapshot.MinorDefects);
    if (MajorToggle) MajorToggle->setIsOnWithoutNotify(snapshot.MajorDefects);
    // Needs both the toggle and a recorded key; if either is missing, the toggle keeps its present
    // state instead of being switched off.
    const auto put = [&snapshot](platform::ui::Toggle* toggle, const std::string& key) {
        const auto found = snapshot.lst.find(key);
        if (toggle && found != snapshot.lst.end()) toggle->setIsOnWithoutNotify(found->second);
    };
    // Tries the four units for each row without looking at row.trailer, since a combination that
    // was not built has no widget and one that was not recorded has no key. An item found in
    // several lists is set to the same value again.
    for (const auto* rows :
         {&_tractorTruckList, &_tempInsepectionItems, &_trailer1InspectionItemList, &_trailer2InspectionItemList})
        for (const inspectionobjectEx2& row : *rows)
            for (int unit : {3, 1, 2, 0}) {
                // Leaves out one trailer unit, for instance 2 to keep the second trailer's toggles
                // as they are. Any value other than 1 or 2 excludes nothing, so units 3 and 0 are
                // restored in any case.
                if ((unit == 1 || unit == 2) && unit == excludeInd) continue;
                InspectionItem* widget = getInspectionItem(unit, row.itemid);
                if (!widget) continue;
                put(widget->CToggleSelect, snapshotKey('C', unit, row.itemid));
                put(widget->DToggleSelect, snapshotKey('D', unit, row.itemid));
                put(widget->RToggleSelect, snapshotKey('R', unit, row.itemid));
            }
}

// ---- En-route split

std::string SceneEditInspectionReport::checkEnroute(const std::optional<std::string>& mysubcodemm,
                                                    const std::optional<DateTime>& create_dt,
                                                    const std::optional<std::string>& nc) {
    // Without an NSC text there are no codes: the marks name themselves by their ids.
    std::vector<std::string> codes;
    // The codes are what follows the first slash, split at commas: "X/a,b" gives "a" and "b". They
    // carry no ids and are matched to the checked marks purely by order.
    const std::string nsc = nc.value_or("");
    if (const std::size_t slash = nsc.find('/'); slash != std::string::npos)
        codes = StringUtil::Split(nsc.substr(slash + 1), ',');
    // Even with no marks the separator is returned, standing for two empty halves: main before it,
    // en route after it.
    if (!mysubcodemm || mysubcodemm->empty()) return "|";
    const int64_t created = create_dt ? numberOf(create_dt->format("yyyyMMddHHmmss")) : 0;
    std::string main, enroute;
    std::size_t nextCode = 0;
    for (const std::string& entry : StringUtil::Split(*mysubcodemm, ';')) {
        const std::vector<std::string> fields = StringUtil::Split(entry, '|');
        // The mark's id, its checked flag and its time stamp are read from fields 0, 1 and 3, so
        // an entry with fewer than four fields is skipped before field 3 is touched.
        if (fields.size() < 4) continue;
        const std::string& id = fields[0];
        const bool checked = fields[1] == "1";
        // Without a creation time there is nothing to compare the stamps with. Only a checked id 0
        // still counts, giving "nosubcode|"; other marks are dropped.
        if (!create_dt) {
            if (id == "0" && checked) main = "nosubcode";
            continue;
        }
        // A stamp equal to the creation time goes to main, a larger one to en route. An unreadable
        // stamp becomes 0 and therefore lands in main.
        std::string& list = created >= numberOf(fields[3]) ? main : enroute;
        if (id == "0" && checked) {
            // Replaces what this half has collected so far instead of adding to it.
            list = "nosubcode";
        } else if (checked) {
            // The two halves share one run through the codes, and a mark falls back to its id once
            // they are used up. With "X/a,b" and checked marks 5, 6 and 7, where only 6 is later
            // than the report, the result is "a,7|b". Unchecked marks use up no code, so the order
            // of the entries matters.
            list += (nextCode < codes.size() ? codes[nextCode++] : id) + ",";
        }
    }
    cutTrailingComma(main);
    cutTrailingComma(enroute);
    return main + "|" + enroute;
}

// Splits the marks of each row with checkEnroute and builds up to two copies of the row, one per
// list. A row can end up in both lists, in one or in neither; the rows passed in are not changed.
std::string SceneEditInspectionReport::getEnrouteItems(const inspection_report& reportinfoobj,
                                                       const std::vector<inspectionobjectEx2>& itemsinfo) {
    std::vector<inspectionobjectEx2> maintable, enroute;
    const auto present = [](const std::string& part) { return part == "nosubcode" || !part.empty(); };
    for (const inspectionobjectEx2& row : itemsinfo) {
        // The item code comes from nc0 and serves as the base of the rebuilt text for units 1 and
        // 2 as well.
        const std::string code = getnscItemCode(row.nc0.value_or(""));
        const std::array<const std::optional<std::string>*, 3> texts{&row.dsubcodemm0, &row.dsubcodemm1, &row.dsubcodemm2};
        const std::array<const std::optional<std::string>*, 3> nscs{&row.nc0, &row.nc1, &row.nc2};
        std::array<std::string, 3> mainParts, enParts;
        bool anyEnroute = false;
        for (std::size_t u = 0; u < 3; ++u) {
            const std::vector<std::string> parts =
                StringUtil::Split(checkEnroute(*texts[u], reportinfoobj.create_dt, *nscs[u]), '|');
            mainParts[u] = parts.empty() ? "" : parts[0];
            enParts[u] = parts.size() > 1 ? parts[1] : "";
            anyEnroute = anyEnroute || present(enParts[u]);
        }
        // For a row with trailer 0 only unit 0 is rewritten; the fields of units 1 and 2 keep the
        // values copied from the row.
        const std::size_t handled = row.trailer == 0 ? 1 : 3;
        // Rewrites the unit fields of a copy to match one half of the split. With item code "X",
        // the part "a,7" gives driver 1 and "X/a,7", "nosubcode" gives driver 1 and plain "X", and
        // an empty part gives driver 0, "X" and repairer 0.
        const auto copyWith = [&](const std::array<std::string, 3>& parts) {
            inspectionobjectEx2 copy = ModelCopy::CopyModel(row);
            std::array<std::optional<int32_t>*, 3> drivers{&copy.driver0, &copy.driver1, &copy.driver2};
            std::array<std::optional<int32_t>*, 3> repairers{&copy.repairer0, &copy.repairer1, &copy.repairer2};
            std::array<std::optional<std::string>*, 3> ncs{&copy.nc0, &copy.nc1, &copy.nc2};
            for (std::size_t u = 0; u < handled; ++u) {
                const bool has = present(parts[u]);
                *drivers[u] = has ? 1 : 0;
                *ncs[u] = code + (has && parts[u] != "nosubcode" ? "/" + parts[u] : "");
                if (!has) *repairers[u] = 0;
            }
            return copy;
        };
        if (anyEnroute) enroute.push_back(copyWith(enParts));
        // Rows created after the report are kept out of the main table, while one created at the
        // same moment is let in. If either time is missing, the row is left out here but can still
        // be in the en-route list.
        if (row.create_dt && reportinfoobj.create_dt && !(*reportinfoobj.create_dt < *row.create_dt))
            maintable.push_back(copyWith(mainParts));
    }
    const std::string enrouteText = JsonModel::GetListString(enroute);
    const std::string mainText = JsonModel::GetListString(maintable);
    platform::engineLog(platform::LogType::Log, enrouteText);
    platform::engineLog(platform::LogType::Log, mainText);
    // The two lists are already serialized, so they are joined as text; quoting or escaping them
    // again would turn the lists into strings.
    return "{\"enroute\":" + enrouteText + ",\"maintable\":" + mainText + "}";
}

// ---- Small queries

std::string SceneEditInspectionReport::getnscItemCode(const std::string& tmpnsc) {
    return ReportViewMarks::getnscItemCode(tmpnsc);
}

// Returns a copy of the first object with this item id, with its template id overwritten by the
// argument even when that is empty. The array itself stays unchanged.
std::optional<inspection_object> SceneEditInspectionReport::findInspectionobjectFromArray(
    const std::vector<inspection_object>& jsarr, std::optional<int> itemid, std::optional<int> templateid) {
    for (const inspection_object& obj : jsarr)
        if (obj.itemid == itemid) {
            inspection_object found = obj;
            found.templateid = templateid;
            return found;
        }
    return std::nullopt;
}

// Gives the number of subcodes for the item on the current power unit, not the subcodes
// themselves. No API object reads as 0, the same as an empty list.
int SceneEditInspectionReport::loaditemsubcodes(std::optional<int> itemid, int) const {
    QorApi* callApi = api();
    return callApi ? static_cast<int>(callApi->getItemSubcodesList(itemid, m_vehicleid).size()) : 0;
}

void SceneEditInspectionReport::addautonotes(const std::optional<std::string>& tp_inspobjectid,
                                             std::optional<int> tp_vehicleid, std::optional<int> tp_itemid,
                                             std::optional<int> tp_itemtype, std::optional<int> tp_templateid) {
    // Makes repeated calls harmless: a second automatic note for the same object, vehicle and item
    // is not added. Item type and template take no part in the comparison, and a note with other
    // text does not block the automatic one.
    for (const inspection_notesEx& note : _tempInsepectionNotes)
        if (note.inspobjectid == tp_inspobjectid && note.vehicleid == tp_vehicleid && note.itemid == tp_itemid &&
            note.notes == kAutoNoteText)
            return;
    inspection_notesEx note;
    // Numbered from the list before the note is added, so with two notes present the new one gets
    // "3".
    note.id = std::to_string(_tempInsepectionNotes.size() + 1);
    note.inspobjectid = tp_inspobjectid;
    note.vehicleid = tp_vehicleid;
    note.itemid = tp_itemid;
    note.itemtype = tp_itemtype;
    note.templateid = tp_templateid;
    note.notes = kAutoNoteText;
    note.notetype = 1;
    note.create_by = Account().value_or("");
    note.edit_by = note.create_by;
    note.create_dt = DateTime::now();
    note.edit_dt = note.create_dt;
    note.photos = "";
    _tempInsepectionNotes.push_back(std::move(note));
}

// D is set silently, but C goes through the ordinary setter, so whatever listens to C can react.
// Checking D also turns C on; unchecking D leaves C as it was.
void SceneEditInspectionReport::SetCheckedD(std::optional<int> truckTrailerInd, std::optional<int> itemid,
                                            bool isChecked) {
    InspectionItem* row = getInspectionItem(truckTrailerInd, itemid);
    if (!row) return;
    if (row->DToggleSelect) row->DToggleSelect->setIsOnWithoutNotify(isChecked);
    if (isChecked && row->CToggleSelect) row->CToggleSelect->setIsOn(true);
}

void SceneEditInspectionReport::SetCheckedC(std::optional<int> truckTrailerInd, std::optional<int> itemid,
                                            bool isChecked) {
    InspectionItem* row = getInspectionItem(truckTrailerInd, itemid);
    if (row && row->CToggleSelect) row->CToggleSelect->setIsOn(isChecked);
}

// rfind at position 0 is a prefix test: "Other lights" matches, "Another" and "other" do not. Ids
// follow the order of the lists and are not made unique.
std::vector<std::optional<int>> SceneEditInspectionReport::getOthertypeitemids() const {
    std::vector<std::optional<int>> ids;
    for (const auto* rows : {&_tractorTruckList, &_tempInsepectionItems})
        for (const inspectionobjectEx2& row : *rows)
            if (row.name && row.name->rfind("Other", 0) == 0) ids.push_back(row.itemid);
    return ids;
}

bool SceneEditInspectionReport::hasNoOthertypenotes() const { return false; }

void SceneEditInspectionReport::checkallnewnotes() {}

void SceneEditInspectionReport::setNewItemsEnable() {
    // Units 1 and 2 are opened by how many trailers are chosen: one opens unit 1, two open both.
    // Unit 3 does not depend on the count.
    const int trailers = getLicCount();
    const auto enable = [this](int unit, const std::optional<int>& itemid) {
        InspectionItem* row = getInspectionItem(unit, itemid);
        if (!row) return;
        if (row->CToggleSelect) row->CToggleSelect->setInteractable(true);
        if (row->DToggleSelect) row->DToggleSelect->setInteractable(true);
    };
    for (const inspectionobjectEx2& row : _tempInsepectionItems) {
        if (row.trailer == 1) {
            enable(3, row.itemid);
            if (trailers >= 1) enable(1, row.itemid);
            if (trailers == 2) enable(2, row.itemid);
        } else {
            enable(0, row.itemid);
        }
    }
}
