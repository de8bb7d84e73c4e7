/*
 * Opens the inspection form, fills it, locks it according to m_isreadonly, wires its buttons and
 * toggles, and asks about saving on the way out. InitEnd1 reads the navigation parameters, then
 * initdata either sets the defaults of a new report or copies a stored one into the controls. The
 * locks go on after the data, because loading a stored report switches some controls on again.
 * built_ tells the later steps whether the form was filled, and they stop when it was not.
 * Callbacks that use the screen hold a weak reference, since they may run after it is gone.
 */
#include "scenes/report_editor/SceneEditInspectionReport.h"

#include <algorithm>
#include <memory>

#include "data/FileTool.h"
#include "data/QorVar.h"
#include "data/StringUtil.h"
#include "data/ValueText.h"
#include "data/VarnuEnum.h"
#include "data/inspectionreportEx.h"
#include "data/inspectionreportEx2.h"
#include "host/SceneManagerTool.h"
#include "host/SceneOpening.h"
#include "host/UiTool.h"
#include "host/UnDestoryWrapper.h"
#include "host/VeskTrigger.h"
#include "host/VeskViewApi.h"
#include "net/QorApi.h"
#include "operations/QorSqliteTool+Queries.h"
#include "platform/Templates.h"
#include "platform/ui/ScrollView.h"
#include "widgets/DatePicker.h"
#include "widgets/MyOptionDataInt.h"
#include "widgets/PhotoPanelFields.h"
#include "widgets/VeskDropDown.h"
#include "widgets/VeskInputField.h"

using platform::Node;
using platform::ui::EventData;
using VarnuEnum::ActionEventType;

namespace {

// Tries the number types in turn and text last. Text counts only if all of it is a number: "12.5"
// gives 12.5, while for "12.5km" stod uses 4 of the 6 characters and the result is empty. Text
// that stod rejects by throwing, such as "abc", also ends as no value.
std::optional<double> paramDouble(const std::any& value) {
    if (const auto* d = std::any_cast<double>(&value)) return *d;
    if (const auto* od = std::any_cast<std::optional<double>>(&value)) return *od;
    if (const auto* f = std::any_cast<float>(&value)) return static_cast<double>(*f);
    if (std::optional<int> i = SceneOpening::NavigationInt(value)) return static_cast<double>(*i);
    if (const auto* s = std::any_cast<std::string>(&value)) {
        try {
            std::size_t used = 0;
            const double d = std::stod(*s, &used);
            if (used == s->size()) return d;
        } catch (...) {
        }
    }
    return std::nullopt;
}

// An empty result lets the caller choose the default, as InitEnd1 does with "-1" for a missing
// report id. A whole number is accepted as well, so 42 arrives as "42".
std::optional<std::string> paramText(const std::any& value) {
    if (!value.has_value()) return std::nullopt;
    if (const auto* s = std::any_cast<std::string>(&value)) return *s;
    if (const auto* os = std::any_cast<std::optional<std::string>>(&value)) return *os;
    if (const auto* c = std::any_cast<const char*>(&value)) return std::string(*c);
    if (std::optional<int> i = SceneOpening::NavigationInt(value)) return std::to_string(*i);
    return std::nullopt;
}

// The report list row handed over as "inspectionreportEx", in the forms the callers pass it.
const inspectionreportEx* reportRow(const std::any& value) {
    // any_cast matches the exact type held, so the derived row and the optional forms each need
    // their own test. The result points into the any that was passed in, which must therefore
    // outlive it.
    if (const auto* row = std::any_cast<inspectionreportEx>(&value)) return row;
    if (const auto* row2 = std::any_cast<inspectionreportEx2>(&value)) return row2;
    if (const auto* opt = std::any_cast<std::optional<inspectionreportEx>>(&value)) return *opt ? &**opt : nullptr;
    if (const auto* opt2 = std::any_cast<std::optional<inspectionreportEx2>>(&value)) return *opt2 ? &**opt2 : nullptr;
    return nullptr;
}

// An absent number leaves the field blank instead of showing 0.
std::string numberText(const std::optional<double>& value) { return value ? ValueText::formatDouble(*value) : ""; }

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty: an empty string is found at every
// position and the loop would not end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

void setInput(platform::ui::InputField* input, const std::string& text) {
    if (input) input->setText(text);
}

void setShown(Node* node, bool shown) {
    if (node) node->setActive(shown);
}

}  // namespace

QorApi* SceneEditInspectionReport::api() const { return UnDestoryWrapper::Api(); }

// Without a Root the component's own node stands in, so the message box in beforExit still has a
// parent to use.
Node* SceneEditInspectionReport::rootNode() const { return Root ? &Root->node() : &node(); }

// Both forms occur: a missing inspectionid parameter becomes "-1", and a list row without an id
// gives an empty string.
bool SceneEditInspectionReport::isNewInspection() const { return m_id.empty() || m_id == "-1"; }

void SceneEditInspectionReport::inituserinfo() {
    if (QorApi* callApi = api()) m_alloperinfo = callApi->initOper();
}

// Without an api the list from the previous call stays as it is.
void SceneEditInspectionReport::initTractorTableByinspectionid(const std::string& inspectionid) {
    if (QorApi* callApi = api()) _tractorTruckListByInspection = callApi->getTractorTruckByReportExForTrip(inspectionid);
}

void SceneEditInspectionReport::triggerrestore(int) {}

// Drops the unsaved working state; beforExit calls it when the user leaves without saving.
void SceneEditInspectionReport::ClearTempData() {
    _truckTemplate.reset();
    _tempInsepectionNotes.clear();
    _tempInsepectionItems.clear();
    _tempObjs.clear();
    _tempOldSelect.reset();
}

void SceneEditInspectionReport::relayoutForm() { Relayout(); }

// ---- Start

// The set-up reads the database, so it waits, as every screen's start does, for the seed
// files to be in place.
void SceneEditInspectionReport::InitEnd() {
    InitEnd1();
    // When the report was not found, initdata has already started the way back, so the scroll
    // position is left alone.
    if (!built_) return;
    if (MainScrollRect)
        if (Node* content = MainScrollRect->content()) content->rectTransform().setAnchoredPosition({0, 0});
    // The refresh is handed to RunMethodAsync, and the screen may be closed by the time it runs,
    // hence the weak reference and the second test of MainScrollRect.
    const platform::Weak<SceneEditInspectionReport> self(this);
    UiTool::RunMethodAsync(QorVar::unDestoryWrapper, [self] {
        if (SceneEditInspectionReport* scene = self.get())
            if (scene->MainScrollRect) scene->MainScrollRect->Refresh(true);
    });
}

void SceneEditInspectionReport::InitEnd1() {
    // Holding the shared pointer in a local keeps the parameters alive for the whole method, even
    // if a step replaces the member. With no data at all, received returns an empty any and each
    // parameter takes its default.
    std::shared_ptr<::SceneData> data = SceneData;
    const auto received = [&data](const char* key) { return data ? data->GetReceiceData(key) : std::any(); };
    // 1. The parameters, with their defaults.
    m_templateid = SceneOpening::NavigationInt(received("templateid")).value_or(-1);
    if (std::optional<int> unit = SceneOpening::NavigationInt(received("vehicleid"))) m_vehicleid = unit;
    else m_vehicleid = std::nullopt;
    m_inspectionid = paramText(received("inspectionid")).value_or("-1");
    m_isreadonly = SceneOpening::NavigationInt(received("isreadonly"));
    m_clear = SceneOpening::NavigationInt(received("clear")).value_or(-1);
    m_noitem = SceneOpening::NavigationInt(received("noitem")).value_or(-1);
    // 2.
    if (m_clear == 1) _tempObjs.clear();
    // 3. The list row wins over the two ids.
    const std::any listRow = received("inspectionreportEx");
    // The row replaces both values even where its own are absent: a row without a unit clears
    // m_vehicleid, and one without an id gives an empty m_inspectionid, which counts as a new
    // report. The row points into listRow, which is kept in a local for that reason.
    if (const inspectionreportEx* row = reportRow(listRow)) {
        m_vehicleid = row->vehicleid;
        m_inspectionid = row->inspectionid.value_or("");
    }
    // The notes and the history show what was typed, mark-up included.
    if (NotesText) NotesText->setRichText(false);
    if (HistoryText) HistoryText->setRichText(false);
    // 4. The two statuses.
    if (StatusDrop) {
        // The options have to exist before initdata, because loadStoredReport finds the stored
        // status by its key. Draft stands first, so index 0 makes it the default for a new report.
        StatusDrop->clearOptions();
        StatusDrop->addOption(std::make_shared<MyOptionDataInt>(kDraftText, kStatusDraft));
        StatusDrop->addOption(std::make_shared<MyOptionDataInt>(kCompletedText, kStatusCompleted));
        StatusDrop->setValueWithoutNotify(0);
        StatusDrop->refreshShownValue();
    }
    // 5. Readings and location handed over.
    m_odometer = paramDouble(received("odometer"));
    m_hour = paramDouble(received("hour"));
    // -1.0 marks a reading that was not handed over, as opposed to one that was given but could
    // not be read, which stays empty. The tests below compare with -1.0 so that a field without a
    // parameter is not touched.
    if (!received("odometer").has_value()) m_odometer = -1.0;
    if (!received("hour").has_value()) m_hour = -1.0;
    m_location = paramText(received("location"));
    if (m_hour != std::optional<double>(-1.0) && HourInput) HourInput->setText(StringUtil::GetDoubleStr(m_hour, 2));
    if (m_odometer != std::optional<double>(-1.0) && OdometerInput)
        OdometerInput->setText(StringUtil::GetDoubleStr(m_odometer, 2));
    // 6. Trailer masks.
    const bool locked = m_isreadonly == 1 || m_isreadonly == 2;
    setShown(Trailer1ToggleMask, locked);
    setShown(Trailer2ToggleMask, locked);
    // Trailer 1 starts out not removable; onExpandTralier2Toggle releases its toggle once the
    // section of trailer 2 is closed.
    if (!locked && ExpandTralier1Toggle) ExpandTralier1Toggle->setInteractable(false);
    // 7. The data; a report id that names no live report leaves the editor unbuilt.
    initdata(m_inspectionid);
    if (!built_) return;
    // 8. The mode's locks.
    if (m_isreadonly == 1) applyMode1();
    else if (m_isreadonly == 2) applyMode2();
    // 9.
    setShown(AddItemBtn, m_noitem != 1);
    // 10.
    bindControls();
    // 11.
    if (locked || _reportType == 1) return;
    // 12. Empty trailer sections close through their handlers.
    if (Tralier2Drop && Tralier2Drop->value() == 0 && ExpandTralier2Toggle) ExpandTralier2Toggle->setIsOn(false);
    if (Tralier1Drop && Tralier1Drop->value() == 0 && ExpandTralier1Toggle) ExpandTralier1Toggle->setIsOn(false);
}

void SceneEditInspectionReport::initdata(const std::string& tmpid) {
    ShowLoading();
    m_tractoritem_count = 0;
    m_traileritem_count = 0;
    // isNewInspection reads m_id, so it has to be set before the new or stored branch is chosen.
    // The account below is needed early as well: the trailer query and both branches use
    // m_edit_by.
    m_id = tmpid;
    m_driver = UserName().value_or("");
    m_edit_by = Account().value_or("");
    inituserinfo();
    setShown(AddItemBtn, m_noitem != 1);

    // Trailers of the account's recent reports, newest first.
    trailerids.clear();
    // Ids that are absent, 0 or negative are skipped and the first occurrence decides the
    // position: reports with the trailers (7, 0) and then (7, 9) give 7, 9.
    for (const inspection_report& report : QorSqliteTool::getInspectionReportForTrailer(m_edit_by, "2"))
        for (const std::optional<int32_t>& id : {report.trailer1id, report.trailer2id})
            if (id && *id > 0 && std::find(trailerids.begin(), trailerids.end(), std::optional<int>(*id)) == trailerids.end())
                trailerids.push_back(*id);

    reportAdditionalInfo = QorSqliteTool::getAdditionalInfoByReportId(m_id);
    if (isNewInspection()) {
        // Whatever was found under the placeholder id does not belong to this report;
        // newReportDefaults puts a fresh record in its place.
        reportAdditionalInfo.reset();
        newReportDefaults();
    } else if (!loadStoredReport()) {
        // built_ is not set on this path, and InitEnd1 and InitEnd test it to skip the remaining
        // set-up. The loading display is taken down here because this branch returns before the
        // common end.
        HideLoading();
        alert(kReportNotFoundText);
        BackPreScence();
        return;
    }
    built_ = true;
    // The group around the scan choice follows the state of ExpandToggle once, since its handler
    // is not connected yet. A missing ExpandToggle counts as closed.
    if (ScanToggle)
        if (platform::ui::ToggleGroup* group = ScanToggle->group()) group->node().setActive(ExpandToggle && ExpandToggle->isOn());
    _initEnd = true;
    HideLoading();
}

// Builds the record in memory only, for a new report or for a stored one that has none. Creation
// and edit time are copied from one reading of the clock, so they are equal on a fresh record.
t_report_additional_info SceneEditInspectionReport::NewAdditionalInfo(const std::string& inspectionid,
                                                                      const std::string& account) {
    t_report_additional_info info;
    info.inspectionid = inspectionid;
    info.info = "";
    info.ftype = 0;
    info.edit_by = account;
    info.create_by = account;
    info.edit_dt = DateTime::now();
    info.create_dt = info.edit_dt;
    info.qorguid = QorVar::NewGuid();
    info.local_status = 1;
    return info;
}

// The order matters for the report id and account: initdata has set both before this runs. The
// trailers get -1, the value that lockUnderContent treats as an empty slot.
void SceneEditInspectionReport::newReportDefaults() {
    reportAdditionalInfo = NewAdditionalInfo(m_id, m_edit_by);
    InitOper(m_edit_by);
    InitEmployee(m_edit_by, "");
    InitLic1(-1);
    InitLic2(-1);
    InitDevices(m_vehicleid);
    InitLocation(m_location);
    InitAssignInspector(m_edit_by);
    if (QorApi* callApi = api()) setInput(TimeInput, callApi->getCurrentDateTime());
    if (DefautToggle) DefautToggle->setIsOn(true);
    // Called directly because bindControls connects ScanToggle to this method only after the data
    // is in place.
    OnChangeReportType(false);
    if (PreTripToggle) PreTripToggle->setIsOnWithoutNotify(true);
}

// Returns false only before any control has been changed, when there is no api or no report under
// m_id. After that point absent values are shown as blanks and do not stop the load.
bool SceneEditInspectionReport::loadStoredReport() {
    QorApi* callApi = api();
    const std::optional<inspection_report2> found = callApi ? callApi->initInspectionById(m_id) : std::nullopt;
    if (!found) return false;
    const inspection_report2& report = *found;

    if (reportAdditionalInfo) {
        if (NotesText) NotesText->setText(NotesDisplayText(reportAdditionalInfo->getNotes()));
    } else {
        reportAdditionalInfo = NewAdditionalInfo(m_id, m_edit_by);
    }
    // In mode 2 an account other than the report's driver is added to the signing drivers on
    // opening. The list is searched and extended in lower case, so "AB12" is stored as "ab12" and
    // a second opening does not add it twice.
    if (m_isreadonly == 2 && report.driver.value_or("") != m_edit_by) {
        const std::string lower = StringUtil::ToLower(m_edit_by);
        const std::vector<std::string> drivers = reportAdditionalInfo->signDriverAccountsList();
        if (std::find(drivers.begin(), drivers.end(), lower) == drivers.end()) {
            reportAdditionalInfo->addDriverAccount(lower);
            // A record that still carries the 1 from NewAdditionalInfo keeps it; any other value
            // becomes 2 once the driver is added.
            if (reportAdditionalInfo->local_status != 1) reportAdditionalInfo->local_status = 2;
        }
    }

    m_templateid = report.templateid;
    m_maintitle = kTitlePrefix + report.inspectionname.value_or("");
    if (NavigationBar) NavigationBar->SetTitle(m_maintitle);
    setInput(CompanyNameInput, report.companyname.value_or(""));
    setInput(AddressInput, report.address.value_or(""));
    // The toggles are set silently and OnChangeReportType is then called once with the stored
    // type, so the form follows the report whatever the toggles showed before.
    if (DefautToggle && report.reporttype == 0) DefautToggle->setIsOnWithoutNotify(true);
    if (ScanToggle && report.reporttype == 1) ScanToggle->setIsOnWithoutNotify(true);
    OnChangeReportType(report.reporttype == 1);
    if (PreTripToggle && report.triptype == 0) PreTripToggle->setIsOnWithoutNotify(true);
    else if (PostTripToggle && report.triptype == 1) PostTripToggle->setIsOnWithoutNotify(true);
    if (report.inspectiontime) setInput(TimeInput, report.inspectiontime->format("yyyy-MM-dd HH:mm:ss"));
    setInput(CvipInput, report.cvip.value_or(""));
    setInput(CvipDateInput, report.cvipexpiration ? report.cvipexpiration->format("yyyy-MM-dd HH:mm:ss") : "");
    // The first option with the stored text wins, and index 0 is taken if none matches. An absent
    // location is compared as an empty text.
    if (LocationDrop) {
        int index = 0;
        const auto& options = LocationDrop->options();
        for (std::size_t i = 0; i < options.size(); ++i)
            if (options[i]->text == report.location.value_or("")) {
                index = static_cast<int>(i);
                break;
            }
        LocationDrop->setValue(index);
    }
    // Written after the list's value, so the stored text stands in the field even when no option
    // matched it.
    setInput(LocationInput, report.location.value_or(""));
    setInput(TralierText, report.tractorlic0.value_or(""));
    setInput(JurText, report.jurisdiction0.value_or(""));
    setInput(HText, numberText(report.hight0));
    setInput(WText, numberText(report.width0));
    setInput(Jur1Text, report.jurisdiction1.value_or(""));
    setInput(H1Text, numberText(report.hight1));
    setInput(W1Text, numberText(report.width1));
    setInput(Jur2Text, report.jurisdiction2.value_or(""));
    setInput(H2Text, numberText(report.hight2));
    setInput(W2Text, numberText(report.width2));
    // Unlike the location, a missing or unknown status does not reset the list: it stays at index
    // 0, Draft, as set in InitEnd1.
    if (StatusDrop) {
        const auto& options = StatusDrop->options();
        for (std::size_t i = 0; i < options.size(); ++i)
            if (const auto* keyed = dynamic_cast<const MyOptionDataInt*>(options[i].get()))
                if (keyed->Key && report.status && *keyed->Key == *report.status) StatusDrop->setValue(static_cast<int>(i));
    }
    InitOper(report.operator_.value_or(""));
    InitEmployee(report.operator_.value_or(""), report.employee.value_or(""));
    setInput(CameraPathInput, report.attatchment.value_or(""));
    // Rich text is off for this field, so a stored "<br/>" would appear as typed characters;
    // "a<br/>b" becomes two lines instead.
    if (HistoryText) HistoryText->setText(replaceAll(report.change_his.value_or(""), "<br/>", "\r\n"));
    if (OperatorNameDrop) OperatorNameDrop->setInteractable(true);
    if (EmployeeInputDrop) EmployeeInputDrop->setInteractable(true);
    InitLic1(report.trailer1id);
    InitLic2(report.trailer2id);
    InitDevices(report.vehicleid);
    const std::string odometer = StringUtil::GetDoubleStr(report.odometer, 2);
    const std::string hour = StringUtil::GetDoubleStr(report.hour, 2);
    setInput(OdometerInput, odometer);
    setInput(HourInput, hour);
    // oldValue takes the formatted text so that it equals what the field shows, while oldOdometer
    // and oldHour keep the stored numbers without formatting.
    if (OdometerInput) OdometerInput->oldValue = odometer;
    if (HourInput) HourInput->oldValue = hour;
    oldOdometer = report.odometer;
    oldHour = report.hour;
    InitLocation(report.location);
    InitAssignInspector(report.inspector.value_or(""));
    OnChangeReportType(report.reporttype == 1);
    return true;
}

// ---- Modes

void SceneEditInspectionReport::lockUnderContent(int mode) {
    // Mode 1 locks the form; mode 2 leaves out the item toggles, the notes field and the trailer
    // slots that are still empty. Only controls below the scroll content are reached, so the
    // callers handle the buttons themselves.
    Node* content = MainScrollRect ? MainScrollRect->content() : nullptr;
    if (!content) return;
    // The items of a dropdown's list template are the list's, not the form's: locking them
    // would make every list opened later unusable.
    const auto inDropdownList = [](const platform::Component* c) {
        // The walk starts at the parent, so a dropdown does not count as lying inside its own list
        // and still gets locked.
        for (const Node* n = c->node().parent(); n; n = n->parent())
            if (n->getComponent<platform::ui::Dropdown>()) return true;
        return false;
    };
    // An absent trailer id reads as -1 and counts as empty, while 0 and above count as filled. The
    // comparison is by node, because the control being locked and the member may be different
    // components on the same node. Controls outside the two slots give false.
    const auto slotEmpty = [this](const platform::Component* c) {
        const Node* n = &c->node();
        const auto is = [n](const platform::Component* other) { return other && &other->node() == n; };
        if (is(Tralier1Drop) || is(Tralier1DropTemp) || is(Tralier1Input)) return m_vehicleid1.value_or(-1) < 0;
        if (is(Tralier2Drop) || is(Tralier2DropTemp) || is(Tralier2Input)) return m_vehicleid2.value_or(-1) < 0;
        return false;
    };
    for (platform::ui::Toggle* toggle : content->getComponentsInChildren<platform::ui::Toggle>(true)) {
        // ExpandToggle stays usable so that the folded part of a locked form can still be opened
        // and read.
        if (toggle == ExpandToggle || inDropdownList(toggle)) continue;
        // rfind with position 0 is a test for the beginning of the name: "Item3" is left alone in
        // mode 2, "MyItem" is locked.
        if (mode == 2 && toggle->node().name().rfind("Item", 0) == 0) continue;
        toggle->setInteractable(false);
    }
    for (platform::ui::Dropdown* drop : content->getComponentsInChildren<platform::ui::Dropdown>(true)) {
        if (inDropdownList(drop)) continue;
        // This sets the state both ways: in mode 2 it switches the list of an empty trailer slot
        // on again, even if the caller has just disabled it.
        drop->setInteractable(mode == 2 && slotEmpty(drop));
    }
    for (platform::ui::InputField* input : content->getComponentsInChildren<platform::ui::InputField>(true)) {
        if (inDropdownList(input)) continue;
        // These two are made read-only instead of being disabled, so their text cannot be edited
        // although the fields stay interactable.
        if (input == CompanyNameInput || input == AddressInput) {
            input->setInteractable(true);
            input->setReadOnly(true);
            continue;
        }
        // Skipped fields keep the state they had; they are not switched on as the lists are.
        if (mode == 2 && dynamic_cast<VeskInputField*>(input) && (input == NotesInput || slotEmpty(input))) continue;
        input->setInteractable(false);
    }
}

void SceneEditInspectionReport::applyMode1() {
    setShown(CancelBtn, true);
    setShown(SaveDraftBtn, false);
    setShown(CompleteNewBtn, false);
    setShown(SaveBtn, false);
    // The parent is hidden too, so no empty bar remains; applyMode2 has to show it again, since a
    // button below an inactive parent stays invisible.
    if (SaveBtn && SaveBtn->parent()) SaveBtn->parent()->setActive(false);
    setShown(AddNotesBar, false);
    if (OperatorNameDrop) OperatorNameDrop->setInteractable(false);
    if (EmployeeInputDrop) EmployeeInputDrop->setInteractable(false);
    if (CameraBtn)
        if (auto* button = CameraBtn->getComponent<platform::ui::Selectable>()) button->setInteractable(false);
    lockUnderContent(1);
    UiTool::Hide(DeficiencyHidenItems);
    SetInspectionTimeEnabled(false);
}

void SceneEditInspectionReport::applyMode2() {
    SetInspectionTimeEnabled(false);
    setShown(CancelBtn, true);
    setShown(SaveBtn, true);
    if (SaveBtn && SaveBtn->parent()) SaveBtn->parent()->setActive(true);
    setShown(AddNotesBar, true);
    setShown(SaveDraftBtn, false);
    setShown(CompleteNewBtn, false);
    if (CameraBtn)
        if (auto* button = CameraBtn->getComponent<platform::ui::Selectable>()) button->setInteractable(false);
    // These are switched off first and lockUnderContent runs after them, since it gives back the
    // trailer lists whose slot is empty. In the other order those would end up disabled. The loop
    // also covers a list that lies outside the scroll content.
    for (platform::ui::Selectable* s : std::initializer_list<platform::ui::Selectable*>{
             OperatorNameDrop, EmployeeInputDrop, Tralier1Drop, Tralier2Drop, Tralier1DropTemp, Tralier2DropTemp,
             TemplateDrop})
        if (s) s->setInteractable(false);
    lockUnderContent(2);
    UiTool::Hide(DeficiencyHidenItems);
}

// ---- Section toggles

void SceneEditInspectionReport::setTrailerSectionLabel(platform::ui::Toggle* toggle, const std::string& text) {
    // The text is changed only if the toggle has a child named "Label" with a text component;
    // otherwise nothing happens.
    if (!toggle) return;
    if (Node* label = toggle->node().findChild("Label"))
        if (auto* t = label->getComponent<platform::ui::Text>()) t->setText(text);
}

void SceneEditInspectionReport::onExpandToggle(bool isOn) {
    for (Node* item : ExpandItems) setShown(item, isOn);
    relayoutForm();
}

void SceneEditInspectionReport::onExpandTralier1Toggle(bool isOn) {
    setTrailerSectionLabel(ExpandTralier1Toggle, isOn ? "Del Trailer1" : "Add Trailer1");
    // Opening the section must not reveal the nodes in AlwaysHidenItems, so they are left out both
    // when showing and when hiding.
    for (Node* item : ExpandTralier1Items)
        if (std::find(AlwaysHidenItems.begin(), AlwaysHidenItems.end(), item) == AlwaysHidenItems.end())
            setShown(item, isOn);
    // Closing the section also removes the trailer. setValue is used with its notification so that
    // listeners of the list learn of the change, and the test for a value above 0 avoids a
    // needless one when nothing was chosen.
    if (!isOn && Tralier1Drop && Tralier1Drop->value() > 0) Tralier1Drop->setValue(0);
    relayoutForm();
}

void SceneEditInspectionReport::onExpandTralier2Toggle(bool isOn) {
    setTrailerSectionLabel(ExpandTralier2Toggle, isOn ? "Del Trailer2" : "Add Trailer2");
    for (Node* item : ExpandTralier2Items)
        if (std::find(AlwaysHidenItems.begin(), AlwaysHidenItems.end(), item) == AlwaysHidenItems.end())
            setShown(item, isOn);
    if (!isOn && Tralier2Drop && Tralier2Drop->value() > 0) Tralier2Drop->setValue(0);
    // Trailer 1 cannot be removed while trailer 2 is shown.
    if (ExpandTralier1Toggle) ExpandTralier1Toggle->setInteractable(!isOn);
    relayoutForm();
}

// ---- Leaving

bool SceneEditInspectionReport::beforExit() {
    // The result is false on every path, because leaving is done by the leave callback, either at
    // once or from the message box. A status that is absent compares unequal to both constants and
    // leaves without a question.
    const std::optional<int> status = getCurrentDropIntKey(StatusDrop);
    const platform::Weak<SceneEditInspectionReport> self(this);
    // Going back does not depend on the screen: if it is already gone, only the clearing is
    // skipped.
    const auto leave = [self] {
        if (SceneEditInspectionReport* scene = self.get()) scene->ClearTempData();
        SceneManagerTool::BackPreScence();
    };
    const auto ask = [&](const char* question, void (SceneEditInspectionReport::*save)()) {
        VeskViewApi::MessageBox(
            question,
            [self, save] {
                // The save runs through the same StoreActions as the save buttons, so it cannot
                // run beside a store they started. leave is not called on this answer; what
                // follows is up to the save method.
                if (SceneEditInspectionReport* scene = self.get()) scene->StoreActions.run([scene, save] { (scene->*save)(); });
            },
            rootNode(), leave, "Yes", "No", "", true, 4, [] {}, "Cancel");
    };
    // A draft asks in any mode, a completed report only in mode 2, where notes and empty trailer
    // slots can still be filled in.
    if (status == kStatusDraft) ask(kSaveDraftQuestion, &SceneEditInspectionReport::onSaveDraft);
    else if (status == kStatusCompleted && m_isreadonly == 2) ask(kSaveQuestion, &SceneEditInspectionReport::onSave);
    else leave();
    return false;
}

// ---- Bindings

void SceneEditInspectionReport::bindControls() {
    // Runs once per set-up, from InitEnd1; a second run would connect the toggle handlers again,
    // and each change would then be handled twice.
    const platform::Weak<SceneEditInspectionReport> self(this);
    // A button that is not set is passed over, so a layout without it still works. The weak
    // reference is resolved at the click, not at the binding.
    const auto click = [self](Node* button, void (SceneEditInspectionReport::*action)()) {
        if (!button) return;
        VeskTrigger::BindEvent(button, ActionEventType::OnClick, [self, action](Node*, EventData&) {
            if (SceneEditInspectionReport* scene = self.get()) (scene->*action)();
        });
    };
    // Save, Save draft and Complete: one store at a time, none again until it has ended.
    const auto store = [self](Node* button, void (SceneEditInspectionReport::*action)()) {
        if (!button || !self.get()) return;
        VeskTrigger::BindAction(button, self.get()->StoreActions, [self, action](Node*, EventData&) {
            if (SceneEditInspectionReport* scene = self.get()) (scene->*action)();
        });
    };
    const auto toggled = [self](platform::ui::Toggle* toggle, void (SceneEditInspectionReport::*action)(bool)) {
        if (!toggle) return;
        toggle->onValueChanged().connect([self, action](bool isOn) {
            if (SceneEditInspectionReport* scene = self.get()) (scene->*action)(isOn);
        });
    };
    // ScanToggle alone supplies the report type: on means type 1, off means type 0, so
    // DefautToggle needs no handler here.
    toggled(ScanToggle, &SceneEditInspectionReport::OnChangeReportType);
    if (AdditionalDriverBtn) VeskTrigger::BindEvent(AdditionalDriverBtn, ActionEventType::OnClick, [](Node*, EventData&) {});
    click(AddNotesBtn, &SceneEditInspectionReport::onAddNotes);
    bindTrailerSlot(1);
    bindTrailerSlot(2);
    click(AddItemBtn, &SceneEditInspectionReport::onAddItem);
    click(CheckAllItemBtn, &SceneEditInspectionReport::CheckAllItem);
    store(SaveBtn, &SceneEditInspectionReport::onSave);
    // beforExit returns a bool and so does not fit the void method pointer that click takes; its
    // result is not needed here.
    if (CancelBtn)
        VeskTrigger::BindEvent(CancelBtn, ActionEventType::OnClick, [self](Node*, EventData&) {
            if (SceneEditInspectionReport* scene = self.get()) scene->beforExit();
        });
    store(SaveDraftBtn, &SceneEditInspectionReport::onSaveDraft);
    store(CompleteNewBtn, &SceneEditInspectionReport::OnSaveComplated);
    click(CameraBtn, &SceneEditInspectionReport::OnOpenCamera);
    if (CameraImage) click(&CameraImage->node(), &SceneEditInspectionReport::onCameraImageClick);
    if (TimeInputPicker) {
        // The picker keeps these callbacks, so they too look the screen up on each call and do
        // nothing once it is gone.
        TimeInputPicker->DatePickerEnd = [self](const std::string& text) {
            if (SceneEditInspectionReport* scene = self.get()) scene->onTimePicked(text);
        };
        TimeInputPicker->_showOrHideCallback = [self] {
            if (SceneEditInspectionReport* scene = self.get()) scene->onPickerShownOrHidden();
        };
    }
    if (TimeInput) click(&TimeInput->node(), &SceneEditInspectionReport::onTimeInputClick);
    toggled(ExpandToggle, &SceneEditInspectionReport::onExpandToggle);
    toggled(ExpandTralier1Toggle, &SceneEditInspectionReport::onExpandTralier1Toggle);
    toggled(ExpandTralier2Toggle, &SceneEditInspectionReport::onExpandTralier2Toggle);
}

// ---- Registration

void SceneEditInspectionReport::RegisterComponents() {
    using S = SceneEditInspectionReport;
    // The fields of the base class and of the photo panel are added to the same type before this
    // screen's own. Each name is plain text that the compiler does not check against the member
    // beside it, so the pairs have to be kept in step by hand.
    auto type = RegisterPhotoPanelFields(SceneBase::registerFields(platform::registerComponent<S>("SceneEditInspectionReport")));
    type.field("CancelBtn", &S::CancelBtn)
        .field("SaveBtn", &S::SaveBtn)
        .field("SaveDraftBtn", &S::SaveDraftBtn)
        .field("CompleteNewBtn", &S::CompleteNewBtn)
        .field("AdditionalDriverBtn", &S::AdditionalDriverBtn)
        .field("AddItemBtn", &S::AddItemBtn)
        .field("CheckAllItemBtn", &S::CheckAllItemBtn)
        .field("CameraBtn", &S::CameraBtn)
        .field("AddNotesBtn", &S::AddNotesBtn)
        .field("ExpandToggle", &S::ExpandToggle)
        .field("ExpandTralier1Toggle", &S::ExpandTralier1Toggle)
        .field("ExpandTralier2Toggle", &S::ExpandTralier2Toggle)
        .field("ExpandItems", &S::ExpandItems)
        .field("ExpandTralier1Items", &S::ExpandTralier1Items)
        .field("ExpandTralier2Items", &S::ExpandTralier2Items)
        .field("AlwaysHidenItems", &S::AlwaysHidenItems)
        .field("DeficiencyHidenItems", &S::DeficiencyHidenItems)
        .field("NormalGames", &S::NormalGames)
        .field("VehicleNameDrop", &S::VehicleNameDrop)
        .field("CompanyNameInput", &S::CompanyNameInput)
        .field("AddressInput", &S::AddressInput)
        .field("StatusDrop", &S::StatusDrop)
        .field("TypeToggleGroup", &S::TypeToggleGroup)
        .field("DefautToggle", &S::DefautToggle)
        .field("ScanToggle", &S::ScanToggle)
        .field("CameraPanel", &S::CameraPanel)
        .field("CameraPathInput", &S::CameraPathInput)
        .field("TripToggleGroup", &S::TripToggleGroup)
        .field("PreTripToggle", &S::PreTripToggle)
        .field("PostTripToggle", &S::PostTripToggle)
        .field("OdometerInput", &S::OdometerInput)
        .field("HourInput", &S::HourInput)
        .field("TimeInput", &S::TimeInput)
        .field("TimeInputBar", &S::TimeInputBar)
        .field("TimeInputPicker", &S::TimeInputPicker)
        .field("LocationDrop", &S::LocationDrop)
        .field("LocationInput", &S::LocationInput)
        .field("CvipInput", &S::CvipInput)
        .field("CvipDateInput", &S::CvipDateInput)
        .field("OperatorNameDrop", &S::OperatorNameDrop)
        .field("EmployeeInputDrop", &S::EmployeeInputDrop)
        .field("InspectorDrop", &S::InspectorDrop)
        .field("TralierText", &S::TralierText)
        .field("JurText", &S::JurText)
        .field("HText", &S::HText)
        .field("WText", &S::WText)
        .field("Tralier1Tf", &S::Tralier1Tf)
        .field("Tralier1Input", &S::Tralier1Input)
        .field("Tralier1Drop", &S::Tralier1Drop)
        .field("Tralier1DropTemp", &S::Tralier1DropTemp)
        .field("Tralier1DropTempArrow", &S::Tralier1DropTempArrow)
        .field("Tralier1Name", &S::Tralier1Name)
        .field("Jur1Text", &S::Jur1Text)
        .field("H1Text", &S::H1Text)
        .field("W1Text", &S::W1Text)
        .field("Trailer1ToggleMask", &S::Trailer1ToggleMask)
        .field("Tralier2Tf", &S::Tralier2Tf)
        .field("Tralier2Input", &S::Tralier2Input)
        .field("Tralier2Drop", &S::Tralier2Drop)
        .field("Tralier2DropTemp", &S::Tralier2DropTemp)
        .field("Tralier2DropTempArrow", &S::Tralier2DropTempArrow)
        .field("Tralier2Name", &S::Tralier2Name)
        .field("Jur2Text", &S::Jur2Text)
        .field("H2Text", &S::H2Text)
        .field("W2Text", &S::W2Text)
        .field("Trailer2ToggleMask", &S::Trailer2ToggleMask)
        .field("TemplateDrop", &S::TemplateDrop)
        .field("TractorTable", &S::TractorTable)
        .field("Trailer1Table", &S::Trailer1Table)
        .field("Trailer2Table", &S::Trailer2Table)
        .field("DefectToggle", &S::DefectToggle)
        .field("MinorToggle", &S::MinorToggle)
        .field("MajorToggle", &S::MajorToggle)
        .field("DangerTipsText", &S::DangerTipsText)
        .field("HistoryPanel", &S::HistoryPanel)
        .field("HistoryText", &S::HistoryText)
        .field("CameraImage", &S::CameraImage)
        .field("ItemsDivContainer", &S::ItemsDivContainer)
        .field("ItemsRoot", &S::ItemsRoot)
        .field("AddNotesBar", &S::AddNotesBar)
        .field("NotesInput", &S::NotesInput)
        .field("NotesText", &S::NotesText)
        .field("pickerBottomHelper", &S::pickerBottomHelper)
        .field("ItemDetailControl", &S::ItemDetailControl)
        .field("NotesControl", &S::NotesControl)
        .field("SelectMaintenanceItemDialog", &S::SelectMaintenanceItemDialog)
        .field("SelectHelpNotesDialog", &S::SelectHelpNotesDialog)
        .field("NewNoteControl", &S::NewNoteControl);
}
