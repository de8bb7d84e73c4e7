// The checklist grid: the item states, one per row and unit, from the template rows of a new
// report (with the unit's open requests) or the stored rows of a saved one; their placement in
// the three tables over several frames; and the row taps that open the item panels.
#include <algorithm>
#include <charconv>
#include <deque>
#include <exception>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "data/FileTool.h"
#include "data/ItemUseType.h"
#include "host/UiTool.h"
#include "net/QorApi.h"
#include "operations/QorSqliteTool+Queries.h"
#include "operations/QorSqliteTool+Vehicles.h"
#include "platform/EngineLog.h"
#include "platform/Templates.h"
#include "scenes/report_editor/InspectionItem.h"
#include "scenes/report_editor/SceneEditInspectionReport.h"
#include "widgets/VeskDropDown.h"

namespace {

// A stored text that does not parse gives an empty group, logged, so that one bad row cannot
// stop the checklist from loading.
SubcodeMMGroupEx readGroup(const std::string& text, int useType, const std::optional<int>& itemid) {
    try {
        return SubcodeMMGroupEx(text, useType);
    } catch (const std::exception& e) {
        FileTool::FileLog("sub-code text of item " + std::to_string(itemid.value_or(0)) + " unreadable: " + e.what(),
                          VarnuEnum::LogLevel::Error);
        return SubcodeMMGroupEx();
    }
}

// Returns a reference, so an absent text needs an object that outlives the call; the static string
// is that object. Otherwise the reference points into the caller's optional and lasts as long as
// that does.
const std::string& orEmpty(const std::optional<std::string>& text) {
    static const std::string empty;
    return text ? *text : empty;
}

}  // namespace

// The unit's part of a row name. Item 57 is named InspectionItem_1_57 on unit 0,
// InspectionItem_2_57 on unit 3 and InspectionItem_2_1_57 on unit 1. _reloadTractors finds rows to
// reuse by these names, so two units must not share a value.
std::string SceneEditInspectionReport::getIdExtension(std::optional<int> truckTrailerInd) {
    switch (truckTrailerInd.value_or(0)) {
        case 3: return "2";
        case 1: return "2_1";
        case 2: return "2_2";
        default: return "1";
    }
}

// Tells by template id whose template a row comes from. A template that the truck shares with a
// trailer counts as TRUCK, and one shared by both trailers as TRAILER1: with truck 5 and both
// trailers on 8, a row of template 8 gives TRAILER1. An id that matches neither trailer is TRUCK
// as well.
VehicleType SceneEditInspectionReport::getVehicleType(const inspectionobjectEx2& obj) const {
    // Without a power unit's template the trailer's template counts as another one.
    const bool truckDiffers = !_truckTemplate || _truckTemplate->templateid != obj.templateid;
    if (_trailer1Template && _trailer1Template->templateid == obj.templateid)
        return truckDiffers ? VehicleType::TRAILER1 : VehicleType::TRUCK;
    if (_trailer2Template && _trailer2Template->templateid == obj.templateid)
        return truckDiffers ? VehicleType::TRAILER2 : VehicleType::TRUCK;
    return VehicleType::TRUCK;
}

int SceneEditInspectionReport::getitemcolorval(const std::optional<std::string>& inspobjectid,
                                               std::optional<int> itemid, std::optional<int> itemtype,
                                               std::optional<int> vehicleid) const {
    // A note still pending in the editor marks the item at once, without asking the api. Item and
    // vehicle must both match, so a note on one trailer does not mark the same item on the other.
    for (const inspection_notesEx& note : _tempInsepectionNotes)
        if (note.itemid == itemid && note.vehicleid == vehicleid) return 1;
    QorApi* a = api();
    return a ? a->getColor(orEmpty(inspobjectid), vehicleid, itemid, itemtype) : 0;
}

// Builds the state of one item on one unit (0, 3, 1 or 2). The texts come from the open request
// first, on a new report, and then from the row's columns for that unit; the C, D and R flags are
// read from the row on a saved report alone. vehicleType is left for the caller to set.
std::shared_ptr<InspectionItemData> SceneEditInspectionReport::addTractorTableTr1(
    const inspectionobjectEx2& obj, const std::vector<std::string>& noteditemsarr,
    const std::vector<request_objectEx>& arropeniteminspobjs, std::optional<int> vehicleid, int truckTrailerInd) {
    const bool isNew = isNewInspection();
    // Points into the caller's list, so it is good for this call only. When several requests name
    // the item, the first one wins.
    const request_objectEx* request = nullptr;
    for (const request_objectEx& r : arropeniteminspobjs)
        if (r.itemid == obj.itemid) {
            request = &r;
            break;
        }
    auto data = std::make_shared<InspectionItemData>();
    const int days = obj.itemOptions ? obj.itemOptions->days_to_check
                                     : itemOption::FromOptionsText(obj.options, obj.name.value_or("")).days_to_check;
    data->ShouldCheckToday = !QorSqliteTool::hasCheckedInLastDays(vehicleid, obj.itemid, truckTrailerInd, days);

    std::string defect, repair, nsc;
    if (isNew && request) {
        defect = orEmpty(request->dsubcodemm0);
        repair = orEmpty(request->rsubcodemm0);
        nsc = orEmpty(request->nsc0);
    }
    bool c = false, d = false, r = false;
    // Fills just the texts the request left empty. A request with a defect text but no repair text
    // keeps its own defect and takes the repair from the row. The flags are passed over on a new
    // report, where the row is a template and holds no answers.
    const auto unit = [&](const std::optional<int>& check, const std::optional<int>& driver,
                          const std::optional<int>& repairer, const std::optional<std::string>& dtext,
                          const std::optional<std::string>& rtext, const std::optional<std::string>& ntext) {
        if (defect.empty()) defect = orEmpty(dtext);
        if (repair.empty()) repair = orEmpty(rtext);
        if (nsc.empty()) nsc = orEmpty(ntext);
        if (isNew) return;
        c = check == 1;
        d = driver == 1;
        r = repairer == 1;
    };
    switch (truckTrailerInd) {
        case 0:
        case 3:
            unit(std::nullopt, obj.driver0, obj.repairer0, obj.dsubcodemm0, obj.rsubcodemm0, obj.nc0);
            // Units 0 and 3 have no check column here: their C is stored in code, so the value
            // that unit() set from the empty check is replaced.
            if (!isNew) c = obj.code == "1";
            break;
        case 1: unit(obj.check1, obj.driver1, obj.repairer1, obj.dsubcodemm1, obj.rsubcodemm1, obj.nc1); break;
        case 2: unit(obj.check2, obj.driver2, obj.repairer2, obj.dsubcodemm2, obj.rsubcodemm2, obj.nc2); break;
        default: break;
    }
    const int type = QorSqliteTool::getTypeforItem(defect, obj.itemtype);
    const std::string itemText = obj.itemid ? std::to_string(*obj.itemid) : "";
    const bool noted = isNew && std::find(noteditemsarr.begin(), noteditemsarr.end(), itemText) != noteditemsarr.end();
    // Any earlier note of this item on this vehicle lights the notes button below, whatever the
    // report's own notes say.
    const std::vector<inspection_notesEx> history = QorSqliteTool::getRequestandReportNotesById(vehicleid, obj.itemid, "");
    if (isNew && request) {
        FileTool::FileLog(obj.name.value_or("") + " find open request in " + request->requestid.value_or(""),
                          VarnuEnum::LogLevel::Warn);
        d = true;
    }
    data->isChecked = c;
    if (d) {
        data->CheckD = true;
        if (request) {
            // A request whose defect text names no real sub-code cannot be changed in the panel.
            const SubcodeMMGroupEx requested = readGroup(defect, ItemUseType::DEFECT, obj.itemid);
            bool anySubcode = false;
            for (int i = 0; i < requested.getSize(); ++i)
                if (auto entry = requested.getObject(i); entry && entry->id > 0) anySubcode = true;
            if (!anySubcode) data->isCheckDDisabled = true;
        }
    }
    data->CheckR = r;
    // getitemcolorval may query the database, so it is asked only when neither the noted list nor
    // the history has settled the mark.
    data->color = (noted || !history.empty()) ? 1 : getitemcolorval(obj.inspobjectid, obj.itemid, type, vehicleid);
    data->defectmm = readGroup(defect, ItemUseType::DEFECT, obj.itemid);
    // The parsed defect group has the last word on D: it is on when at least one entry is checked,
    // whatever the stored driver flag was. A text that readGroup could not parse gives an empty
    // group and so leaves D off.
    data->CheckD = data->defectmm.getCheckedSize() > 0;
    // The row's edit time as fourteen digits, from year down to second, or empty when the row has
    // none. Both groups get the same text.
    const std::string lockDate = obj.edit_dt ? obj.edit_dt->format("yyyyMMddHHmmss") : "";
    data->defectmm.setDisableBeforeDate(lockDate);
    data->repairmm = readGroup(repair, ItemUseType::REPAIR, obj.itemid);
    data->repairmm.setDisableBeforeDate(lockDate);
    data->itemid = obj.itemid;
    data->vehicleid = vehicleid;
    data->inspobjectid = obj.inspobjectid;
    data->nsc = nsc;
    // The state owns a copy of the row, because the lists that obj comes from are cleared and
    // refilled by a rebuild while panels may still hold the state.
    data->obj = std::make_shared<inspectionobjectEx2>(obj);
    data->truckTrailerInd = truckTrailerInd;
    return data;
}

// ---- The build

namespace {

using StateList = std::vector<std::shared_ptr<InspectionItemData>>;

std::string idText(const std::optional<int>& id) { return id ? std::to_string(*id) : std::string(); }

// The whole text as a decimal integer, or none.
std::optional<int> wholeNumber(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [at, ec] = std::from_chars(text.data(), end, value);
    // from_chars does not throw: it stops at the first character it cannot use and reports
    // overflow in ec. So "57" gives 57, "1_57" stops at the underscore and gives none, and a
    // number too large for int gives none.
    if (text.empty() || ec != std::errc() || at != end) return std::nullopt;
    return value;
}

// Appends the items of more that list lacks, in their order, each once.
template <class T>
void addMissing(std::vector<T*>& list, const std::vector<T*>& more) {
    // Seeded with the list's own items, so an item already there is not added again. Null items of
    // more are dropped.
    std::unordered_set<T*> seen(list.begin(), list.end());
    for (T* item : more)
        if (item && seen.insert(item).second) list.push_back(item);
}

const char* vehicleTypeName(VehicleType type) {
    switch (type) {
        case VehicleType::TRAILER1: return "TRAILER1";
        case VehicleType::TRAILER2: return "TRAILER2";
        default: return "TRUCK";
    }
}

}  // namespace

// Returns the member list itself, so callers can replace or clear a unit's rows through it.
std::vector<InspectionItem*>& SceneEditInspectionReport::gridRows(int unit) {
    switch (unit) {
        case 3: return _tralierItems;
        case 1: return _tralier1Items;
        case 2: return _tralier2Items;
        default: return _tractorItems;
    }
}

// Units 0 and 3 share TractorTable although gridRows keeps their lists apart, so code that walks
// this table meets the rows of both.
platform::Node* SceneEditInspectionReport::gridTable(int unit) const {
    switch (unit) {
        case 1: return Trailer1Table;
        case 2: return Trailer2Table;
        default: return TractorTable;
    }
}

void SceneEditInspectionReport::refreshItemList(VeskCallBack::CallBackFunction callBack, bool isAddItem) {
    const std::optional<int> vehicleid = getCurrentDropIntKey(VehicleNameDrop);
    // Updated even when no vehicle is chosen. In that case the grid itself stays as it is.
    m_templateid = getCurrentDropIntKey(TemplateDrop);
    if (vehicleid) {
        initTractorTable(vehicleid, m_templateid, std::move(callBack), isAddItem);
        return;
    }
    // Nothing to build; the caller's spinner still comes down in its callback.
    if (callBack) callBack();
}

// Collects the states of all units in one go, then hands them to placeRows, which spreads the rows
// over later frames. The caller gets control back long before the grid is complete; callBack marks
// the end, and it is not called when another rebuild overtakes this one.
void SceneEditInspectionReport::initTractorTable(std::optional<int> vehicleid, std::optional<int> templateid,
                                                 VeskCallBack::CallBackFunction callBack, bool) {
    // Must come before the generation is read: it raises the number, so the value captured below
    // belongs to this build and any older placement sees itself outdated. It also puts the rows
    // placed so far back into their unit's list for reuse.
    stopPlacement();
    const int generation = gridGeneration_;
    // The queries of this build share the kept connection. placeRows uses it again for the
    // repaints and closes it when it ends.
    const auto connection = gridConnection_.use();
    QorApi* callApi = api();
    const auto openItems = [&](std::optional<int> unit) {
        return callApi ? callApi->getOpenRequestItems(unit, templateid) : std::vector<request_objectEx>();
    };
    const auto notedIds = [&](std::optional<int> unit) {
        return callApi ? callApi->getRequestNotedItemIds(unit, std::nullopt) : std::vector<std::string>();
    };
    // 1. Open requests and noted items of the three units.
    const std::vector<request_objectEx> open0 = openItems(vehicleid), open1 = openItems(m_vehicleid1),
                                        open2 = openItems(m_vehicleid2);
    const std::vector<std::string> noted0 = notedIds(vehicleid), noted1 = notedIds(m_vehicleid1),
                                   noted2 = notedIds(m_vehicleid2);
    // 2.
    if (TractorTable) TractorTable->setActive(true);
    // The counts and id lists are added to row by row below, so a rebuild that did not reset them
    // would count its items twice.
    m_tractoritem_count = 0;
    m_traileritem_count = 0;
    m_tractoritem_enroute_count = 0;
    m_traileritem_enroute_count = 0;
    _curtemplateitemids.clear();
    _trailer1InspectionItemList.clear();
    _trailer2InspectionItemList.clear();
    _trailer1itemids.clear();
    _trailer2itemids.clear();
    // 3.
    if (isNewInspection())
        _tractorTruckList = callApi ? callApi->getTractorTruck(vehicleid, templateid, "") : std::vector<inspectionobjectEx2>();
    else
        _tractorTruckList = callApi ? callApi->getTractorTruckByReportExForTrip(m_id) : std::vector<inspectionobjectEx2>();

    StateList tractorStates, trailerStates, trailer1States, trailer2States;
    // addTractorTableTr1 does not set vehicleType, yet the status line and the hiding of rows in
    // _reloadTractors depend on it, so each new state passes through here.
    const auto withType = [](std::shared_ptr<InspectionItemData> state, VehicleType type) {
        state->vehicleType = type;
        return state;
    };
    // Steps 4.2 to 4.4 for one row.
    const auto addRow = [&](const inspectionobjectEx2& obj) {
        // One row can give several states. A row with trailer 0 gives one, on unit 0. A row with
        // trailer 1 gives one on unit 3 and one for each attached trailer: with two trailers that
        // is three states, while m_traileritem_count rises by one. A row without a trailer value
        // gets the unit 3 state alone.
        const VehicleType vt = getVehicleType(obj);
        _curtemplateitemids.push_back(obj.itemid);
        if (vt == VehicleType::TRAILER1) _trailer1itemids.push_back(obj.itemid);
        if (vt == VehicleType::TRAILER2) _trailer2itemids.push_back(obj.itemid);
        if (obj.trailer == 0) {
            tractorStates.push_back(withType(addTractorTableTr1(obj, noted0, open0, m_vehicleid, 0), vt));
            ++m_tractoritem_count;
        } else {
            trailerStates.push_back(withType(addTractorTableTr1(obj, noted0, open0, m_vehicleid, 3), vt));
            ++m_traileritem_count;
        }
        if (obj.trailer.value_or(0) >= 1) {
            if (m_vehicleid1.value_or(-1) >= 0)
                trailer1States.push_back(withType(addTractorTableTr1(obj, noted1, open1, m_vehicleid1, 1), vt));
            if (m_vehicleid2.value_or(-1) >= 0)
                trailer2States.push_back(withType(addTractorTableTr1(obj, noted2, open2, m_vehicleid2, 2), vt));
        }
    };
    // 4. The power unit's rows.
    for (const inspectionobjectEx2& obj : _tractorTruckList) {
        const std::string name = obj.name.value_or("");
        if (name == "Cargo Securement") platform::engineLog(platform::LogType::Warning, name);
        platform::engineLog(platform::LogType::Warning, name + "--" + vehicleTypeName(getVehicleType(obj)) + "--" +
                                                            DateTime::now().format("yyyy-MM-dd HH:mm:ss") + "--" +
                                                            idText(obj.trailer));
        addRow(obj);
    }
    // 5. The added items.
    for (inspectionobjectEx2 obj : _tempInsepectionItems) {
        // obj is a copy, so the vehicle is filled in for this build and the pending item itself
        // stays unchanged.
        obj.vehicleid = vehicleid;
        addRow(obj);
    }
    // 6. The trailers' template items that the power unit's rows lack.
    const auto addTrailerTemplate = [&](std::optional<int> trailerid, const std::optional<inspection_templateEx>& tpl,
                                        std::vector<inspectionobjectEx2>& list, std::vector<std::optional<int>>& ids,
                                        VehicleType vt) {
        if (!tpl || !callApi) return;
        // Built afresh for each trailer, so the second skips what the first added. With items 10
        // and 11 from the power unit, a first trailer template of 11 and 12 adds 12, and a second
        // of 12 and 13 adds 13. The insert below also stops an item that one template lists twice.
        std::set<std::optional<int>> placed(_curtemplateitemids.begin(), _curtemplateitemids.end());
        for (inspectionobjectEx2 obj : callApi->getTractorTruck(trailerid, tpl->templateid, "")) {
            if (obj.trailer != 1 || placed.count(obj.itemid)) continue;
            obj.vehicleid = vehicleid;
            list.push_back(obj);
            _curtemplateitemids.push_back(obj.itemid);
            placed.insert(obj.itemid);
            ids.push_back(obj.itemid);
            trailerStates.push_back(withType(addTractorTableTr1(obj, noted0, open0, m_vehicleid, 3), vt));
            ++m_traileritem_count;
            // An item brought by one trailer's template gets a state on both attached trailers,
            // not just on the one that brought it.
            if (m_vehicleid1.value_or(-1) >= 0)
                trailer1States.push_back(withType(addTractorTableTr1(obj, noted1, open1, m_vehicleid1, 1), vt));
            if (m_vehicleid2.value_or(-1) >= 0)
                trailer2States.push_back(withType(addTractorTableTr1(obj, noted2, open2, m_vehicleid2, 2), vt));
        }
    };
    // The second trailer's template is looked at only when there is a first trailer.
    if (m_vehicleid1.value_or(-1) >= 1) {
        addTrailerTemplate(m_vehicleid1, _trailer1Template, _trailer1InspectionItemList, _trailer1itemids,
                           VehicleType::TRAILER1);
        if (m_vehicleid2.value_or(-1) >= 1)
            addTrailerTemplate(m_vehicleid2, _trailer2Template, _trailer2InspectionItemList, _trailer2itemids,
                               VehicleType::TRAILER2);
    }
    // 7.
    _cDefectToggles.clear();
    _dDefectToggles.clear();
    _rDefectToggles.clear();
    // 8.
    if (Trailer1Table) Trailer1Table->setActive(m_vehicleid1.value_or(-1) >= 1 && m_traileritem_count > 0);
    if (Trailer2Table) Trailer2Table->setActive(m_vehicleid2.value_or(-1) >= 1 && m_traileritem_count > 0);
    // 9.
    startRoutine(placeRows(std::move(tractorStates), std::move(trailerStates), std::move(trailer1States),
                           std::move(trailer2States), std::move(callBack), generation));
}

// Runs the four passes one after another: units 0 and 3, which share a table, then 1 and 2. The
// lists and the callback are taken by value because the routine goes on after its caller has
// returned, when references to the caller's locals would be dead.
platform::Routine SceneEditInspectionReport::placeRows(StateList tractorStates, StateList trailerStates,
                                                       StateList trailer1States, StateList trailer2States,
                                                       VeskCallBack::CallBackFunction callBack, int generation) {
    // orderTable moves rows to the end list by list, so an item named again in a later list ends
    // up later. With all ids 12, 10, 11 and trailer ids 12, the table reads 10, 11, 12: the
    // trailers' items follow the power unit's. The pointers go to the members, which are read when
    // the table is ordered.
    const std::vector<std::vector<std::optional<int>>*> allIds{&_curtemplateitemids, &_trailer1itemids,
                                                               &_trailer2itemids};
    const std::vector<std::vector<std::optional<int>>*> trailer1Ids{&_trailer1itemids};
    const std::vector<std::vector<std::optional<int>>*> trailer2Ids{&_trailer2itemids};
    // However the placement ends, the rows' connection is given back (a later rebuild opens
    // its own at its first query).
    struct CloseConnection {
        QorSqliteTool::KeptConnection& kept;
        ~CloseConnection() { kept.close(); }
    } closeConnection{gridConnection_};
    // Each step goes on only while no later rebuild has begun; a stopped one lowers the
    // spinner its caller raised, and the later rebuild calls its own caller back.
    co_await _reloadTractors(std::move(tractorStates), nullptr, 0, generation);
    if (generation != gridGeneration_) {
        HideLoading();
        co_return;
    }
    co_await _reloadTractors(std::move(trailerStates), nullptr, 3, generation);
    if (generation != gridGeneration_) {
        HideLoading();
        co_return;
    }
    // Waits for both passes, as the rows of units 0 and 3 are mixed in this table.
    orderTable(TractorTable, allIds);
    co_await _reloadTractors(std::move(trailer1States), nullptr, 1, generation);
    if (generation != gridGeneration_) {
        HideLoading();
        co_return;
    }
    orderTable(Trailer1Table, trailer1Ids);
    co_await _reloadTractors(std::move(trailer2States), nullptr, 2, generation);
    if (generation != gridGeneration_) {
        HideLoading();
        co_return;
    }
    orderTable(Trailer2Table, trailer2Ids);
    const platform::Weak<SceneEditInspectionReport> self(this);
    // Can run after this routine has ended, so the generation is checked once more. When the scene
    // is gone the callback is still called, so it must not count on a living scene.
    Relayout(MainScrollRect, nullptr, [self, callBack, generation] {
        SceneEditInspectionReport* scene = self.get();
        if (scene && generation != scene->gridGeneration_) {
            scene->HideLoading();
            return;
        }
        if (callBack) callBack();
    });
}

// Places one unit's rows, one per frame. For each state it takes the old row of the same name,
// else a spare old row under a new name, else a fresh copy of the row template. The unit's list is
// replaced at the end; until then placingRows_ holds the progress.
platform::Routine SceneEditInspectionReport::_reloadTractors(StateList datas, VeskCallBack::CallBackFunction callBack,
                                                             int unit, int generation) {
    // 1. Set-up.
    platform::Node* table = gridTable(unit);
    const std::string prefix = "InspectionItem_" + getIdExtension(unit) + "_";
    // A copy, so the cleared rows can be added to it while the unit's own list stays as it was
    // until the pass ends.
    std::vector<InspectionItem*> old = gridRows(unit);
    // Rows of an emptied grid wait for the unit's next pass.
    addMissing(old, clearedRows_[static_cast<std::size_t>(unit)]);
    clearedRows_[static_cast<std::size_t>(unit)].clear();
    std::unordered_set<int> ids;
    for (const auto& state : datas)
        if (state->itemid) ids.insert(*state->itemid);
    // Old rows whose item this pass does not want. With old rows 10, 11 and 12 and states for 11
    // and 13, rows 10 and 12 are spares: 11 is found by name, 13 takes over row 10, and row 12 is
    // left over and deactivated at the end.
    std::deque<InspectionItem*> spares;
    // The first old row of each name. A spare is renamed only to a name no old row has, as no
    // old row has the id of a spare, so the names read here stay right through the pass.
    std::unordered_map<std::string, InspectionItem*> oldByName;
    for (InspectionItem* row : old) {
        if (!row) continue;
        const std::string& name = row->node().name();
        oldByName.emplace(name, row);
        // With no states for the unit, all its old rows are spares and get hidden below, whatever
        // their names.
        if (datas.empty()) {
            spares.push_back(row);
            continue;
        }
        if (name.rfind(prefix, 0) != 0) continue;
        // The rest of the name must be a number as a whole. The prefix InspectionItem_2_ also fits
        // InspectionItem_2_1_57, but its rest, "1_57", gives no id, so such a row is not taken for
        // an item of unit 3.
        const std::optional<int> id = wholeNumber(name.substr(prefix.size()));
        if (id && !ids.count(*id)) spares.push_back(row);
    }
    // The names placed by this pass, and the toggles already registered since the rebuild.
    std::unordered_set<std::string> placedNames;
    // Starts with the toggles of the earlier passes, so a toggle enters its list once however
    // often its row is met.
    std::unordered_set<platform::ui::Toggle*> registered;
    for (const auto* list : {&_cDefectToggles, &_dDefectToggles, &_rDefectToggles})
        registered.insert(list->begin(), list->end());
    const auto registerToggle = [&registered](std::vector<platform::ui::Toggle*>& list, platform::ui::Toggle* toggle) {
        if (toggle && registered.insert(toggle).second) list.push_back(toggle);
    };
    // Set before the first wait, because stopPlacement can run during any wait and learns from
    // these two members which rows this pass has placed.
    placingUnit_ = unit;
    placingRows_.clear();
    const platform::Weak<SceneEditInspectionReport> self(this);
    // The flag that tells a D tap from a name tap is not used here: both open the item panel. The
    // pointer form of any_cast gives null instead of throwing when the box holds another type.
    const VeskCallBack::CallBackByTwoObj onD = [self](std::any, std::any data) {
        SceneEditInspectionReport* scene = self.get();
        if (auto* state = std::any_cast<std::shared_ptr<InspectionItemData>>(&data); scene && state)
            scene->showItemDetail(*state);
    };
    const VeskCallBack::CallBackByOneObj onNotes = [self](std::any data) {
        SceneEditInspectionReport* scene = self.get();
        if (auto* state = std::any_cast<std::shared_ptr<InspectionItemData>>(&data); scene && state)
            scene->viewNotes(*state);
    };
    // 2. One row per state, one per frame.
    for (const std::shared_ptr<InspectionItemData>& state : datas) {
        // A state without an item id gets the bare prefix as its name. Such a row can be found
        // again by name, but not as a spare of a pass that has states, since its name holds no
        // number.
        const std::string name = prefix + idText(state->itemid);
        // An item listed twice for the unit keeps the row of its first state.
        if (placedNames.count(name)) continue;
        InspectionItem* row = nullptr;
        if (const auto found = oldByName.find(name); found != oldByName.end()) row = found->second;
        if (!row && !spares.empty()) {
            row = spares.front();
            spares.pop_front();
            row->node().setName(name);
        }
        if (!row && table) {
            if (platform::Node* made = platform::instantiate(kRowTemplate, table)) {
                made->setName(name);
                made->setLocalScale({1, 1, 1});
                row = made->getComponent<InspectionItem>();
            }
        }
        // No row comes out when the table or the template is missing, or when the template has no
        // InspectionItem; the state is then skipped and the rest go on.
        if (!row) continue;
        placedNames.insert(name);
        // Listed before the wait below, so that a rebuild starting in that frame still finds this
        // row.
        placingRows_.push_back(row);
        // Gives the rows the order of the states for now; orderTable settles the final order after
        // the pass.
        row->node().setAsLastSibling();
        row->node().setActive(true);
        co_await platform::endOfFrame();
        // A newer rebuild may have taken this row over during the wait, so binding it now could
        // overwrite the newer state.
        if (generation != gridGeneration_) co_return;
        // The modes' locks are applied before the rows are placed and do not reach them: a
        // row's tap opens the item panel, which takes the mode.
        {
            // The use ends with this block and is not held across the waits for the next frame.
            const auto connection = gridConnection_.use();
            // Without a C callback, a tap on C just writes the flag into the shared state.
            row->BindData(state, nullptr, onD, onNotes);
        }
        const int ind = state->truckTrailerInd.value_or(0);
        // An item from a trailer's template is hidden in the power unit's table. For TRAILER1 with
        // trailer 1, the unit 3 row goes inactive while the unit 1 row stays visible. The hidden
        // row remains bound and listed, and orderTable and placeIn pass over it.
        if (state->vehicleType != VehicleType::TRUCK && (ind == 0 || ind == 3) && state->obj &&
            state->obj->trailer == 1) {
            row->node().setActive(false);
            co_await platform::endOfFrame();
            if (generation != gridGeneration_) co_return;
        }
        registerToggle(_cDefectToggles, row->CToggleSelect);
        registerToggle(_dDefectToggles, row->DToggleSelect);
        registerToggle(_rDefectToggles, row->RToggleSelect);
    }
    // 3.
    gridRows(unit) = placingRows_;
    // From here on stopPlacement has no half-done pass to rescue, as the unit's list already holds
    // the rows.
    placingUnit_ = -1;
    placingRows_.clear();
    for (InspectionItem* spare : spares) spare->node().setActive(false);
    // The rows' repaints summed up the rows listed before this pass; the unit's list now
    // holds the rows it placed, which the summary counts from here on.
    checkDefectAll();
    co_await platform::endOfFrame();
    if (generation != gridGeneration_) co_return;
    if (callBack) callBack();
}

void SceneEditInspectionReport::orderTable(platform::Node* table,
                                           const std::vector<std::vector<std::optional<int>>*>& ids) const {
    if (!table) return;
    // The active rows of each item in child order. A row moved to the end is also the last of
    // its item's rows, so the front of an item's queue is always its first row in the table.
    std::map<std::optional<int>, std::deque<platform::Node*>> byItem;
    for (platform::Node* child : table->children()) {
        // Inactive rows keep their place: leftover spares and hidden trailer items take no part in
        // the order.
        if (!child->activeSelf()) continue;
        auto* row = child->getComponent<InspectionItem>();
        if (row && row->_data) byItem[row->_data->itemid].push_back(child);
    }
    for (const std::vector<std::optional<int>>* list : ids)
        for (const std::optional<int>& id : *list) {
            const auto found = byItem.find(id);
            if (found == byItem.end()) continue;
            std::deque<platform::Node*>& rows = found->second;
            // An item with two rows a and b has a moved at its first mention and b at its second,
            // because the queue turns. Rows whose id is in none of the lists are not moved and so
            // end up in front.
            platform::Node* first = rows.front();
            first->setAsLastSibling();
            rows.pop_front();
            rows.push_back(first);
        }
}

// ---- Row taps

EditorPanels::ShowParams SceneEditInspectionReport::itemDetailParams(const std::shared_ptr<InspectionItemData>& data) const {
    // The values are boxed in std::any, which gives them back only under their exact type, so the
    // ids are wrapped as optional<int> on purpose. Whoever reads a key must ask for that same
    // type. data must not be null, as its fields are read here.
    return {{"inspectionid", m_inspectionid},
            {"templateid", m_templateid},
            {"data", data},
            {"vehicleid", m_vehicleid},
            {"notevehicleid", std::optional<int>(data->vehicleid)},
            {"itemid", std::optional<int>(data->itemid)},
            {"noitem", m_noitem},
            {"isreadonly", m_isreadonly},
            {"vehiclename", getCurrentDropStrValue(VehicleNameDrop).value_or("")}};
}

namespace {

// The active rows of the row's table in child order, and where the row of that item stands
// among them (-1 when it is not there).
struct TablePlace {
    std::vector<InspectionItem*> rows;
    int at = -1;
};

TablePlace placeIn(platform::Node* table, const std::optional<int>& itemid) {
    TablePlace place;
    if (!table) return place;
    for (platform::Node* child : table->children()) {
        if (!child->activeSelf()) continue;
        auto* row = child->getComponent<InspectionItem>();
        if (!row) continue;
        // Taken before the row is added, so it is the row's own index: among items 10, 11 and 12,
        // item 11 gives 1. The first match stays when the item has further rows.
        if (place.at < 0 && row->_data && row->_data->itemid == itemid) place.at = static_cast<int>(place.rows.size());
        place.rows.push_back(row);
    }
    return place;
}

}  // namespace

// Opens the item panel on a row and gives it three ways back: the position callback sets the Prev
// and Next buttons, and the other two load a neighbouring row. They hold the scene weakly, so a
// panel that outlives it calls into nothing.
void SceneEditInspectionReport::showItemDetail(const std::shared_ptr<InspectionItemData>& data) {
    if (!ItemDetailControl || !data) return;
    const platform::Weak<SceneEditInspectionReport> self(this);
    const auto stateOf = [](const std::any& boxed) {
        // A box with another type gives null, on which showPrevItem and showNextItem return.
        const auto* state = std::any_cast<std::shared_ptr<InspectionItemData>>(&boxed);
        return state ? *state : nullptr;
    };
    ItemDetailControl->Show(
        itemDetailParams(data), false,
        [self, data] {
            if (SceneEditInspectionReport* scene = self.get()) scene->updatePrevNext(data);
        },
        [self, stateOf](std::any shown) {
            if (SceneEditInspectionReport* scene = self.get()) scene->showPrevItem(stateOf(shown));
        },
        [self, stateOf](std::any shown) {
            if (SceneEditInspectionReport* scene = self.get()) scene->showNextItem(stateOf(shown));
        });
}

void SceneEditInspectionReport::showPrevItem(const std::shared_ptr<InspectionItemData>& data) {
    if (!ItemDetailControl || !data) return;
    const TablePlace place = placeIn(gridTable(data->truckTrailerInd.value_or(0)), data->itemid);
    // Index 0 has no row before it and -1 means not found; both fail this test and the panel keeps
    // its item. The order is that of the table's active rows now, so hidden rows are stepped over.
    if (place.at >= 1) ItemDetailControl->ReloadData(itemDetailParams(place.rows[place.at - 1]->_data));
}

void SceneEditInspectionReport::showNextItem(const std::shared_ptr<InspectionItemData>& data) {
    if (!ItemDetailControl || !data) return;
    const TablePlace place = placeIn(gridTable(data->truckTrailerInd.value_or(0)), data->itemid);
    // The first test matters: for an item not found, -1 + 1 is 0, which would pass the second test
    // and load the first row.
    if (place.at >= 0 && place.at + 1 < static_cast<int>(place.rows.size()))
        ItemDetailControl->ReloadData(itemDetailParams(place.rows[place.at + 1]->_data));
}

void SceneEditInspectionReport::updatePrevNext(const std::shared_ptr<InspectionItemData>& data) {
    if (!ItemDetailControl || !data) return;
    const TablePlace place = placeIn(gridTable(data->truckTrailerInd.value_or(0)), data->itemid);
    // An item that is no longer in the table leaves both buttons as they are.
    if (place.at < 0) return;
    const auto show = [](platform::Node* button, bool shown) {
        if (!button) return;
        if (shown) UiTool::Show(button);
        else UiTool::Hide(button);
    };
    // With three rows, index 0 hides Prev and shows Next, and index 2 shows Prev and hides Next,
    // since 2 + 1 is not below 3. A single row hides both.
    show(ItemDetailControl->PrevButton(), place.at > 0);
    show(ItemDetailControl->NextButton(), place.at + 1 < static_cast<int>(place.rows.size()));
}

void SceneEditInspectionReport::viewNotes(const std::shared_ptr<InspectionItemData>& data) {
    if (!NotesControl || !data) return;
    // The type is worked out from the defect text as it stands now, so a defect changed in the
    // item panel since the grid was built counts.
    const std::optional<int> itemtype = data->obj ? data->obj->itemtype : std::nullopt;
    const EditorPanels::ShowParams params{
        {"inspobjectid", data->inspobjectid.value_or("")},
        {"inspectionid", m_inspectionid},
        {"templateid", m_templateid},
        {"notevehicleid", std::optional<int>(data->vehicleid)},
        {"vehicleid", m_vehicleid},
        {"itemtype", std::optional<int>(QorSqliteTool::getTypeforItem(data->defectmm.getDsubcodemm(), itemtype))},
        {"itemid", std::optional<int>(data->itemid)},
        {"noitem", m_noitem},
        {"isreadonly", m_isreadonly},
        {"data", data}};
    NotesControl->Show(params, [] {});
}

// ---- Stopping and emptying

void SceneEditInspectionReport::stopPlacement() {
    // The pass still placing rows keeps what it placed in its unit's list, so the next pass
    // reuses those rows or deactivates them; none is left unlisted in a table.
    if (placingUnit_ >= 0) {
        std::vector<InspectionItem*>& rows = gridRows(placingUnit_);
        std::vector<InspectionItem*> kept = placingRows_;
        // Placed rows come first, followed by the unit's older rows that the pass had not reached.
        // With 11 and 13 placed and 10 and 11 in the old list, the result is 11, 13, 10.
        addMissing(kept, rows);
        rows = std::move(kept);
        placingUnit_ = -1;
        placingRows_.clear();
        checkDefectAll();
    }
    // The placement of the older generation stops at its next step.
    ++gridGeneration_;
}

// Empties the grid without destroying its rows: they are hidden and parked in clearedRows_, from
// which the unit's next pass takes them again.
void SceneEditInspectionReport::clearItemList() {
    // Comes first, so that rows of a pass still under way are already in their unit's list when
    // the loop below hides and parks them.
    stopPlacement();
    for (int unit : {0, 3, 1, 2}) {
        std::vector<InspectionItem*>& cleared = clearedRows_[static_cast<std::size_t>(unit)];
        for (InspectionItem* row : gridRows(unit))
            if (row) row->node().setActive(false);
        // Copied before the unit's list is cleared, and without repeating rows that are parked
        // already.
        addMissing(cleared, gridRows(unit));
        gridRows(unit).clear();
    }
    _cDefectToggles.clear();
    _dDefectToggles.clear();
    _rDefectToggles.clear();
    _tractorTruckList.clear();
    _trailer1InspectionItemList.clear();
    _trailer2InspectionItemList.clear();
    _curtemplateitemids.clear();
    _trailer1itemids.clear();
    _trailer2itemids.clear();
    m_tractoritem_count = 0;
    m_traileritem_count = 0;
    m_tractoritem_enroute_count = 0;
    m_traileritem_enroute_count = 0;
    // Comes last, so the summary is computed from the emptied lists and no defect of the old rows
    // stays in it.
    checkDefectAll();
}
