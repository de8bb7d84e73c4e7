/*
 * Runs the trip screen around one current unit, m_vehicleid, and the report ids that belong to it.
 * Start leads to refresh, which online brings the tables up to date step by step and then has
 * initMessage and _requestData read the lists again. _requestData fills the dropdown and ends in
 * onVehicleChange, which sets the unit, its report and the status line that the buttons then work
 * from. Message rows are built over several frames, and messageGeneration_ lets a newer run stop
 * an older one. Every ShowLoading needs its matching release, sometimes in another method.
 */
#include "scenes/trip/SceneTrip.h"

#include <algorithm>
#include <any>
#include <memory>
#include <utility>

#include "data/AppTool.h"
#include "data/FileTool.h"
#include "data/QorVar.h"
#include "data/StringUtil.h"
#include "host/UnDestoryWrapper.h"
#include "host/VeskTrigger.h"
#include "host/VeskViewApi.h"
#include "net/QorApi.h"
#include "platform/EngineLog.h"
#include "platform/Templates.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Selectable.h"
#include "scenes/trip/CheckOutRules.h"
#include "scenes/trip/MessageItem.h"
#include "scenes/trip/TableRefresh.h"
#include "scenes/trip/TripCompletion.h"
#include "scenes/trip/TripCompletionRules.h"
#include "scenes/trip/TripTexts.h"
#include "widgets/MyOptionDataInt.h"

using platform::Node;
using platform::ui::EventData;
using VarnuEnum::ActionEventType;

namespace {

using Self = platform::Weak<SceneTrip>;

std::string text(std::string_view view) { return std::string(view); }

// The action is a plain function pointer, so only lambdas without captures fit; the scene reaches
// them as the argument. The weak handle turns a click that comes after the scene is gone into
// nothing.
void bindClick(Node* button, const Self& self, void (*action)(SceneTrip&)) {
    VeskTrigger::BindEvent(button, ActionEventType::OnClick, [self, action](Node*, EventData&) {
        if (SceneTrip* scene = self.get()) action(*scene);
    });
}

// Matches part of the category in lower case, so "Flatbed Trailer" counts. A unit without a
// category counts as a power unit.
bool isTrailer(const v_vehicleinfo& unit) {
    const std::string category = StringUtil::ToLower(unit.category.value_or(""));
    return category.find("trailer") != std::string::npos || category.find("attachments") != std::string::npos;
}

// The trip screen as the host of the trip completion: its current unit is the dropdown's, the
// edits are stamped with the account taken at the attempt's start, an offline attempt reuses
// readings that came earlier in this visit, and the unit list is read again afterwards.
class TripScreenHost : public TripCompletionHost {
public:
    explicit TripScreenHost(SceneTrip& trip) : trip_(&trip) {}
    SceneBase& Scene() override { return *trip_; }
    std::optional<int> CurrentVehicleId() override { return trip_->m_vehicleid; }
    std::string CurrentVehicleName() override { return trip_->m_vehicleName; }
    std::string EditBy() override { return trip_->m_edit_by; }
    void Refresh() override { trip_->_requestData(); }
    bool ClearsReadingsOffline() override { return false; }
    // Must run before EditBy is used: EditBy only returns m_edit_by, which until then is empty or
    // still holds the account of an earlier attempt.
    void AttemptStarts() override {
        trip_->m_driver = trip_->UserName().value_or("");
        trip_->m_edit_by = trip_->Account().value_or("");
        trip_->setButtonState(false);
    }
    void NoUnitFound() override {
        if (trip_->UserStatus) trip_->UserStatus->setText(text(TripTexts::NoUnitInUse));
    }
    bool LogsSyncEnd() override { return false; }

private:
    // Borrowed, not owned: the overrides use it without a check, so the host may be used only
    // while the scene lives.
    SceneTrip* trip_;
};

}  // namespace

// ---- Set-up

void SceneTrip::InitEnd() {
    const Self self(this);
    bindClick(CompleteBtn, self, [](SceneTrip& s) { s.completeTrip(); });
    // The navigation is built inside the callback, after the unit check has passed, so it carries
    // the ids in force at that moment. The deficiency and accident buttons follow the same
    // pattern.
    bindClick(HelpBtn, self, [](SceneTrip& s) {
        const Self again(&s);
        s.checkUnitInUse([again] {
            if (SceneTrip* scene = again.get()) scene->go(scene->HelpNavigation());
        });
    });
    bindClick(DeficiencyBtn, self, [](SceneTrip& s) {
        const Self again(&s);
        s.checkUnitInUse([again] {
            if (SceneTrip* scene = again.get()) scene->go(scene->DeficiencyNavigation());
        });
    });
    bindClick(AccidentBtn, self, [](SceneTrip& s) {
        const Self again(&s);
        s.checkUnitInUse([again] {
            if (SceneTrip* scene = again.get()) scene->go(scene->AccidentNavigation());
        });
    });
    bindClick(MyInspectionReportBtn, self, [](SceneTrip& s) {
        const Self again(&s);
        s.checkUnitInUse([again] {
            SceneTrip* scene = again.get();
            if (!scene) return;
            // The unit is checked before the report, so a driver without a unit is told about the
            // unit and not about a missing report.
            if (!scene->HasReport()) {
                scene->alertError(text(TripTexts::NoReportToday), true, 80);
                return;
            }
            scene->go(scene->MyReportNavigation());
        });
    });
    // The safety page and the two schedules belong to no unit, so they skip checkUnitInUse.
    bindClick(SafetyIncidentBtn, self, [](SceneTrip& s) { s.openSafetyPage(); });
    bindClick(Schedule1Btn ? &Schedule1Btn->node() : nullptr, self, [](SceneTrip& s) { s.openPDF(1); });
    bindClick(Schedule2Btn ? &Schedule2Btn->node() : nullptr, self, [](SceneTrip& s) { s.openPDF(2); });
    // Only a change made in the dropdown itself arrives here; _requestData sets the value without
    // notice and calls onVehicleChange on its own.
    if (DeviceDropdown)
        dropdownChanged_ = DeviceDropdown->onValueChanged().connect([self](int value) {
            if (SceneTrip* scene = self.get()) scene->onVehicleChange(value);
        });
}

void SceneTrip::start() {
    if (MainScrollRect)
        if (Node* content = MainScrollRect->content()) content->setAnchoredPosition({0, 0});
    Relayout();
    const Self self(this);
    RunAsyncWithLoading([self] {
        if (SceneTrip* scene = self.get()) scene->refresh();
    });
    // The messages already held locally are asked for here too, apart from the refresh. When the
    // refresh calls initMessage again, the higher generation ends this earlier run.
    initMessage();
}

// ---- The refresh

void SceneTrip::refresh() {
    if (!AppTool::LocalNetConnectionStatus()) {
        initMessage();
        _requestData();
        return;
    }
    // Behind another exchange the refresh may take a while: the screen lists what the tables
    // hold meanwhile, without the spinner.
    const bool waits = QorApi::exchangeUnderWay();
    if (waits) {
        initMessage();
        _requestData();
    } else {
        ShowLoading();
    }
    const Self self(this);
    // Each step goes on whatever the one before gave: the lists show what the tables then hold.
    const auto ended = [self, waits] {
        // Released through the wrapper and before the scene is looked up, so the spinner goes away
        // even when the scene has been left meanwhile. It is released only if this refresh took
        // it.
        if (!waits) UnDestoryWrapper::HideLoading(false);
        if (SceneTrip* scene = self.get()) {
            scene->initMessage();
            scene->_requestData();
        }
    };
    // The steps are built from last to first: getcheckoutvehicles runs, then the t_message
    // exchange, then ended. The result of the vehicle step is dropped on purpose of this
    // signature, so a failure there does not hold up the messages.
    const auto messages = [ended](std::any) { TableRefresh::UploadAndDownload("t_message", ended); };
    QorApi* callApi = UnDestoryWrapper::Api();
    // Without an API object the vehicle step is skipped, but the chain still goes on, as ended is
    // what releases the spinner and fills the lists.
    if (!callApi) {
        messages(std::any());
        return;
    }
    callApi->getcheckoutvehicles(Account().value_or(""), messages);
}

// ---- Units

std::vector<v_vehicleinfo> SceneTrip::DropdownOrder(const std::vector<v_vehicleinfo>& units) {
    // Two passes keep the given order within each group: trailer A, truck B, trailer C becomes B,
    // A, C.
    std::vector<v_vehicleinfo> ordered;
    for (const v_vehicleinfo& unit : units)
        if (!isTrailer(unit)) ordered.push_back(unit);
    for (const v_vehicleinfo& unit : units)
        if (isTrailer(unit)) ordered.push_back(unit);
    return ordered;
}

void SceneTrip::_requestData() {
    // This hold on the spinner has two ways out: the empty branch releases it directly, otherwise
    // onVehicleChange does so through requestHeld_. A new early return needs its own release.
    ShowLoading();
    QorApi* callApi = UnDestoryWrapper::Api();
    const std::vector<v_vehicleinfo> units =
        callApi ? callApi->initAllVehicheTrip(Account().value_or(""), "1") : std::vector<v_vehicleinfo>();
    if (units.empty()) {
        if (UserStatus) UserStatus->setText(text(TripTexts::NoUnitInUse));
        if (DevicePanel) DevicePanel->setActive(false);
        // Nothing is in use any more (a trip completed, say): no action may act on the last unit.
        m_vehicleid.reset();
        m_vehicleName.clear();
        m_inspectionid.clear();
        m_templateid.reset();
        if (DeviceDropdown) DeviceDropdown->clearOptions();
        HideLoading();
        return;
    }
    setButtonState(false);
    // With a single unit there is nothing to choose, so the panel is hidden, yet the dropdown is
    // still filled because onVehicleChange reads the unit from its options.
    if (DevicePanel) DevicePanel->setActive(units.size() >= 2);
    if (DeviceDropdown) {
        std::vector<platform::ui::Dropdown::OptionPtr> options;
        for (const v_vehicleinfo& unit : DropdownOrder(units))
            options.push_back(std::make_shared<MyOptionDataInt>(unit.name.value_or(""), unit.vehicleid));
        DeviceDropdown->setOptions(std::move(options));
        // Set without notice so that the listener does not run as well; the direct call below then
        // handles the first unit once, even if index 0 was already selected.
        DeviceDropdown->setValueWithoutNotify(0);
    }
    // Must be set before the call: onVehicleChange releases the spinner only when it finds this
    // flag, so a change by the driver, which took no hold, releases none.
    requestHeld_ = true;
    onVehicleChange(0);
}

void SceneTrip::onVehicleChange(int val) {
    // A missing dropdown, a missing option or one of another type all give null here, and the unit
    // then becomes none.
    const auto* option =
        DeviceDropdown ? dynamic_cast<const MyOptionDataInt*>(DeviceDropdown->option(val)) : nullptr;
    m_vehicleid = option ? option->Key : std::nullopt;
    m_vehicleName = option ? option->text : "";
    // The status line goes by the name, while the unit-bound actions go by m_vehicleid.
    if (m_vehicleName.empty()) {
        if (UserStatus) UserStatus->setText(text(TripTexts::NoUnitInUse));
        setButtonState(false);
    } else if (UserStatus) {
        UserStatus->setText(CheckOutRules::format(TripTexts::InUse, m_vehicleName, UserName().value_or("")));
    }
    // A unit without a completed report has none: never the previous unit's.
    m_inspectionid.clear();
    m_templateid.reset();
    // Stays true when there is no report, so the button can still be tapped and answers with the
    // "no report" message. Only an existing report with a status other than 2 disables it.
    bool reportViewable = true;
    QorApi* callApi = UnDestoryWrapper::Api();
    const std::optional<inspection_report> report =
        callApi && m_vehicleid ? callApi->getLastReportInfo(TripCompletionRules::idText(m_vehicleid),
                                                            Account().value_or(""))
                               : std::nullopt;
    // A report can only have come from callApi, so the pointer needs no further check inside this
    // block.
    if (report) {
        m_inspectionid = report->inspectionid.value_or("");
        if (const auto item = callApi->getReportObjectInfoByInspectionid(m_inspectionid))
            if (item->templateid) m_templateid = item->templateid;
        reportViewable = report->status == 2;
    }
    if (MyInspectionReportBtn)
        if (auto* button = MyInspectionReportBtn->getComponent<platform::ui::Selectable>())
            button->setInteractable(reportViewable);
    if (requestHeld_) {
        requestHeld_ = false;
        HideLoading();
    }
}

void SceneTrip::checkUnitInUse(const std::function<void()>& callback) {
    // Both a missing id and -1 mean no unit. The callback runs before this method returns, and not
    // at all when the check fails.
    if (!m_vehicleid || *m_vehicleid == -1) {
        alertError(text(TripTexts::NoUnitInUseToast), true, 80);
        return;
    }
    if (callback) callback();
}

void SceneTrip::setButtonState(bool) {
    // The argument is ignored, so even the calls with false enable the buttons; empty entries of
    // the list are skipped.
    for (Node* button : CommonBtns)
        if (button)
            if (auto* selectable = button->getComponent<platform::ui::Selectable>()) selectable->setInteractable(true);
}

// ---- The buttons

SceneTrip::Navigation SceneTrip::HelpNavigation() const {
    // Without a report the inspection id goes over as an empty value, not as an empty string or
    // "-1".
    return {"SceneTripHelp",
            {{"vehicleid", m_vehicleid}, {"inspectionid", HasReport() ? std::any(m_inspectionid) : std::any()}}};
}

SceneTrip::Navigation SceneTrip::DeficiencyNavigation() const {
    // The "-1" is the same marker that HasReport treats as no report. This branch sends neither
    // isreadonly nor templateid; both go along only with an existing report.
    if (!HasReport()) return {"SceneEditReport", {{"vehicleid", m_vehicleid}, {"inspectionid", std::string("-1")}}};
    return {"SceneEditReport",
            {{"vehicleid", m_vehicleid},
             {"isreadonly", 2},
             {"inspectionid", m_inspectionid},
             {"templateid", m_templateid}}};
}

SceneTrip::Navigation SceneTrip::AccidentNavigation() const { return {"SceneTripAccident", {{"vehicleid", m_vehicleid}}}; }

SceneTrip::Navigation SceneTrip::MyReportNavigation() const {
    return {"SceneMyReport",
            {{"vehicleid", m_vehicleid}, {"inspectionid", m_inspectionid}, {"templateid", m_templateid}}};
}

void SceneTrip::go(const Navigation& navigation) {
    if (!SceneData) return;
    // The values must be in SceneData before NavigationTo is called, as they are meant for the
    // scene it opens. Without SceneData there is no navigation at all.
    for (const auto& [key, value] : navigation.params) SceneData->SetNextNavigationData(key, value);
    NavigationTo(navigation.scene);
}

void SceneTrip::completeTrip() {
    const Self self(this);
    checkUnitInUse([self] {
        // The host is shared, so the completion can keep it beyond this call while its questions
        // are open.
        if (SceneTrip* scene = self.get())
            TripCompletion::On(*scene, std::make_shared<TripScreenHost>(*scene)).Ask();
    });
}

bool SceneTrip::IsWebPage(const std::string& address) {
    const std::string lower = StringUtil::ToLower(std::string(StringUtil::Trimmed(address)));
    const auto starts = [&lower](std::string_view scheme) {
        return lower.size() > scheme.size() && lower.compare(0, scheme.size(), scheme) == 0;
    };
    return starts("http://") || starts("https://");
}

void SceneTrip::openSafetyPage() {
    const std::string address = SafetyIncidentUrl().value_or("");
    if (!IsWebPage(address)) {
        // An address that is not set is an ordinary case and is not logged; only one that is set
        // but unusable leaves a warning. The driver sees the same message for both.
        if (!address.empty())
            FileTool::FileLog("safety incident page is no http or https address: " + address, VarnuEnum::LogLevel::Warn);
        alertError(text(TripTexts::SafetyPageMissing), true, 80);
        return;
    }
    // Trimmed again because IsWebPage tests a trimmed copy and leaves the address itself as it
    // was.
    QorApi::viewHtml(std::string(StringUtil::Trimmed(address)));
}

void SceneTrip::openPDF(int type) {
    if (type != 1 && type != 2) return;
    // The number fills the {0} of kSchedule, so type 1 gives
    // "Standard_13_Schedule1_March_2009.pdf" in the pdf folder.
    const std::string path =
        FileTool::GetDirPath("pdf/") + CheckOutRules::format(kSchedule, std::to_string(type));
    platform::consoleEcho(path);
    QorApi::viewPDF(path);
}

// ---- Messages

void SceneTrip::initMessage() {
    // Released in the empty branch below or at the end of _reloadMessage, which runs on after this
    // method has returned.
    ShowLoading();
    QorApi* callApi = UnDestoryWrapper::Api();
    std::vector<t_message> msgs =
        callApi ? callApi->initMyMessage(Account().value_or(""), "0") : std::vector<t_message>();
    Node* area = MessageScroll ? MessageScroll->node().parent() : nullptr;
    if (msgs.empty()) {
        // Raised even though no new run starts, so that a run still under way stops adding rows to
        // the list being hidden.
        ++messageGeneration_;
        if (area) area->setActive(false);
        HideLoading();
        return;
    }
    if (area) area->setActive(true);
    startRoutine(_reloadMessage(std::move(msgs), ++messageGeneration_));
}

// Takes the messages by value, as the routine goes on over later frames when the caller's list is
// gone. Rows are reused by name: after five messages, a run with two hides all five and shows only
// MessageItem0 and MessageItem1 again.
platform::Routine SceneTrip::_reloadMessage(std::vector<t_message> msgs, int generation) {
    Node* content = MessageScroll ? MessageScroll->content() : nullptr;
    if (content)
        for (Node* child : content->children())
            if (child->name().find(kMessageRow) != std::string::npos) child->setActive(false);
    co_await platform::EndOfFrame{};
    const Self self(this);
    // The box stays open after the tap, so its answer takes a weak handle of its own and the
    // message id by value. Only the clear button leads to onReadMsg.
    const auto tapped = [self](std::string qorguid, std::string shown) {
        SceneTrip* scene = self.get();
        if (!scene) return;
        const Self again(scene);
        VeskViewApi::MessageBox(
            shown,
            [again, qorguid] {
                if (SceneTrip* s = again.get()) s->onReadMsg(qorguid);
            },
            scene->Root ? &scene->Root->node() : &scene->node(), nullptr, text(TripTexts::ClearMessage),
            text(TripTexts::CloseMessage));
    };
    for (size_t i = 0; i < msgs.size() && content && generation == messageGeneration_; ++i) {
        const std::string name = kMessageRow + std::to_string(i);
        Node* row = content->findChild(name);
        if (!row) {
            row = platform::instantiate(kMessageTemplate, content);
            // A template that cannot be created ends the loop, but the rows built so far are still
            // fitted and the spinner is still released.
            if (!row) break;
            row->setName(name);
            row->setLocalScale({1, 1, 1});
        }
        // Moving each row to the end in turn leaves the rows in message order, whatever order
        // reused and new ones had before.
        row->setAsLastSibling();
        row->setActive(true);
        co_await platform::EndOfFrame{};
        // A newer run may have started during the wait and uses the same row names, so binding now
        // could put an old message into its row.
        if (generation != messageGeneration_) break;
        if (auto* item = row->getComponent<MessageItem>()) item->BindData(msgs[i], tapped);
        co_await platform::EndOfFrame{};
    }
    // Only the newest run sets the layout; an older one would measure a half-built list.
    if (generation == messageGeneration_) {
        fitMessages();
        Relayout(MessageScroll);
    }
    // Reached by overtaken runs too, since each run has its own ShowLoading from initMessage to
    // give back.
    HideLoading();
}

void SceneTrip::fitMessages() {
    // The list is as tall as its messages, so each shows whole and the page scrolls instead.
    Node* content = MessageScroll ? MessageScroll->content() : nullptr;
    auto* box = MessageScroll ? MessageScroll->node().getComponent<platform::ui::LayoutElement>() : nullptr;
    if (!content || !box) return;
    // The rows were just bound, so the layout is rebuilt before it is measured; otherwise the
    // height could be that of the earlier content.
    platform::ui::rebuildLayoutNow(*content);
    const float rows = platform::ui::layoutPreferredSize(*content, 1);
    box->setMinHeight(rows);
    box->setPreferredHeight(rows);
}

void SceneTrip::onReadMsg(const std::string& qorguid) {
    ShowLoading();
    QorApi* callApi = UnDestoryWrapper::Api();
    if (callApi && callApi->updateMessageStatus("1", qorguid)) {
        // The message is set to "1" while initMessage asks with "0", so the list is read again
        // after the write. That call takes its own hold on the spinner, which the HideLoading
        // below does not give back.
        initMessage();
        alertSuccess(text(TripTexts::MessageCleared), true, 80);
    } else {
        alertError(text(TripTexts::MessageClearFailed), true, 80);
    }
    HideLoading();
}

// Each name ties a template field to its member, so a renamed member needs its string kept in step
// with the template. MainScrollRect is absent because it is inherited from the base class.
void SceneTrip::RegisterComponents() {
    SceneBase::registerFields(platform::registerComponent<SceneTrip>("SceneTrip"))
        .field("CompleteBtn", &SceneTrip::CompleteBtn)
        .field("HelpBtn", &SceneTrip::HelpBtn)
        .field("DeficiencyBtn", &SceneTrip::DeficiencyBtn)
        .field("AccidentBtn", &SceneTrip::AccidentBtn)
        .field("SafetyIncidentBtn", &SceneTrip::SafetyIncidentBtn)
        .field("MyInspectionReportBtn", &SceneTrip::MyInspectionReportBtn)
        .field("Schedule1Btn", &SceneTrip::Schedule1Btn)
        .field("Schedule2Btn", &SceneTrip::Schedule2Btn)
        .field("DeviceDropdown", &SceneTrip::DeviceDropdown)
        .field("DevicePanel", &SceneTrip::DevicePanel)
        .field("UserStatus", &SceneTrip::UserStatus)
        .field("MessageScroll", &SceneTrip::MessageScroll)
        .field("CommonBtns", &SceneTrip::CommonBtns);
}
