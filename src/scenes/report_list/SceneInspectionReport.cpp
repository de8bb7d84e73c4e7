/*
 * Drives the report list: InitEnd connects the controls and starts the first load, which refreshes
 * the local vehicle table when there is a network and then fills the unit dropdown. The unit
 * chosen there, kept in m_vehicleid, goes to _requestData, which reads the reports, works out the
 * additional-driver offer and starts _reloadList to build the rows. Both carry a generation
 * number, so a newer request ends an older one. Work that runs later holds the scene weakly, and
 * each load gives back the spinner count it took. The row buttons come back as callbacks that
 * navigate, delete or confirm repairs.
 */
#include "scenes/report_list/SceneInspectionReport.h"

#include <algorithm>
#include <memory>

#include "data/AppTool.h"
#include "data/IdKey.h"
#include "data/QorVar.h"
#include "data/StringUtil.h"
#include "data/inspectionobjectEx2.h"
#include "data/t_user.h"
#include "data/vehicle.h"
#include "host/CellBase.h"
#include "host/UiTool.h"
#include "host/UnDestoryWrapper.h"
#include "host/VeskTrigger.h"
#include "host/VeskViewApi.h"
#include "net/QorApi.h"
#include "operations/QorSqliteTool+Queries.h"
#include "operations/QorSqliteTool+ReportList.h"
#include "platform/MainThread.h"
#include "platform/Templates.h"
#include "platform/ui/ScrollView.h"
#include "scenes/report_list/HistoryNotesControl.h"
#include "scenes/report_list/ReportItem.h"
#include "widgets/MyOptionDataInt.h"
#include "widgets/VeskDropDown.h"
#include "widgets/VeskInputField.h"

using platform::Node;
using platform::ui::EventData;
using VarnuEnum::ActionEventType;

namespace {

// Unit ids go to the data operations as text; no value is the empty text.
std::string idText(std::optional<int> id) { return id ? std::to_string(*id) : ""; }

// An option of another type yields no key instead of failing, and so does a null pointer, since
// dynamic_cast passes null through. Callers can therefore hand over a missing selection unchecked.
std::optional<int> keyOf(const platform::ui::DropdownOption* option) {
    if (const auto* keyed = dynamic_cast<const MyOptionDataInt*>(option)) return keyed->Key;
    return std::nullopt;
}

bool inUseBy(const v_vehicleinfo& unit, const std::string& account) {
    return unit.status == 1 && unit.driver && *unit.driver == account;
}

}  // namespace

// Callers test the result for null before using it, and a new caller has to do the same.
QorApi* SceneInspectionReport::api() const { return UnDestoryWrapper::Api(); }

// ---- Start

void SceneInspectionReport::InitEnd() {
    QorVar::isFromCheckOut = false;
    const platform::Weak<SceneInspectionReport> self(this);
    // Binds a button to a member function through a weak reference, so a click delivered after the
    // scene is gone does nothing.
    const auto click = [self](Node* button, void (SceneInspectionReport::*action)()) {
        VeskTrigger::BindEvent(button, ActionEventType::OnClick, [self, action](Node*, EventData&) {
            if (SceneInspectionReport* scene = self.get()) (scene->*action)();
        });
    };
    click(NewReportBtn, &SceneInspectionReport::newReport);
    click(VehicleSearchBtn, &SceneInspectionReport::searchUnits);
    click(AdditionalDriverBtn, &SceneInspectionReport::joinAsAdditionalDriver);
    click(NotesHistoryBtn, &SceneInspectionReport::openNotesHistory);
    click(NotesHistoryBtn1, &SceneInspectionReport::openNotesHistory);
    if (DateDropdown) DateDropdown->onValueChanged().connect([self](int) {
        if (SceneInspectionReport* scene = self.get()) scene->dateChanged();
    });
    if (ToggleShowAll) ToggleShowAll->onValueChanged().connect([self](bool) {
        if (SceneInspectionReport* scene = self.get()) scene->showAllChanged();
    });
    // The offer stays hidden until a load has worked out whether it applies; _requestData then
    // sets the bar either way.
    if (AddBar) AddBar->setActive(false);
    // The first load runs here rather than in a later start step: only now are the seed files
    // in place, and the list reads the database.
    firstLoad();
}

void SceneInspectionReport::firstLoad() {
    // Read before the dropdown is filled: without a user, UnitOptions applies no group restriction
    // and lists every candidate for an empty filter.
    if (QorApi* callApi = api()) _user = callApi->getUserByAccount(Account().value_or(""));
    const platform::Weak<SceneInspectionReport> self(this);
    RunAsyncWithLoading([self] {
        SceneInspectionReport* scene = self.get();
        if (!scene) return;
        QorApi* callApi = scene->api();
        if (callApi && AppTool::LocalNetConnectionStatus()) {
            // Behind another exchange the refresh may take a while: the list shows what the
            // tables hold meanwhile, without the spinner, and keeps the unit chosen then.
            const bool waits = QorApi::exchangeUnderWay();
            if (waits) {
                scene->initDevices(std::nullopt);
                scene->_requestData(scene->m_vehicleid, "1");
            } else {
                scene->ShowLoading();
            }
            // The list is filled inside the callback, after the refresh has ended, so the dropdown
            // and the reports are read from the updated tables.
            callApi->getcheckoutvehicles(scene->Account().value_or(""), [self, waits](std::any) {
                // Whatever the refresh did, the local vehicle table is listed.
                if (!waits) UnDestoryWrapper::HideLoading(false);
                // Tested only after the spinner was given back: that call is static, so the count
                // is settled even when the scene closed during the refresh.
                SceneInspectionReport* later = self.get();
                if (!later) return;
                const std::optional<int> chosen = later->m_vehicleid;
                later->initDevices(std::nullopt);
                // initDevices has just put the selection on the first option, and the checked-out
                // unit is looked up only once per scene, so the earlier choice has to be restored
                // by hand. If the new list lacks that unit, the first option stays selected.
                if (waits) later->selectUnit(chosen);
                later->_requestData(later->m_vehicleid, "1");
            });
            return;
        }
        // Without a network, or without an api, the dropdown and the list are filled at once from
        // what is stored locally.
        scene->initDevices(std::nullopt);
        scene->_requestData(scene->m_vehicleid, "1");
    });
}

// ---- The unit dropdown

std::vector<v_vehicleinfoEx> SceneInspectionReport::UnitOptions(const std::vector<v_vehicleinfo>& inUse,
                                                                const std::vector<v_vehicleinfoEx>& candidates,
                                                                const std::string& filter, bool showAll,
                                                                const std::optional<t_user>& user,
                                                                const std::string& account) {
    std::vector<v_vehicleinfoEx> kept;
    // The three branches exclude each other. Typed text wins over both the group and the show-all
    // toggle, so a search also finds units outside the user's group. The last branch, for an empty
    // filter with show-all on or no known user, drops nothing.
    if (filter.empty() && !showAll && user) {
        // A group that does not read as a whole number matches no unit, rather than failing.
        const std::optional<int64_t> group = WholeNumberOf(StringUtil::Trimmed(user->fgroup.value_or("")));
        for (const v_vehicleinfoEx& unit : candidates)
            if (inUseBy(unit, account) || (group && unit.groupid && *unit.groupid == *group)) kept.push_back(unit);
    } else if (!filter.empty()) {
        const std::string lower = StringUtil::ToLower(filter);
        for (const v_vehicleinfoEx& unit : candidates)
            if (StringUtil::ToLower(unit.name.value_or("")).find(lower) != std::string::npos) kept.push_back(unit);
    } else {
        kept = candidates;
    }

    // Units are matched by id, and one without an id on either side counts as not in use. For
    // candidates 7, 3, 9 with 9 in use, 9 comes first, followed by 7 and 3 in the order of
    // CompareAsc.
    const auto isInUse = [&inUse](const v_vehicleinfoEx& unit) {
        return std::any_of(inUse.begin(), inUse.end(), [&unit](const v_vehicleinfo& used) {
            return used.vehicleid && unit.vehicleid && *used.vehicleid == *unit.vehicleid;
        });
    };
    std::vector<v_vehicleinfoEx> options;
    std::vector<v_vehicleinfoEx> others;
    for (v_vehicleinfoEx& unit : kept) (isInUse(unit) ? options : others).push_back(std::move(unit));
    // A stable sort, so units that compare equal keep their candidate order and the dropdown does
    // not shuffle them between rebuilds of the same data.
    std::stable_sort(others.begin(), others.end(),
                     [](const v_vehicleinfoEx& a, const v_vehicleinfoEx& b) { return a.CompareAsc(b) < 0; });
    for (v_vehicleinfoEx& unit : others) options.push_back(std::move(unit));
    return options;
}

// Rebuilds the dropdown and sets m_vehicleid but loads no reports: the callers follow it with
// _requestData. A null filter name works like an empty one.
void SceneInspectionReport::initDevices(const std::optional<std::string>& filterName) {
    VI_ASSERT_MAIN_THREAD();
    if (!DeviceDropdown) return;
    // The old handler goes first and a new one is connected at the end. Without this each rebuild
    // would add another handler, and one choice would start several loads.
    DeviceDropdown->onValueChanged().clear();
    QorApi* callApi = api();
    const std::string account = Account().value_or("");
    const std::string filter = filterName.value_or("");
    std::vector<v_vehicleinfo> inUse;
    std::vector<v_vehicleinfoEx> candidates;
    if (callApi) {
        inUse = callApi->initAllVehicheTrip(account, "1");
        candidates = callApi->initAvailableVehichesByName(filter, true);
    }
    const bool showAll = ToggleShowAll && ToggleShowAll->isOn();
    const std::vector<v_vehicleinfoEx> units = UnitOptions(inUse, candidates, filter, showAll, _user, account);

    std::vector<platform::ui::Dropdown::OptionPtr> options;
    for (const v_vehicleinfoEx& unit : units)
        options.push_back(std::make_shared<MyOptionDataInt>(unit.name.value_or(""), unit.vehicleid));
    // A blank option keeps index 0 valid for the lines below. Its key makes m_vehicleid -1000,
    // which openNotesHistory turns down as no unit.
    if (options.empty()) options.push_back(std::make_shared<MyOptionDataInt>("", kNoUnitKey));
    DeviceDropdown->setOptions(std::move(options));
    DeviceDropdown->setValueWithoutNotify(0);
    DeviceDropdown->refreshShownValue();
    m_vehicleid = keyOf(DeviceDropdown->option(0));
    // Runs after the default selection, which it may replace with the checked-out unit, and before
    // the handler is connected, so the preselection starts no load of its own.
    initcurcheckout();

    const platform::Weak<SceneInspectionReport> self(this);
    DeviceDropdown->onValueChanged().connect([self](int index) {
        SceneInspectionReport* scene = self.get();
        if (!scene || !scene->DeviceDropdown) return;
        scene->m_vehicleid = keyOf(scene->DeviceDropdown->option(index));
        scene->_requestData(scene->m_vehicleid, scene->dateValue());
    });
}

// Preselects the unit the account has checked out, on the first dropdown build only. The flag is
// set before the lookup, so a lookup that finds nothing is not repeated, and later searches keep
// their own first match selected.
void SceneInspectionReport::initcurcheckout() {
    if (_hasInitCheckout) return;
    _hasInitCheckout = true;
    QorApi* callApi = api();
    if (!callApi || !DeviceDropdown) return;
    const std::optional<v_vehicleinfo> current = callApi->initVehicheTrip(Account().value_or(""), "1");
    if (!current || !current->vehicleid) return;
    m_vehicleid = current->vehicleid;
    selectUnit(m_vehicleid);
}

void SceneInspectionReport::selectUnit(const std::optional<int>& vehicleid) {
    if (!DeviceDropdown) return;
    const auto& options = DeviceDropdown->options();
    for (size_t i = 0; i < options.size(); ++i) {
        // Two missing keys compare equal as well, so an empty vehicleid selects the first option
        // that has no key. When nothing matches, both the selection and m_vehicleid stay as they
        // were.
        if (keyOf(options[i].get()) == vehicleid) {
            DeviceDropdown->setValueWithoutNotify(static_cast<int>(i));
            m_vehicleid = vehicleid;
            break;
        }
    }
    DeviceDropdown->refreshShownValue();
}

std::string SceneInspectionReport::dateValue() const {
    return DateDropdown ? std::to_string(DateDropdown->value()) : kListPeriod;
}

std::string SceneInspectionReport::selectedUnitText() const {
    if (!DeviceDropdown) return "";
    const platform::ui::DropdownOption* option = DeviceDropdown->selectedOption();
    return option ? option->text : "";
}

// The spinner shown here covers the dropdown rebuild only. It is given back before _requestData,
// which takes a count of its own, and also when the scene has gone meanwhile.
void SceneInspectionReport::searchUnits() {
    const std::string text(StringUtil::Trimmed(VehicleNameInput ? VehicleNameInput->text() : ""));
    ShowLoading();
    const platform::Weak<SceneInspectionReport> self(this);
    UiTool::RunMethodAsync(QorVar::unDestoryWrapper, [self, text] {
        SceneInspectionReport* scene = self.get();
        if (scene) scene->initDevices(text);
        UnDestoryWrapper::HideLoading(false);
        if (scene) scene->_requestData(scene->m_vehicleid, "1");
    });
}

void SceneInspectionReport::showAllChanged() {
    // The search text is passed along so that flipping the toggle keeps an active search. While
    // text is present the toggle does not change the result, because UnitOptions then filters by
    // name alone.
    const std::string text(StringUtil::Trimmed(VehicleNameInput ? VehicleNameInput->text() : ""));
    const platform::Weak<SceneInspectionReport> self(this);
    RunAsyncWithLoading([self, text] {
        SceneInspectionReport* scene = self.get();
        if (!scene) return;
        scene->initDevices(text);
        scene->_requestData(scene->m_vehicleid, "1");
    });
}

void SceneInspectionReport::dateChanged() {
    std::optional<int> key;
    // The unit is taken from the option shown, and a missing dropdown or selection gives no key,
    // which reaches the query as the empty text.
    if (DeviceDropdown) key = keyOf(DeviceDropdown->selectedOption());
    _requestData(key, dateValue());
}

// ---- The list

// The period asked for is not used: the list always covers kListPeriod.
void SceneInspectionReport::_requestData(std::optional<int> unitId, const std::string& /*period*/) {
    VI_ASSERT_MAIN_THREAD();
    ShowLoading();
    // Taken before the work is deferred, so the last request wins. If two choices in quick
    // succession take 4 and 5, the work of 4 finds 5 in loadGeneration_ and gives up before
    // reading anything.
    const int generation = ++loadGeneration_;
    const platform::Weak<SceneInspectionReport> self(this);
    UiTool::RunMethodAsync(QorVar::unDestoryWrapper, [self, unitId, generation] {
        SceneInspectionReport* scene = self.get();
        // A later load was asked for meanwhile: it reads and shows the rows; this one only gives
        // back its spinner count.
        if (!scene || generation != scene->loadGeneration_) {
            UnDestoryWrapper::HideLoading(false);
            return;
        }
        QorApi* callApi = scene->api();
        scene->reportList = callApi ? callApi->initInspectionReport1(idText(unitId), kListPeriod)
                                    : std::vector<inspectionreportEx2>{};
        scene->m_inspectionid = "";
        bool offered = false;
        const std::string account = scene->Account().value_or("");
        if (callApi && !scene->reportList.empty()) {
            const std::optional<vehicle> unit = callApi->initVehicleById(idText(unitId));
            // The offer needs a unit that is checked out to this account right now, a completed
            // report in the list, and an account that is neither that report's driver nor among
            // its users.
            if (unit && unit->status == 1 && unit->driver && *unit->driver == account) {
                const inspectionreportEx2* newest = nullptr;
                for (const inspectionreportEx2& report : scene->reportList) {
                    if (report.status != 2) continue;
                    // On equal times the later row of the list replaces the earlier one, and so it
                    // does when either time is missing, so the dates are dereferenced only when
                    // both are present.
                    if (!newest || !report.create_dt || !newest->create_dt || !(*report.create_dt < *newest->create_dt))
                        newest = &report;
                }
                if (newest) {
                    scene->m_inspectionid = newest->inspectionid.value_or("");
                    // The template of its first item row; without one the template keeps the
                    // value it had.
                    const std::optional<inspection_object> first =
                        callApi->getReportObjectInfoByInspectionid(scene->m_inspectionid);
                    if (first && first->templateid) scene->m_templateid = *first->templateid;
                    const bool driver = newest->driver && *newest->driver == account;
                    bool listed = false;
                    for (const t_user& user : QorSqliteTool::getUsersByReportId(scene->m_inspectionid))
                        if (user.faccount && *user.faccount == account) listed = true;
                    offered = !driver && !listed;
                }
            }
        }
        // Clears what a previous unit or a rejected candidate left behind, so that
        // joinAsAdditionalDriver cannot pass on a report that is not being offered.
        if (!offered) {
            scene->m_inspectionid = "";
            scene->m_templateid = -1;
        }
        if (scene->AddBar) scene->AddBar->setActive(offered);
        // From here _reloadList owns the spinner count taken above and gives it back at each of
        // its exits.
        scene->startRoutine(scene->_reloadList(generation));
    });
}

// Builds the rows over several frames, one row per frame. At each resumption inside the loop and
// after it, the generation is compared, because a newer load may have started during the wait. Any
// new exit must also call HideLoading, or the spinner stays.
platform::Routine SceneInspectionReport::_reloadList(int generation) {
    Node* content = MainScrollRect ? MainScrollRect->content() : nullptr;
    if (!content) {
        HideLoading();
        co_return;
    }
    for (Node* child : content->children()) {
        // Rows are recognised by the name given to them below, such as ReportItem0, so other
        // children of the content node are left alone. A renamed row would no longer be cleared
        // here.
        if (child->name().find("ReportItem") == std::string::npos) continue;
        if (auto* cell = child->getComponent<CellBase>()) cell->IsUsing(false);
        child->setActive(false);
    }
    co_await platform::endOfFrame();
    const platform::Weak<SceneInspectionReport> self(this);
    const auto callback = [self](void (SceneInspectionReport::*action)(const inspectionreportEx2&)) {
        return [self, action](const inspectionreportEx2& report) {
            if (SceneInspectionReport* scene = self.get()) (scene->*action)(report);
        };
    };
    // A copy, because a newer load can replace reportList while this routine is suspended, and
    // indexing the member would then read other or missing rows.
    const std::vector<inspectionreportEx2> rows = reportList;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (generation != loadGeneration_) {
            HideLoading();
            co_return;
        }
        CellBase* cell = CellBase::InitWithIdentifier(kRowIdentifier, kRowPath);
        // A row that cannot be created is skipped, and the remaining reports are still shown.
        if (!cell) continue;
        Node& row = cell->node();
        row.setName("ReportItem" + std::to_string(i));
        row.setParent(content);
        row.setLocalScale({1, 1, 1});
        // A reused row may still sit at its old place among the children; moving each one to the
        // end makes the display follow the order of the list.
        row.setAsLastSibling();
        row.setActive(true);
        co_await platform::nextFrame();
        if (generation != loadGeneration_) {
            HideLoading();
            co_return;
        }
        cell->IsUsing(true);
        if (auto* item = dynamic_cast<ReportItem*>(cell))
            item->BindData(rows[i], callback(&SceneInspectionReport::viewReport),
                           callback(&SceneInspectionReport::openForm), callback(&SceneInspectionReport::editReport),
                           callback(&SceneInspectionReport::deleteReport),
                           callback(&SceneInspectionReport::confirmReport));
    }
    co_await platform::nextFrame();
    if (generation != loadGeneration_) {
        HideLoading();
        co_return;
    }
    // The layout is redone once, a frame after the last row was bound, rather than after each row.
    // An empty list gets here too, so the old rows' space is recalculated.
    Relayout();
    HideLoading();
}

// ---- Navigation

void SceneInspectionReport::newReport() {
    // With no unit id, or -1, there is no vehicle to check for being out of service, so the form
    // opens directly and without the "clear" entry that the other path sets.
    if (!m_vehicleid || *m_vehicleid == -1) {
        SceneData->SetNextNavigationData("isreadonly", 0);
        SceneData->SetNextNavigationData("inspectionid", std::string("-1"));
        SceneData->SetNextNavigationData("vehicleid", m_vehicleid);
        NavigationTo("SceneEditReport");
        return;
    }
    QorApi* callApi = api();
    if (callApi && callApi->isOutofServiceVehicle(m_vehicleid)) {
        alert(kOutOfServiceText);
        return;
    }
    // The inspectionid of "-1" takes the place of a stored report's id, while editReport hands
    // over the report itself.
    SceneData->SetNextNavigationData("isreadonly", 0);
    SceneData->SetNextNavigationData("inspectionid", std::string("-1"));
    SceneData->SetNextNavigationData("vehicleid", m_vehicleid);
    SceneData->SetNextNavigationData("clear", 1);
    NavigationTo("SceneEditReport");
}

// Uses the report and template that the last load stored for its offer. The isreadonly value 2
// sets this entry apart from 0, used for new and edited reports, and 1, used by openForm.
void SceneInspectionReport::joinAsAdditionalDriver() {
    SceneData->SetNextNavigationData("vehicleid", m_vehicleid);
    SceneData->SetNextNavigationData("isreadonly", 2);
    SceneData->SetNextNavigationData("inspectionid", m_inspectionid);
    SceneData->SetNextNavigationData("templateid", m_templateid);
    NavigationTo("SceneEditReport");
}

void SceneInspectionReport::openNotesHistory() {
    if (!HistoryNotesControl) return;
    // A missing id is let through and handed to the panel as it is, while zero and negative keys,
    // such as the blank option's -1000, lead to the message.
    if (!m_vehicleid || *m_vehicleid > 0) {
        HistoryNotesControl->Show({{"vehicleid", m_vehicleid}, {"vehiclename", selectedUnitText()}}, nullptr);
        return;
    }
    alert(kNoUnitSelectText);
}

void SceneInspectionReport::viewReport(const inspectionreportEx2& report) {
    QorApi* callApi = api();
    if (callApi) {
        const std::optional<inspection_object> first =
            callApi->getReportObjectInfoByInspectionid(report.inspectionid.value_or(""));
        // The entry is set only when the report's first item row names a template; otherwise the
        // view opens with the report alone.
        if (first && first->templateid) SceneData->SetNextNavigationData("templateid", first->templateid);
    }
    SceneData->SetNextNavigationData("inspectionreportEx", report);
    NavigationTo("SceneMyReport");
}

void SceneInspectionReport::openForm(const inspectionreportEx2& report) {
    SceneData->SetNextNavigationData("vehicleid", m_vehicleid);
    SceneData->SetNextNavigationData("isreadonly", 1);
    SceneData->SetNextNavigationData("noitem", 1);
    SceneData->SetNextNavigationData("inspectionreportEx", report);
    NavigationTo("SceneEditReport");
}

void SceneInspectionReport::editReport(const inspectionreportEx2& report) {
    SceneData->SetNextNavigationData("isreadonly", 0);
    SceneData->SetNextNavigationData("inspectionreportEx", report);
    NavigationTo("SceneEditReport");
}

void SceneInspectionReport::deleteReport(const inspectionreportEx2& report) {
    QorApi* callApi = api();
    // A missing api is reported like a refused deletion, and in both cases the list is left as it
    // stands. After a success it is read again, so the row disappears through the normal load.
    if (!callApi || !callApi->DelInspectionReport(report.inspectionid.value_or(""), Account().value_or(""))) {
        alert(kDeleteFailedText);
        return;
    }
    alert(kDeleteSuccessText);
    std::optional<int> key;
    if (DeviceDropdown) key = keyOf(DeviceDropdown->selectedOption());
    _requestData(key, dateValue());
}

void SceneInspectionReport::confirmReport(const inspectionreportEx2& report) {
    const platform::Weak<SceneInspectionReport> self(this);
    VeskViewApi::MessageBox(
        kConfirmQuestion,
        [self, report] {
            if (SceneInspectionReport* scene = self.get()) scene->_confimReportRepair(report);
        },
        Root ? &Root->node() : &node(), nullptr, "Yes", "No");
}

// Confirms in two stages: the links are first marked in the local database, then uploaded. A
// failed upload does not undo the marking, hence the separate message for that case.
void SceneInspectionReport::_confimReportRepair(const inspectionreportEx2& report) {
    QorApi* callApi = api();
    if (!callApi) return;
    std::vector<std::string> defective;
    // An item counts as defective when at least one of its three driver columns is 1, and it is
    // added once however many are. Rows without an id are left out, since links are looked up by
    // that id.
    for (const inspectionobjectEx2& row : callApi->getTractorTruckByReportExForTrip(report.inspectionid.value_or("")))
        if ((row.driver0 == 1 || row.driver1 == 1 || row.driver2 == 1) && row.inspobjectid)
            defective.push_back(*row.inspobjectid);
    // With no defective item, or none that has a repair link, there is nothing to confirm, and the
    // method ends without a message.
    if (defective.empty()) return;
    if (QorSqliteTool::getRepairLinksOfItemRows(defective).empty()) return;
    if (!QorSqliteTool::confirmRepairLinks(defective, Account().value_or(""), callApi->getCurrentDateTime())) {
        alert(kConfirmFailedText);
        return;
    }
    UnDestoryWrapper* host = QorVar::unDestoryWrapper;
    if (!host) return;
    ShowLoading();
    const platform::Weak<SceneInspectionReport> self(this);
    const VeskCallBack::CallBackByOneObj uploaded = [self, defective](std::any result) {
        UnDestoryWrapper::HideLoading(false);
        SceneInspectionReport* scene = self.get();
        if (!scene) return;
        // Stays -1 unless the result really holds an int, because the pointer form of any_cast
        // returns null on another type instead of throwing. An unexpected answer is thus treated
        // as a failed upload.
        int code = -1;
        if (const auto* number = std::any_cast<int>(&result)) code = *number;
        // Sent when the upload answered 0 and no link of these reports is still marked (one
        // marked since, or a refusal, leaves it for the next synchronisation).
        const bool sent = code == 0 && QorSqliteTool::countRepairLinksToUpload(defective) == 0;
        scene->alert(sent ? kConfirmSuccessText : kConfirmSyncFailedText);
        // The list is read again whether or not the upload succeeded, because the local links have
        // changed in both cases.
        std::optional<int> key;
        if (scene->DeviceDropdown) key = keyOf(scene->DeviceDropdown->selectedOption());
        scene->_requestData(key, scene->dateValue());
    };
    host->startRoutine(QorApi::goUploadTables("insp_req_obj_link", uploaded));
}

void SceneInspectionReport::RegisterComponents() {
    // The strings are the names templates use to fill these pointers, so renaming one here means
    // changing the templates too.
    SceneBase::registerFields(platform::registerComponent<SceneInspectionReport>("SceneInspectionReport"))
        .field("NewReportBtn", &SceneInspectionReport::NewReportBtn)
        .field("VehicleSearchBtn", &SceneInspectionReport::VehicleSearchBtn)
        .field("AdditionalDriverBtn", &SceneInspectionReport::AdditionalDriverBtn)
        .field("NotesHistoryBtn", &SceneInspectionReport::NotesHistoryBtn)
        .field("NotesHistoryBtn1", &SceneInspectionReport::NotesHistoryBtn1)
        .field("DeviceDropdown", &SceneInspectionReport::DeviceDropdown)
        .field("DateDropdown", &SceneInspectionReport::DateDropdown)
        .field("VehicleNameInput", &SceneInspectionReport::VehicleNameInput)
        .field("ToggleShowAll", &SceneInspectionReport::ToggleShowAll)
        .field("AddBar", &SceneInspectionReport::AddBar)
        .field("HistoryNotesControl", &SceneInspectionReport::HistoryNotesControl);
}
