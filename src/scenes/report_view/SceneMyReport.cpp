/*
 * Loads one inspection report and fills its view: header texts and signatures, the check-item
 * tables for the power unit and the trailers, and the repairers' signatures. start raises the
 * spinner and InitEnd reads the parameters; whichever of the two finishes second lets initData
 * run. initData reads the report from the server API and the local database, fills the header, and
 * sorts the items into four row lists kept as members. runRowChain then builds the rows over
 * several frames, one table after another, and its last step takes the spinner down. The order
 * matters for the marks, because later steps overwrite some that the header step has set.
 */
#include "scenes/report_view/SceneMyReport.h"

#include <any>
#include <algorithm>
#include <cstdint>

#include "data/FileTool.h"
#include "data/ItemUseType.h"
#include "data/QorVar.h"
#include "data/RepaireStatus.h"
#include "data/StringUtil.h"
#include "data/SubcodeMM.h"
#include "data/SubcodeMMGroup.h"
#include "data/inspectionreportEx2.h"
#include "data/t_report_additional_info.h"
#include "host/CellBase.h"
#include "host/SceneOpening.h"
#include "host/ShowParam.h"
#include "host/UiTool.h"
#include "host/UnDestoryWrapper.h"
#include "host/VeskTrigger.h"
#include "net/HttpUtil.h"
#include "net/QorApi.h"
#include "operations/QorSqliteTool+Queries.h"
#include "platform/Templates.h"
#include "scenes/report_view/DriverItem.h"
#include "scenes/report_view/RepaireItem.h"
#include "scenes/report_view/ReportRowParts.h"
#include "scenes/report_view/TractorItem.h"
#include "scenes/report_view/TrailerItem.h"

using platform::Node;
using ReportRowParts::setMark;
using ReportRowParts::setText;

namespace {

using ShowParam::textParam;

// The line-break mark inside saved notes; notesText searches for this exact spelling, so a variant
// such as one with a space before the slash stays in the text.
constexpr const char* kBreak = "<br/>";

// Reads the report from a scene parameter of either report type. any_cast matches the exact stored
// type and not a base class, so the derived type needs its own test; its base part is then copied
// out. An empty or differently typed value gives nullopt, and readParameters falls back to the
// separate ids.
std::optional<inspectionreportEx> reportParam(const std::any& value) {
    if (const auto* v = std::any_cast<inspectionreportEx>(&value)) return *v;
    if (const auto* v = std::any_cast<inspectionreportEx2>(&value)) return static_cast<const inspectionreportEx&>(*v);
    return std::nullopt;
}

// "{0}/{1}" of height and width; a missing number leaves its part empty.
std::string heightWidth(std::optional<double> height, std::optional<double> width) {
    // With a height of 4 and no width the result is the height text followed by a bare "/"; with
    // neither number it is just "/".
    const auto part = [](std::optional<double> v) { return v ? StringUtil::detail::doubleText(*v) : std::string(); };
    return part(height) + "/" + part(width);
}

// The report notes as shown: one trailing "<br/>" cut, the others made line breaks.
std::string notesText(std::string notes) {
    const std::string mark = kBreak;
    // The cut happens once, before the replacement, so "a<br/>b<br/>" becomes two lines with no
    // empty one after them, while "a<br/><br/>" keeps one closing line break. Notes that hold a
    // single mark become empty, and initData then leaves the notes bar alone.
    if (notes.size() >= mark.size() && notes.compare(notes.size() - mark.size(), mark.size(), mark) == 0)
        notes.erase(notes.size() - mark.size());
    std::string shown;
    // Copies the stretch before each mark and jumps past the mark; the rest after the last one is
    // appended before leaving. Empty notes pass through once and give an empty text.
    for (size_t at = 0;;) {
        const size_t found = notes.find(mark, at);
        if (found == std::string::npos) {
            shown += notes.substr(at);
            break;
        }
        shown += notes.substr(at, found - at) + "\r\n";
        at = found + mark.size();
    }
    return shown;
}

// The space is added even when a part is missing, so a user with neither name gives a single
// space, not an empty text.
std::string fullName(const t_user& user) { return user.ffirst_name.value_or("") + " " + user.flast_name.value_or(""); }

// Clears a container before it is refilled. Rows are hidden and not destroyed, so that rowNamed
// can find them again by name. The match is on part of the name, which catches the numbered rows
// ("TractorItem0", "TractorItem1") and leaves heads and other children visible. With
// releasePooled, a child that is a cell is also marked as no longer in use.
void hideChildrenNamed(Node* parent, const std::string& part, bool releasePooled) {
    if (!parent) return;
    for (Node* child : parent->children()) {
        if (child->name().find(part) == std::string::npos) continue;
        if (releasePooled)
            if (auto* cell = child->getComponent<CellBase>()) cell->IsUsing(false);
        child->setActive(false);
    }
}

// The row named name under parent, or a new instance of the row template there.
Node* rowNamed(Node* parent, const std::string& name, const std::string& templateName) {
    // The numbered name is the key for reuse: a second load with three rows takes the existing
    // rows 0 to 2 and leaves further old ones hidden. The caller has to activate the row, since a
    // reused one was hidden by hideChildrenNamed.
    if (Node* found = parent->findChild(name)) return found;
    Node* row = platform::instantiate(std::string(SceneMyReport::kRowFolder) + templateName, parent);
    // A template that cannot be instantiated gives null, and the callers skip that row and go on
    // with the next.
    if (!row) return nullptr;
    row->setName(name);
    row->setLocalScale({1, 1, 1});
    return row;
}

}  // namespace

// ---- Start

void SceneMyReport::InitEnd() {
    // The trailer tables are scroll areas inside the main scroll area, so they are marked as inner
    // ones.
    if (CheckItems_Trailer) CheckItems_Trailer->IsSubScroll = true;
    if (CheckItems_Trailer_Enroute) CheckItems_Trailer_Enroute->IsSubScroll = true;
    // Has to come before the waiting initData call below, which uses the inspection id read here.
    readParameters();
    // The click handler holds a weak reference and looks the scene up at the time of the click, so
    // a click after the scene has gone does nothing.
    const platform::Weak<SceneMyReport> self(this);
    if (PDFBtn)
        VeskTrigger::BindEvent(PDFBtn, VarnuEnum::ActionEventType::OnClick, [self](Node*, platform::ui::EventData&) {
            if (SceneMyReport* scene = self.get()) scene->ExportPdf(scene->m_inspectionid);
        });
    // The other half of the handshake with start. If start's callback came first it left
    // initDataWaiting_ set, and the load runs from here; otherwise the callback finds initEnded_
    // set and loads by itself. Clearing the flag first keeps one waiting request from loading
    // twice.
    initEnded_ = true;
    if (initDataWaiting_) {
        initDataWaiting_ = false;
        initData();
    }
}

// A whole report passed as a parameter takes precedence: its vehicle and inspection ids are used
// and the separate ones are not read. Even then initData fetches the report again by its id, so
// the passed copy serves here as the source of the ids.
void SceneMyReport::readParameters() {
    if (!SceneData) return;
    _templateid = SceneOpening::NavigationInt(SceneData->GetReceiceData("templateid"));
    _reportEx = reportParam(SceneData->GetReceiceData("inspectionreportEx"));
    if (_reportEx) {
        m_vehicleid = _reportEx->vehicleid;
        m_inspectionid = _reportEx->inspectionid.value_or("");
        return;
    }
    m_vehicleid = SceneOpening::NavigationInt(SceneData->GetReceiceData("vehicleid"));
    m_inspectionid = textParam(SceneData->GetReceiceData("inspectionid"));
}

// Puts the view at its top, raises the spinner and queues the load. Each way on from here has to
// lower that spinner: the early exits in the callback and in initData do so themselves, and a
// normal load does it in the last step of runRowChain.
void SceneMyReport::start() {
    if (MainScrollRect && MainScrollRect->content())
        MainScrollRect->content()->rectTransform().setAnchoredPosition({0, 0});
    UnDestoryWrapper::ShowLoading();
    const platform::Weak<SceneMyReport> self(this);
    // Started on the app-wide wrapper object and not on this scene, so the callback can still run
    // when the scene is gone; that is why it looks the scene up before touching it.
    UiTool::RunMethodAsync(QorVar::unDestoryWrapper, [self] {
        SceneMyReport* scene = self.get();
        if (!scene) {
            // The scene went before its load: the spinner it raised goes with it.
            UnDestoryWrapper::HideLoading(false);
            return;
        }
        if (scene->MainScrollRect) scene->MainScrollRect->Refresh(false);
        // The parameters are read when the scene base's start-up ends; a seed copy still
        // running holds the load until then.
        if (!scene->initEnded_) {
            // InitEnd sees this flag and starts the load; the spinner stays up meanwhile.
            scene->initDataWaiting_ = true;
            return;
        }
        scene->initData();
    });
}

// ---- Loading

void SceneMyReport::initData() {
    // Without the server API nothing can be shown, so the spinner is lowered here, because
    // runRowChain will not be reached.
    QorApi* api = QorVar::unDestoryWrapper ? QorVar::unDestoryWrapper->CallApi : nullptr;
    if (!api) {
        FileTool::FileLog("SceneMyReport: no server API to read the report with", VarnuEnum::LogLevel::Error);
        UnDestoryWrapper::HideLoading(false);
        return;
    }
    const inspection_report report = api->getReportInfo(m_inspectionid);
    // The id as the server returned it, empty when the answer has none. The notes and the request
    // number are looked up with it, while the drivers and item rows use the id the scene was
    // opened with.
    const std::string reportId = report.inspectionid.value_or("");

    if (const std::optional<t_report_additional_info> info = QorSqliteTool::getAdditionalInfoByReportId(reportId)) {
        const std::string notes = notesText(info->getNotes());
        if (!notes.empty()) {
            ReportRowParts::setActive(NotesBar, true);
            setText(NotesText, notes);
        }
    }

    // This is the report's creation time, the same value that splits the items into main and
    // en-route rows below; the header's date and time texts come from inspectiontime instead.
    m_inspection_time = report.create_dt;
    m_inspector_account = report.inspector.value_or("");
    // An account without a user leaves the name and signature members as they were.
    if (const std::optional<t_user> inspector = api->getUserByAccount(m_inspector_account)) {
        m_inspector_name = fullName(*inspector);
        m_inspector_sign = inspector->fdigitalsignature.value_or("");
    }
    m_driver_account = report.driver.value_or("");
    if (const std::optional<t_user> driver = api->getUserByAccount(m_driver_account))
        m_driver_sign = driver->fdigitalsignature.value_or("");
    std::vector<t_user> drivers = QorSqliteTool::getUsersByReportId(m_inspectionid);

    // Runs before the items are read: the defect and corrected marks it sets are provisional. The
    // no-need-to-correct rule below can clear the corrected mark, and checkDefectAll resets the
    // defect mark from the items.
    setreportinfo(report, m_inspector_name, m_inspector_sign, m_driver_sign, m_inspection_time);

    std::vector<inspectionobjectEx2> items = api->getTractorTruckByReportExForTrip(m_inspectionid);
    // An item is defective when the flag of at least one of its three units is above 0; a missing
    // flag counts as 0.
    const auto defective = [](const inspectionobjectEx2& obj) {
        return obj.driver0.value_or(0) > 0 || obj.driver1.value_or(0) > 0 || obj.driver2.value_or(0) > 0;
    };
    // Starts true only if there is a defective item, so a report without defects does not get the
    // no-need-to-correct mark. The loop below then narrows it: with two defective items of which
    // one was repaired, the repaired one turns it false, and the test before the call keeps a
    // later item from turning it back.
    bool noNeedCorrect = false;
    for (const inspectionobjectEx2& obj : items)
        if (defective(obj)) noNeedCorrect = true;

    std::vector<std::string> defectiveIds;
    std::vector<SubcodeMMGroup::Entry> closed;
    const std::string lic1 = report.tractorlic1.value_or("");
    const std::string lic2 = report.tractorlic2.value_or("");
    showTrailerColumns(!lic1.empty(), !lic2.empty());
    // The row lists are members, so they are emptied before being filled; otherwise a second load
    // would append its rows to the first one's.
    tractorRows_.clear();
    trailerRows_.clear();
    tractorEnrouteRows_.clear();
    trailerEnrouteRows_.clear();
    for (const inspectionobjectEx2& obj : items) {
        if (defective(obj)) defectiveIds.push_back(obj.inspobjectid.value_or(""));
        if (noNeedCorrect) noNeedCorrect = ReportViewMarks::isNoNeedRerpair(obj);
        // Collects the closures of the three units from their repair texts. A text that yields no
        // list is skipped, and an entry with status 0 is still open and names no finished repair,
        // so it adds no repairer.
        for (const auto& text : {obj.rsubcodemm0, obj.rsubcodemm1, obj.rsubcodemm2}) {
            const SubcodeMMGroup group(text, ItemUseType::REPAIR);
            if (!group.subcodeArray) continue;
            for (const SubcodeMMGroup::Entry& entry : *group.subcodeArray)
                if (entry && entry->status > 0) closed.push_back(entry);
        }
        // One item can give a row to both tables, to one or to neither, so the two results are
        // tested separately. The trailer test picks the list of the matching kind.
        ReportViewMarks::ItemPlacement placed = ReportViewMarks::placeItem(obj, report.create_dt, lic1, lic2);
        const bool trailerItem = ReportViewMarks::isTrailerItem(obj);
        if (placed.enrouteRow)
            (trailerItem ? trailerEnrouteRows_ : tractorEnrouteRows_).push_back(std::move(*placed.enrouteRow));
        if (placed.mainRow) (trailerItem ? trailerRows_ : tractorRows_).push_back(std::move(*placed.mainRow));
    }

    setText(RequestNum, QorSqliteTool::GetRequestNumByInspObjIds1(defectiveIds, report.vehicleid, report.trailer1id,
                                                                  report.trailer2id, reportId));

    // Gathers one record per repairer from the closures. The account list keeps duplicates, while
    // _repaireInfos is searched first and gets one record per account. Three closures by two
    // accounts thus give three accounts to look up but two records, each with the latest of its
    // times.
    std::vector<std::string> repairers;
    for (const SubcodeMMGroup::Entry& entry : closed) {
        repairers.push_back(entry->repairer);
        auto known = std::find_if(_repaireInfos.begin(), _repaireInfos.end(),
                                  [&](const RepaireInfo& info) { return info.repaire_account == entry->repairer; });
        if (known == _repaireInfos.end()) {
            RepaireInfo info;
            info.repaire_account = entry->repairer;
            info.repaire_time = entry->actionDate;
            _repaireInfos.push_back(std::move(info));
        } else if (SubcodeMM::compareMMDT(known->repaire_time, entry->actionDate) < 0) {
            known->repaire_time = entry->actionDate;
        }
    }
    // Users may come back in another order than asked, or not at all, so they are matched by
    // account. A repairer without a user record keeps an empty name and signature but still has a
    // record with a time.
    for (const t_user& user : api->getUsersByAccount(repairers)) {
        for (RepaireInfo& info : _repaireInfos) {
            if (!user.faccount || info.repaire_account != *user.faccount) continue;
            info.repaire_name = fullName(user);
            info.repaire_sign = user.fdigitalsignature.value_or("");
        }
    }

    // The en-route tables are shown only when they have rows; the two main tables stay as they are
    // even when empty.
    ReportRowParts::setActive(CheckItems_Tractor_Enroute, !tractorEnrouteRows_.empty());
    if (CheckItems_Trailer_Enroute) CheckItems_Trailer_Enroute->node().setActive(!trailerEnrouteRows_.empty());
    setMark(RepairNoNeedCorrectedToggle, noNeedCorrect);
    // The two repair marks exclude each other here: no need to correct wins over the corrected
    // mark that setreportinfo took from the report.
    if (noNeedCorrect) setMark(RepairCorrectedToggle, false);

    // Both lists are moved away, so nothing after this call may read them.
    runRowChain(std::move(drivers), std::move(items));
}

// The heads of the trailer tables name a trailer's columns only while the report names that
// trailer, as their rows show its marks.
void SceneMyReport::showTrailerColumns(bool trailer1, bool trailer2) {
    for (const char* table : {"List/Content/TrailerBlock/CheckItems_Trailer/TrailerTable/TrailerTableHead",
                              "List/Content/TrailerBlock/CheckItems_Trailer_Enroute/TrailerEnrouteTable/TrailerEnrouteTableHead"}) {
        // Pairs each trailer's column digit with whether the report names it. The power unit's
        // column is not in the list and is left alone, and a cell that is not found is skipped.
        for (const auto& [column, shown] : {std::pair{'1', trailer1}, std::pair{'2', trailer2}}) {
            for (const char* cell : {"Units/U", "Marks/C", "Marks/D", "Marks/R", "Marks/N"})
                if (Node* n = node().find(std::string(table) + cell + column)) n->setActive(shown);
        }
    }
}

// Fills the rows in this order: additional drivers, power unit, trailers, en-route power unit,
// en-route trailers, repairers. The steps are defined from last to first because each closure
// captures a copy of the one that follows it, which must exist by then. A step that finds the
// scene gone goes straight to finish, so the spinner does not stay up.
void SceneMyReport::runRowChain(std::vector<t_user> drivers, std::vector<inspectionobjectEx2> items) {
    const platform::Weak<SceneMyReport> self(this);
    // Each step starts the next when its rows are in; the spinner goes after the last.
    auto finish = [self] {
        // The layout needs the scene, the spinner does not; it is lowered in either case.
        if (SceneMyReport* scene = self.get()) scene->Relayout();
        UnDestoryWrapper::HideLoading(false);
    };
    auto repairs = [self, finish, items = std::move(items)] {
        SceneMyReport* scene = self.get();
        if (!scene) return finish();
        // Sets the defect, minor and major marks from the items once the item tables are built.
        // This replaces the defect mark that setreportinfo set from the report's own result field.
        scene->checkDefectAll(items);
        scene->startRoutine(scene->_reloadRepaires(scene->_repaireInfos, finish));
    };
    auto trailersEnroute = [self, finish, repairs] {
        SceneMyReport* scene = self.get();
        if (!scene) return finish();
        scene->startRoutine(scene->_reloadTrailers(scene->trailerEnrouteRows_, repairs, true));
    };
    auto tractorsEnroute = [self, finish, trailersEnroute] {
        SceneMyReport* scene = self.get();
        if (!scene) return finish();
        scene->startRoutine(scene->_reloadTractors(scene->tractorEnrouteRows_, trailersEnroute, true));
    };
    auto trailers = [self, finish, tractorsEnroute] {
        SceneMyReport* scene = self.get();
        if (!scene) return finish();
        scene->startRoutine(scene->_reloadTrailers(scene->trailerRows_, tractorsEnroute, false));
    };
    auto tractors = [self, finish, trailers] {
        SceneMyReport* scene = self.get();
        if (!scene) return finish();
        scene->startRoutine(scene->_reloadTractors(scene->tractorRows_, trailers, false));
    };
    // Starts the chain; the remaining steps run from the callbacks, so this method returns before
    // the rows are in.
    startRoutine(_reloadAdditionalDrivers(std::move(drivers), tractors));
}

// ---- Header

void SceneMyReport::setreportinfo(const inspection_report& reportinfo, const std::string& inspector_name,
                                  const std::string& inspector_sign, const std::string& driver_sign,
                                  const std::optional<DateTime>& inspection_time) {
    if (CompanyName) {
        // Rich text is turned off before the text is set, so that tag-like characters in a company
        // name or address show as they are typed.
        CompanyName->setRichText(false);
        CompanyName->setText(reportinfo.companyname.value_or("") + " " + reportinfo.address.value_or(""));
    }
    // Trip type 0 is the pre-trip mark; other values show as post-trip, so exactly one of the two
    // is set.
    const bool preTrip = reportinfo.triptype == 0;
    setMark(PreTripToggle, preTrip);
    setMark(PostTripToggle, !preTrip);
    if (reportinfo.inspectiontime) {
        setText(TimeText, reportinfo.inspectiontime->format("HH:mm:ss"));
        setText(DateText, reportinfo.inspectiontime->format("yyyy-MM-dd"));
    }
    setText(DriverNameText, inspector_name);
    ReportRowParts::showSignature(InspectorSignImage, inspector_sign);
    ReportRowParts::showSignature(DriverSignImage, driver_sign);

    // The repair state comes from the local database and not from the report passed in. Unless it
    // is Repaired, the second driver signature is hidden and its date emptied, which also clears
    // what an earlier fill left there.
    const RepaireStatus repair =
        QorSqliteTool::getInspectionReportEx2(reportinfo.inspectionid.value_or("")).repaireStatus;
    if (repair != RepaireStatus::Repaired) {
        ReportRowParts::setActive(DriverFMCSignImage ? &DriverFMCSignImage->node() : nullptr, false);
        setText(DriverFMCDateText, "");
    } else {
        ReportRowParts::showSignature(DriverFMCSignImage, driver_sign);
        setText(DriverFMCDateText, inspection_time ? inspection_time->format("yyyy-MM-dd HH:mm:ss") : "");
    }

    // The panel to show or hide is the parent of the scan image, so both have to keep that
    // relation in the scene's layout.
    Node* scanPanel = CameraImage ? CameraImage->node().parent() : nullptr;
    // A report of type 1 is shown as a scanned image. The ordinary fields are hidden, and this
    // branch returns before the odometer, location, licence and result fields are filled, with or
    // without a usable image.
    if (reportinfo.reporttype == 1) {
        ReportRowParts::setActive(scanPanel, true);
        for (Node* item : ScanHideItems) UiTool::Hide(item);
        const std::string attachment = reportinfo.attatchment.value_or("");
        if (attachment.empty()) return;
        // Only a bare file name in the attachments folder: a stored name with folders in it
        // never reaches another file.
        if (!HttpUtil::IsBareFileName(attachment)) {
            FileTool::FileLog("SceneMyReport: the scan image name is no bare file name: " + attachment,
                              VarnuEnum::LogLevel::Warn);
            return;
        }
        // Raised for the image load and lowered in its callback, apart from the one start raised.
        // The callback lowers it before looking for the scene, so it also goes when the scene was
        // closed during the load.
        UnDestoryWrapper::ShowLoading();
        const platform::Weak<SceneMyReport> self(this);
        const std::string url = "file://" + FileTool::getAttachmentsPath() + attachment;
        UiTool::LoadSpriteImageAsync(CameraImage, url, this, [self] {
            UnDestoryWrapper::HideLoading(false);
            if (SceneMyReport* scene = self.get()) scene->Relayout();
        });
        return;
    }
    ReportRowParts::setActive(scanPanel, false);

    setText(Odometertext, StringUtil::GetDoubleStr(reportinfo.odometer, 2));
    setText(HourText, StringUtil::GetDoubleStr(reportinfo.hour, 2));
    setText(LocationText, reportinfo.location.value_or(""));
    setText(CvipText, reportinfo.cvip.value_or(""));
    std::string cvipDate;
    if (reportinfo.cvipexpiration) {
        cvipDate = reportinfo.cvipexpiration->format("yyyy-MM-dd HH:mm:ss");
        // The first moment of year 1 is the default value of a date that was not set, so it is
        // shown as an empty text.
        if (cvipDate == "0001-01-01 00:00:00") cvipDate.clear();
    }
    setText(CvipDateText, cvipDate);

    setText(TralierText, reportinfo.tractorlic0.value_or(""));
    setText(JurText, reportinfo.jurisdiction0.value_or(""));
    setText(HwText, heightWidth(reportinfo.hight0, reportinfo.width0));
    const bool has1 = !reportinfo.tractorlic1.value_or("").empty();
    const bool has2 = !reportinfo.tractorlic2.value_or("").empty();
    m_liccount += (has1 ? 1 : 0) + (has2 ? 1 : 0);
    // Shows one trailer's three texts and fills them; row 1 picks the first set and any other
    // number the second.
    const auto fill = [&](int row, const std::optional<std::string>& lic, const std::optional<std::string>& jur,
                          std::optional<double> h, std::optional<double> w) {
        showOrHide(row, true);
        setText(row == 1 ? Tralier1Text : Tralier2Text, lic.value_or(""));
        setText(row == 1 ? Jur1Text : Jur2Text, jur.value_or(""));
        setText(row == 1 ? Hw1Text : Hw2Text, heightWidth(h, w));
    };
    if (m_liccount == 2) {
        fill(1, reportinfo.tractorlic1, reportinfo.jurisdiction1, reportinfo.hight1, reportinfo.width1);
        fill(2, reportinfo.tractorlic2, reportinfo.jurisdiction2, reportinfo.hight2, reportinfo.width2);
    } else if (m_liccount == 1 && has1) {
        fill(1, reportinfo.tractorlic1, reportinfo.jurisdiction1, reportinfo.hight1, reportinfo.width1);
        showOrHide(2, false);
    } else if (m_liccount == 1) {
        // A report can name its second trailer without the first. It keeps its own row, so its
        // texts stay under the second set and the first set is hidden.
        showOrHide(1, false);
        fill(2, reportinfo.tractorlic2, reportinfo.jurisdiction2, reportinfo.hight2, reportinfo.width2);
    } else {
        showOrHide(1, false);
        showOrHide(2, false);
    }
    setMark(DefectToggle, reportinfo.inspectresult == 0);
    setMark(RepairCorrectedToggle, reportinfo.repairresult == 1);
}

// Switches the licence, jurisdiction and size texts of one unit together: 1 and 2 are the
// trailers, another number is the power unit.
void SceneMyReport::showOrHide(int type, bool show) {
    const auto set = [show](platform::ui::Text* text) {
        if (text) text->node().setActive(show);
    };
    if (type == 2) {
        set(Tralier2Text);
        set(Jur2Text);
        set(Hw2Text);
    } else if (type == 1) {
        set(Tralier1Text);
        set(Jur1Text);
        set(Hw1Text);
    } else {
        set(TralierText);
        set(JurText);
        set(HwText);
    }
}

void SceneMyReport::checkDefectAll(const std::vector<inspectionobjectEx2>& allobj) {
    // The result combines two marks: 0 gives the no-defect mark, 1 minor, 2 major, and 3 sets
    // minor and major together. A report with one minor and one major defect therefore gives 3 and
    // shows both.
    const int marks = ReportViewMarks::getMinorMajorNo2(allobj);
    setMark(DefectToggle, marks == 0);
    setMark(MinorToggle, marks == 1 || marks == 3);
    setMark(MajorToggle, marks == 2 || marks == 3);
}

// ---- Rows

platform::Routine SceneMyReport::_reloadAdditionalDrivers(std::vector<t_user> users,
                                                          VeskCallBack::CallBackFunction callback) {
    // Driver rows are shared cells, unlike the rows of the other tables, so hiding them also
    // releases them for reuse.
    hideChildrenNamed(AdditionalDriversTf, "DriverItem", true);
    co_await platform::endOfFrame();
    for (size_t i = 0; i < users.size() && AdditionalDriversTf; ++i) {
        const std::string sign = users[i].fdigitalsignature.value_or("");
        // A driver without a signature gets no row. The row keeps the driver's index in its name,
        // so with the second of three unsigned the rows are DriverItem0 and DriverItem2.
        if (sign.empty()) continue;
        CellBase* cell =
            CellBase::InitWithIdentifier(kDriverRowIdentifier, std::string(kRowFolder) + "DriverItem");
        if (!cell) continue;
        Node& row = cell->node();
        // A reused cell can still carry an earlier name, parent, scale and hidden state, so these
        // are set again before it is shown.
        row.setName("DriverItem" + std::to_string(i));
        row.setParent(AdditionalDriversTf);
        row.setLocalScale({1, 1, 1});
        row.setAsLastSibling();
        row.setActive(true);
        co_await platform::endOfFrame();
        // Marks the cell as taken, the counterpart of the release in hideChildrenNamed; a cell
        // shown without this mark could be handed out again.
        cell->IsUsing(true);
        if (auto* item = dynamic_cast<DriverItem*>(cell)) item->BindData(sign);
    }
    co_await platform::endOfFrame();
    Relayout();
    // Reached with no drivers or no container too, so that the next table is still filled and the
    // spinner finally goes.
    if (callback) callback();
}

// Fills one of the two power-unit tables. The rows are taken by value because the routine pauses
// between frames and needs its own copy after the caller has returned. Both tables use the same
// row names, which works because rowNamed searches within the given container.
platform::Routine SceneMyReport::_reloadTractors(std::vector<inspectionObjectItemData> rows,
                                                 VeskCallBack::CallBackFunction callback, bool isEnroute) {
    Node* parent = isEnroute ? CheckItems_Tractor_Enroute : CheckItems_Tractor;
    hideChildrenNamed(parent, "TractorItem", false);
    co_await platform::endOfFrame();
    for (size_t i = 0; i < rows.size() && parent; ++i) {
        Node* row = rowNamed(parent, "TractorItem" + std::to_string(i), "TractorItem");
        if (!row) continue;
        // Moving each row to the end in list order puts reused and new rows in the order of the
        // data, after the table's other children.
        row->setAsLastSibling();
        row->setActive(true);
        // Gives the row a frame in its active state before it is bound, so a table of ten rows
        // takes at least ten frames; the spinner covers this.
        co_await platform::endOfFrame();
        if (auto* item = row->getComponent<TractorItem>()) item->BindData(rows[i]);
    }
    co_await platform::endOfFrame();
    if (MainScrollRect) MainScrollRect->Refresh(true);
    if (callback) callback();
}

// Works as _reloadTractors does, but the rows live in a table inside its own scroll area. That
// inner area is refreshed first and the main one after it, since the inner one is part of the main
// content.
platform::Routine SceneMyReport::_reloadTrailers(std::vector<inspectionObjectItemData> rows,
                                                 VeskCallBack::CallBackFunction callback, bool isEnroute) {
    Node* parent = isEnroute ? TrailerEnrouteTable : TrailerTable;
    MyScrollRect* table = isEnroute ? CheckItems_Trailer_Enroute : CheckItems_Trailer;
    hideChildrenNamed(parent, "TrailerItem", false);
    co_await platform::endOfFrame();
    for (size_t i = 0; i < rows.size() && parent; ++i) {
        Node* row = rowNamed(parent, "TrailerItem" + std::to_string(i), "TrailerItem");
        if (!row) continue;
        row->setAsLastSibling();
        row->setActive(true);
        co_await platform::endOfFrame();
        if (auto* item = row->getComponent<TrailerItem>()) item->BindData(rows[i]);
    }
    co_await platform::endOfFrame();
    if (table) table->Refresh(true);
    if (MainScrollRect) MainScrollRect->Refresh(true);
    if (callback) callback();
}

// Last of the row steps, with finish as its callback. A row shows the repairer's latest time and
// signature; the looked-up name is not passed on, and a repairer without a signature still gets a
// row.
platform::Routine SceneMyReport::_reloadRepaires(std::vector<RepaireInfo> infos,
                                                 VeskCallBack::CallBackFunction callback) {
    hideChildrenNamed(RepairesContainer, "RepaireItem", false);
    co_await platform::endOfFrame();
    for (size_t i = 0; i < infos.size() && RepairesContainer; ++i) {
        Node* row = rowNamed(RepairesContainer, "RepaireItem" + std::to_string(i), "RepaireItem");
        if (!row) continue;
        row->setAsLastSibling();
        row->setActive(true);
        co_await platform::endOfFrame();
        if (auto* item = row->getComponent<RepaireItem>()) item->BindData(infos[i].repaire_time, infos[i].repaire_sign);
    }
    co_await platform::endOfFrame();
    if (MainScrollRect) MainScrollRect->Refresh(true);
    if (callback) callback();
}

// Ties the names used in the scene's layout to the members. The strings have to match the layout,
// so renaming a member alone is harmless while renaming a string breaks the link. A new member
// that the layout should fill needs its own entry here.
void SceneMyReport::RegisterComponents() {
    SceneBase::registerFields(platform::registerComponent<SceneMyReport>("SceneMyReport"))
        .field("CompanyName", &SceneMyReport::CompanyName)
        .field("PreTripToggle", &SceneMyReport::PreTripToggle)
        .field("PostTripToggle", &SceneMyReport::PostTripToggle)
        .field("TimeText", &SceneMyReport::TimeText)
        .field("DateText", &SceneMyReport::DateText)
        .field("Odometertext", &SceneMyReport::Odometertext)
        .field("HourText", &SceneMyReport::HourText)
        .field("LocationText", &SceneMyReport::LocationText)
        .field("CvipText", &SceneMyReport::CvipText)
        .field("CvipDateText", &SceneMyReport::CvipDateText)
        .field("TralierText", &SceneMyReport::TralierText)
        .field("JurText", &SceneMyReport::JurText)
        .field("HwText", &SceneMyReport::HwText)
        .field("Tralier1Text", &SceneMyReport::Tralier1Text)
        .field("Jur1Text", &SceneMyReport::Jur1Text)
        .field("Hw1Text", &SceneMyReport::Hw1Text)
        .field("Tralier2Text", &SceneMyReport::Tralier2Text)
        .field("Jur2Text", &SceneMyReport::Jur2Text)
        .field("Hw2Text", &SceneMyReport::Hw2Text)
        .field("RequestNum", &SceneMyReport::RequestNum)
        .field("DefectToggle", &SceneMyReport::DefectToggle)
        .field("MinorToggle", &SceneMyReport::MinorToggle)
        .field("MajorToggle", &SceneMyReport::MajorToggle)
        .field("DriverNameText", &SceneMyReport::DriverNameText)
        .field("InspectorSignImage", &SceneMyReport::InspectorSignImage)
        .field("DriverSignImage", &SceneMyReport::DriverSignImage)
        .field("DriverFMCSignImage", &SceneMyReport::DriverFMCSignImage)
        .field("DriverFMCDateText", &SceneMyReport::DriverFMCDateText)
        .field("CheckItems_Tractor", &SceneMyReport::CheckItems_Tractor)
        .field("CheckItems_Tractor_Enroute", &SceneMyReport::CheckItems_Tractor_Enroute)
        .field("CheckItems_Trailer", &SceneMyReport::CheckItems_Trailer)
        .field("CheckItems_Trailer_Enroute", &SceneMyReport::CheckItems_Trailer_Enroute)
        .field("TrailerTable", &SceneMyReport::TrailerTable)
        .field("TrailerEnrouteTable", &SceneMyReport::TrailerEnrouteTable)
        .field("RepairCorrectedToggle", &SceneMyReport::RepairCorrectedToggle)
        .field("RepairNoNeedCorrectedToggle", &SceneMyReport::RepairNoNeedCorrectedToggle)
        .field("RepairesContainer", &SceneMyReport::RepairesContainer)
        .field("AdditionalDriversTf", &SceneMyReport::AdditionalDriversTf)
        .field("NotesBar", &SceneMyReport::NotesBar)
        .field("NotesText", &SceneMyReport::NotesText)
        .field("PDFBtn", &SceneMyReport::PDFBtn)
        .field("ScanHideItems", &SceneMyReport::ScanHideItems)
        .field("CameraImage", &SceneMyReport::CameraImage);
}
