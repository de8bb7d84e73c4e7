// The records the saves hand to the report operations: the report row from the header form,
// one item row per checklist item with a column set per unit read from the row widgets, the
// template rows of added items and the stored copies of the pending notes. The builders read
// the form and the rows as they are and change nothing in the editor.
#include <cmath>
#include <exception>

#include "data/FileTool.h"
#include "data/ModelCopy.h"
#include "data/StringUtil.h"
#include "data/TypedNumber.h"
#include "data/ValueText.h"
#include "operations/QorSqliteTool+Queries.h"
#include "scenes/report_editor/InspectionItem.h"
#include "scenes/report_editor/SceneEditInspectionReport.h"
#include "widgets/VeskDropDown.h"
#include "widgets/VeskInputField.h"

using VarnuEnum::LogLevel;

namespace {

std::string textOf(const platform::ui::InputField* input) { return input ? input->text() : std::string(); }


// A decimal field: an empty one is 0, one that holds no number is none.
std::optional<double> decimalOf(const platform::ui::InputField* input) {
    return ParseTypedNumber(textOf(input));
}

// The trailer row behind a trailer dropdown's entry; none for the empty entry.
std::optional<trailerEx> trailerOf(const platform::ui::Dropdown* drop) {
    // std::any_cast needs the exact type, so an entry holding a trailer row and one holding an
    // optional of it each need their own cast. Anything else gives none, which newReportRecord
    // stores as an empty plate and the id -1.
    const std::any data = SceneEditInspectionReport::getCurrentDropDataKey(drop);
    if (const auto* row = std::any_cast<trailerEx>(&data)) return *row;
    if (const auto* opt = std::any_cast<std::optional<trailerEx>>(&data)) return *opt;
    return std::nullopt;
}

// The signed-in user's id; a stored id that is no number is saved as 0.
int32_t userIdOf(const std::optional<std::string>& stored) {
    // Three cases end in the log line and 0: an absent id, an empty one, and one on which
    // parseInt32 throws. The exception is swallowed on purpose of the fall-through, so a bad id
    // does not stop the save.
    try {
        if (stored && !stored->empty()) return ValueText::parseInt32(*stored);
    } catch (const std::exception&) {
    }
    FileTool::FileLog("the stored user id \"" + stored.value_or("") + "\" is no number; saved as 0", LogLevel::Warn);
    return 0;
}

// The columns of one unit as a row widget shows them.
struct UnitColumns {
    // The defaults make up a blank unit: nothing marked and empty texts. itemRow writes such a
    // blank into the trailer columns an item does not use.
    bool checked = false, defective = false, repaired = false;
    std::string nsc, defect, repair;
};

UnitColumns columnsOf(const InspectionItem& row) {
    UnitColumns u;
    // The check and defect marks come from the toggles, where a missing toggle counts as off; the
    // texts and the repair state come from the row's data. Any repair_status other than 0 counts
    // as repaired, and a row without data keeps the blank values.
    u.checked = row.CToggleSelect && row.CToggleSelect->isOn();
    u.defective = row.DToggleSelect && row.DToggleSelect->isOn();
    if (row._data) {
        u.repaired = row._data->repairmm.repair_status != 0;
        u.nsc = row._data->nsc.value_or("");
        u.defect = row._data->defectmm.getDsubcodemm();
        u.repair = row._data->repairmm.getRsubcodemm();
    }
    return u;
}

// A unit without its row widget keeps what the item row held for it (a stored report's
// columns, or the template's blanks), so a missing row cannot wipe a stored defect.
UnitColumns columnsOf(const inspectionobjectEx2& src, int unit) {
    UnitColumns u;
    // The check mark of unit 0 is the text "1" in code, while units 1 and 2 hold a number in
    // check1 and check2. An absent value compares unequal to 1 and so reads as not marked. Callers
    // pass 0, 1 or 2; any other number would read the columns of unit 2.
    switch (unit) {
        case 0:
            u.checked = src.code == "1";
            u.defective = src.driver0 == 1;
            u.repaired = src.repairer0.value_or(0) != 0;
            u.nsc = src.nc0.value_or("");
            u.defect = src.dsubcodemm0.value_or("");
            u.repair = src.rsubcodemm0.value_or("");
            break;
        case 1:
            u.checked = src.check1 == 1;
            u.defective = src.driver1 == 1;
            u.repaired = src.repairer1.value_or(0) != 0;
            u.nsc = src.nc1.value_or("");
            u.defect = src.dsubcodemm1.value_or("");
            u.repair = src.rsubcodemm1.value_or("");
            break;
        default:
            u.checked = src.check2 == 1;
            u.defective = src.driver2 == 1;
            u.repaired = src.repairer2.value_or(0) != 0;
            u.nsc = src.nc2.value_or("");
            u.defect = src.dsubcodemm2.value_or("");
            u.repair = src.rsubcodemm2.value_or("");
            break;
    }
    return u;
}

// The counterpart of the two columnsOf functions: a column added to UnitColumns has to be handled
// in all three, and in every case of the switches, or it is lost in the save. Each flag is written
// as a definite 1 or 0 and not left absent.
void putColumns(inspection_object& o, int unit, const UnitColumns& u) {
    switch (unit) {
        case 0:
            o.code = u.checked ? "1" : "0";
            o.driver0 = u.defective ? 1 : 0;
            o.repairer0 = u.repaired ? 1 : 0;
            o.nc0 = u.nsc;
            o.dsubcodemm0 = u.defect;
            o.rsubcodemm0 = u.repair;
            break;
        case 1:
            o.check1 = u.checked ? 1 : 0;
            o.driver1 = u.defective ? 1 : 0;
            o.repairer1 = u.repaired ? 1 : 0;
            o.nc1 = u.nsc;
            o.dsubcodemm1 = u.defect;
            o.rsubcodemm1 = u.repair;
            break;
        default:
            o.check2 = u.checked ? 1 : 0;
            o.driver2 = u.defective ? 1 : 0;
            o.repairer2 = u.repaired ? 1 : 0;
            o.nc2 = u.nsc;
            o.dsubcodemm2 = u.defect;
            o.rsubcodemm2 = u.repair;
            break;
    }
}

// Account and user id are read once per list of rows and then stamped on every row of it, so the
// rows of one list cannot differ in who signed them.
struct Signer {
    std::string account;
    int32_t userid = 0;
};

}  // namespace

// ---- Item rows

namespace {

// The item row of one source element; stored says whether it keeps the element's row id.
inspection_object itemRow(const SceneEditInspectionReport& e, const inspectionobjectEx2& src, bool stored,
                          const Signer& signer, int trailers) {
    inspection_object o;
    o.templateid = src.templateid;
    o.itemid = src.itemid;
    o.forwardto = src.forwardto;
    // An added item has no stored row behind it yet, so it carries "-1" where a stored item keeps
    // its own row id.
    o.inspobjectid = stored ? src.inspobjectid : std::optional<std::string>("-1");
    o.inspectionid = e.m_id;
    o.userid = signer.userid;
    o.create_by = signer.account;
    o.edit_by = signer.account;
    // Blanks go in first because the calls below fill only the units in use. After them, this
    // would wipe what they had written; without it, the columns of an unused trailer would stay
    // unset.
    const UnitColumns blank;
    putColumns(o, 1, blank);
    putColumns(o, 2, blank);
    // widgetUnit: the table the row widget is in; column: the unit whose columns it fills.
    const auto take = [&](int widgetUnit, int column) {
        // The widget wins whenever there is one, since it shows the state of the editor at the
        // moment of the save.
        if (const InspectionItem* row = e.getInspectionItem(widgetUnit, src.itemid)) {
            putColumns(o, column, columnsOf(*row));
            return;
        }
        FileTool::FileLog("the save found no row of item " + std::to_string(src.itemid.value_or(0)) + " on unit " +
                              std::to_string(widgetUnit) + "; its stored columns are kept",
                          LogLevel::Warn);
        // The fallback reads by column and not by widgetUnit. For a trailer item the widget on
        // unit 3 fills column 0; asking columnsOf for unit 3 would run into its default case and
        // return the columns of unit 2.
        putColumns(o, column, columnsOf(src, column));
    };
    // With one trailer, a trailer item takes column 0 from unit 3 and column 1 from unit 1, and
    // column 2 stays blank. With no trailer only column 0 is filled. Other items use column 0
    // alone, from unit 0.
    if (src.trailer == 1) {
        take(3, 0);
        if (trailers >= 1) take(1, 1);
        if (trailers >= 2) take(2, 2);
    } else {
        take(0, 0);
    }
    return o;
}

Signer signerOf(const SceneEditInspectionReport& e) { return {e.Account().value_or(""), userIdOf(e.UserId())}; }

}  // namespace

std::vector<inspection_object> SceneEditInspectionReport::getInspectionObject() const {
    const Signer signer = signerOf(*this);
    const int trailers = getLicCount();
    std::vector<inspection_object> rows;
    rows.reserve(_tractorTruckList.size() + _tempInsepectionItems.size() + _trailer1InspectionItemList.size() +
                 _trailer2InspectionItemList.size());
    // The stored rows come first and keep their ids; the added ones follow with "-1".
    for (const inspectionobjectEx2& src : _tractorTruckList) rows.push_back(itemRow(*this, src, true, signer, trailers));
    // The vector returned by the call lives until the loop ends, so its rows can be moved out
    // instead of copied.
    for (inspection_object& row : getNewInspObjectList1()) rows.push_back(std::move(row));
    return rows;
}

std::vector<inspection_object> SceneEditInspectionReport::getNewInspObjectList1() const {
    const Signer signer = signerOf(*this);
    const int trailers = getLicCount();
    std::vector<inspection_object> rows;
    // The three lists of items added in the editor, trailer lists included, all built with stored
    // as false.
    for (const auto* list : {&_tempInsepectionItems, &_trailer1InspectionItemList, &_trailer2InspectionItemList})
        for (const inspectionobjectEx2& src : *list) rows.push_back(itemRow(*this, src, false, signer, trailers));
    return rows;
}

// Makes one template row per element of _tempInsepectionItems. The two trailer lists contribute
// nothing here, although getNewInspObjectList1 does make item rows from them.
std::vector<template_object> SceneEditInspectionReport::getNewTemplateObjList1() const {
    std::vector<template_object> rows;
    for (const inspectionobjectEx2& src : _tempInsepectionItems) {
        template_object t;
        t.templateid = src.templateid;
        t.itemid = src.itemid;
        t.itemtype = src.itemtype;
        t.forwardto = src.forwardto;
        t.deficiencytype = 0;
        t.inspectionid = m_id;
        rows.push_back(std::move(t));
    }
    return rows;
}

std::vector<inspection_notes> SceneEditInspectionReport::newNoteRecords() const {
    std::vector<inspection_notes> notes;
    // The notes are copied into records of the stored type and the pending list stays as it is, so
    // a save that is stopped afterwards still finds its notes.
    for (const inspection_notesEx& pending : _tempInsepectionNotes) {
        inspection_notes note;
        ModelCopy::CopyProperty(pending, note, true);
        notes.push_back(std::move(note));
    }
    return notes;
}

// ---- The report record

std::optional<SceneEditInspectionReport::SaveNumbers> SceneEditInspectionReport::readSaveNumbers(
    std::string& badField) const {
    // The table ties each input to its label and to the member of n it fills. The result is all or
    // nothing: the first field that holds no number ends the method with its label in badField.
    // With an empty odometer and "abc" as width, the odometer reads as 0 and badField becomes
    // "Width".
    SaveNumbers n;
    const struct {
        const platform::ui::InputField* input;
        const char* label;
        double* into;
    } fields[] = {{OdometerInput, "Odometer", &n.odometer},   {HourInput, "Engine hours", &n.hour},
                  {HText, "Height", &n.hight0},               {WText, "Width", &n.width0},
                  {H1Text, "Trailer 1 height", &n.hight1},    {W1Text, "Trailer 1 width", &n.width1},
                  {H2Text, "Trailer 2 height", &n.hight2},    {W2Text, "Trailer 2 width", &n.width2}};
    for (const auto& f : fields) {
        const std::optional<double> value = decimalOf(f.input);
        if (!value) {
            badField = f.label;
            return std::nullopt;
        }
        *f.into = *value;
    }
    return n;
}

inspection_report SceneEditInspectionReport::newReportRecord(const SaveNumbers& numbers,
                                                              const std::string& imageName) const {
    const Signer signer = signerOf(*this);
    inspection_report r;
    r.inspectionid = m_id;
    r.vehicleid = getCurrentDropIntKey(VehicleNameDrop);
    r.vehiclename = getCurrentDropStrValue(VehicleNameDrop);
    r.companyname = textOf(CompanyNameInput);
    r.address = textOf(AddressInput);
    // 0 stands for the toggle being on, 1 for it being off or missing; the trip type follows the
    // same pattern.
    r.reporttype = DefautToggle && DefautToggle->isOn() ? 0 : 1;
    r.triptype = PreTripToggle && PreTripToggle->isOn() ? 0 : 1;
    if (std::optional<DateTime> time = DateTime::parse(textOf(TimeInput))) {
        r.inspectiontime = *time;
    } else {
        FileTool::FileLog("the inspection time \"" + textOf(TimeInput) + "\" does not read; the save's time is used",
                          LogLevel::Warn);
        r.inspectiontime = DateTime::now();
    }
    r.odometer = numbers.odometer;
    r.hour = numbers.hour;
    r.location = textOf(LocationInput);
    r.tractorlic0 = textOf(TralierText);
    r.jurisdiction0 = textOf(JurText);
    r.hight0 = numbers.hight0;
    r.width0 = numbers.width0;
    const std::optional<trailerEx> trailer1 = trailerOf(Tralier1Drop);
    // Without a chosen trailer the plate is empty and the id is -1, but jurisdiction, height and
    // width are still taken from their inputs. The second trailer is treated the same way.
    r.tractorlic1 = trailer1 ? trailer1->trailerlic.value_or("") : "";
    r.trailer1id = trailer1 ? trailer1->id.value_or(-1) : -1;
    r.jurisdiction1 = textOf(Jur1Text);
    r.hight1 = numbers.hight1;
    r.width1 = numbers.width1;
    const std::optional<trailerEx> trailer2 = trailerOf(Tralier2Drop);
    r.tractorlic2 = trailer2 ? trailer2->trailerlic.value_or("") : "";
    r.trailer2id = trailer2 ? trailer2->id.value_or(-1) : -1;
    r.jurisdiction2 = textOf(Jur2Text);
    r.hight2 = numbers.hight2;
    r.width2 = numbers.width2;
    r.otherdefect = "";
    r.enroutedefect = "";
    // Major outranks minor: 2 when the major toggle is on, whatever the minor one says, 1 for
    // minor alone and 0 for neither.
    r.inspectresult = MajorToggle && MajorToggle->isOn() ? 2 : (MinorToggle && MinorToggle->isOn() ? 1 : 0);
    r.deficiencytype = DefectToggle && DefectToggle->isOn() ? 1 : 0;
    r.inspector = getCurrentDropStrValue(InspectorDrop);
    r.assignuserid = getCurrentDropIntKey(InspectorDrop);
    // Read from the dropdown, so a caller must select the wanted status before the record is
    // built; onSaveDraft and OnSaveComplated do that first.
    r.status = getCurrentDropIntKey(StatusDrop);
    r.attatchment = imageName;
    // Repairer and driver both take the signed-in account, while the inspector and the assigned
    // user come from the inspector dropdown.
    r.repairer = signer.account;
    r.driver = signer.account;
    r.userid = signer.userid;
    r.change_his = "";
    r.cvip = textOf(CvipInput);
    // A date that does not read becomes a default DateTime without a log entry, unlike the
    // inspection time, which falls back to the present moment.
    r.cvipexpiration = DateTime::parse(textOf(CvipDateInput)).value_or(DateTime());
    r.operator_ = getCurrentDropStrValue(OperatorNameDrop);
    r.employee = getCurrentDropStrValue(EmployeeInputDrop);
    return r;
}

// ---- Counts and changes

int SceneEditInspectionReport::countCheckedItems() const {
    // An item is done when it is checked, when it is marked defective, or when its row may be
    // saved unchecked.
    const auto done = [](const InspectionItem* row) {
        return row->CanSaveWithoutChecked || (row->_data && (row->_data->isChecked || row->_data->CheckD));
    };
    int count = 0;
    // A hidden row of these two tables counts as done, because requiredCheckedItems always asks
    // for the tractor items and one set of trailer items. Leaving hidden rows out would put the
    // required number out of reach.
    for (const auto* list : {&_tractorItems, &_tralierItems})
        for (const InspectionItem* row : *list)
            if (row && (!row->node().activeInHierarchy() || done(row))) ++count;
    // Here a hidden row adds nothing, since the required number grows only with the trailers
    // attached. Counting hidden rows could make up for items still open elsewhere.
    for (const auto* list : {&_tralier1Items, &_tralier2Items})
        for (const InspectionItem* row : *list)
            if (row && row->node().activeInHierarchy() && done(row)) ++count;
    return count;
}

int SceneEditInspectionReport::requiredCheckedItems(int trailerCount) const {
    // The trailer items are required once for unit 3 and once more per attached trailer. With 20
    // tractor items, 10 trailer items and no enroute ones, a single trailer gives 20 + 2 * 10 =
    // 40.
    return m_tractoritem_count + m_tractoritem_enroute_count +
           (trailerCount + 1) * (m_traileritem_count + m_traileritem_enroute_count);
}

bool SceneEditInspectionReport::additionalInfoChanged() const {
    if (!reportAdditionalInfo) return false;
    // When the stored record has the same qorguid, only the info text decides, and an absent text
    // equals an empty one. So opening the information without altering it does not count as a
    // change.
    const std::optional<t_report_additional_info> stored = QorSqliteTool::getAdditionalInfoByReportId(m_id);
    if (stored && stored->qorguid == reportAdditionalInfo->qorguid)
        return stored->info.value_or("") != reportAdditionalInfo->info.value_or("");
    // Not stored yet: a change when it holds a note or a driver.
    return !reportAdditionalInfo->getNotes().empty() || !reportAdditionalInfo->signDriverAccounts().empty();
}
