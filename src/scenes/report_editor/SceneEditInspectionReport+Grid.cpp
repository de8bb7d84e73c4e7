// The checklist grid's item states: one per row and unit, from the template rows of a new
// report (with the unit's open requests) or the stored rows of a saved one.
#include <algorithm>
#include <exception>

#include "data/FileTool.h"
#include "data/ItemUseType.h"
#include "net/QorApi.h"
#include "operations/QorSqliteTool+Queries.h"
#include "operations/QorSqliteTool+Vehicles.h"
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

const std::string& orEmpty(const std::optional<std::string>& text) {
    static const std::string empty;
    return text ? *text : empty;
}

}  // namespace

std::string SceneEditInspectionReport::getIdExtension(std::optional<int> truckTrailerInd) {
    switch (truckTrailerInd.value_or(0)) {
        case 3: return "2";
        case 1: return "2_1";
        case 2: return "2_2";
        default: return "1";
    }
}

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
    for (const inspection_notesEx& note : _tempInsepectionNotes)
        if (note.itemid == itemid && note.vehicleid == vehicleid) return 1;
    QorApi* a = api();
    return a ? a->getColor(orEmpty(inspobjectid), vehicleid, itemid, itemtype) : 0;
}

std::shared_ptr<InspectionItemData> SceneEditInspectionReport::addTractorTableTr1(
    const inspectionobjectEx2& obj, const std::vector<std::string>& noteditemsarr,
    const std::vector<request_objectEx>& arropeniteminspobjs, std::optional<int> vehicleid, int truckTrailerInd) {
    const bool isNew = isNewInspection();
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
            if (!isNew) c = obj.code == "1";
            break;
        case 1: unit(obj.check1, obj.driver1, obj.repairer1, obj.dsubcodemm1, obj.rsubcodemm1, obj.nc1); break;
        case 2: unit(obj.check2, obj.driver2, obj.repairer2, obj.dsubcodemm2, obj.rsubcodemm2, obj.nc2); break;
        default: break;
    }
    const int type = QorSqliteTool::getTypeforItem(defect, obj.itemtype);
    const std::string itemText = obj.itemid ? std::to_string(*obj.itemid) : "";
    const bool noted = isNew && std::find(noteditemsarr.begin(), noteditemsarr.end(), itemText) != noteditemsarr.end();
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
    data->color = (noted || !history.empty()) ? 1 : getitemcolorval(obj.inspobjectid, obj.itemid, type, vehicleid);
    data->defectmm = readGroup(defect, ItemUseType::DEFECT, obj.itemid);
    data->CheckD = data->defectmm.getCheckedSize() > 0;
    const std::string lockDate = obj.edit_dt ? obj.edit_dt->format("yyyyMMddHHmmss") : "";
    data->defectmm.setDisableBeforeDate(lockDate);
    data->repairmm = readGroup(repair, ItemUseType::REPAIR, obj.itemid);
    data->repairmm.setDisableBeforeDate(lockDate);
    data->itemid = obj.itemid;
    data->vehicleid = vehicleid;
    data->inspobjectid = obj.inspobjectid;
    data->nsc = nsc;
    data->obj = std::make_shared<inspectionobjectEx2>(obj);
    data->truckTrailerInd = truckTrailerInd;
    return data;
}

// Until the rows are placed by the grid's build, a rebuild only reports back.
void SceneEditInspectionReport::refreshItemList(VeskCallBack::CallBackFunction callBack, bool) {
    m_templateid = getCurrentDropIntKey(TemplateDrop);
    if (callBack) callBack();
}
