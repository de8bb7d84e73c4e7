/*
 * Completes a trip: it collects the readings of the units in use, lets the driver correct them in
 * a dialog, checks the vehicles in and synchronises. OnComplated asks the server for readings when
 * online, and once each unit is counted a dialog for one unit or for several opens. Saving
 * compares the entries with the local baseline, asks about doubtful values, adds the trailers
 * found by the sweep, writes and starts the synchronisation. An attempt number discards late
 * replies, and hold and release keep the loading display balanced across these asynchronous steps.
 */
#include "scenes/trip/TripCompletion.h"

#include <algorithm>
#include <any>
#include <utility>

#include "data/AppTool.h"
#include "data/FileTool.h"
#include "data/QorVar.h"
#include "data/TypedNumber.h"
#include "host/ActionRun.h"
#include "host/UiTool.h"
#include "host/UnDestoryWrapper.h"
#include "host/VeskTrigger.h"
#include "host/VeskViewApi.h"
#include "net/HttpUtil.h"
#include "net/QorApi.h"
#include "operations/QorSqliteTool+Vehicles.h"
#include "platform/EngineLog.h"
#include "platform/Templates.h"
#include "scenes/trip/CheckOutRules.h"
#include "scenes/trip/TripCompletionRules.h"
#include "scenes/trip/TripTexts.h"

namespace {

using VarnuEnum::LogLevel;
using TripCompletionRules::idText;

std::string text(std::string_view view) { return std::string(view); }

using Self = platform::Weak<TripCompletion>;

// The action is a plain function that receives the flow, so it cannot capture a pointer that
// outlives it. If the component has gone, the click does nothing.
void bindClick(platform::Node* button, const Self& self, void (*action)(TripCompletion&)) {
    VeskTrigger::BindEvent(button, VarnuEnum::ActionEventType::OnClick, [self, action](platform::Node*, platform::ui::EventData&) {
        if (TripCompletion* flow = self.get()) action(*flow);
    });
}

// A dialog's Save: behind the screen's guard of the buttons that store.
void bindStore(platform::Node* button, const Self& self, const ActionGuard& guard, void (*action)(TripCompletion&)) {
    VeskTrigger::BindAction(button, guard, [self, action](platform::Node*, platform::ui::EventData&) {
        if (TripCompletion* flow = self.get()) action(*flow);
    });
}

}  // namespace

// The component is reused when the scene already has one, which keeps its dialogs and readings.
// The host is replaced on each call and must be set before Ask or OnComplated, as both use it
// unchecked.
TripCompletion& TripCompletion::On(SceneBase& scene, std::shared_ptr<TripCompletionHost> host) {
    TripCompletion* flow = scene.node().getComponent<TripCompletion>();
    if (!flow) flow = &scene.node().addComponent<TripCompletion>();
    flow->host_ = std::move(host);
    return *flow;
}

void TripCompletion::onDestroy() {
    // The attempt ends with its scene: the waits it holds are let go.
    ++attempt_;
    // Hides the display exactly as often as this component has shown it and leaves the holds of
    // others alone.
    while (held_ > 0) {
        --held_;
        UnDestoryWrapper::HideLoading(false);
    }
}

// Each hold needs one release on whichever path ends the step. held_ remembers how many are open.
void TripCompletion::hold() {
    ++held_;
    UnDestoryWrapper::ShowLoading();
}

void TripCompletion::release() {
    // A surplus release stops here, so it cannot take away a loading display that someone else has
    // asked for.
    if (held_ <= 0) return;
    --held_;
    UnDestoryWrapper::HideLoading(false);
}

void TripCompletion::ask(const std::string& question, std::function<void()> ok) {
    SceneBase& scene = host_->Scene();
    VeskViewApi::MessageBox(question, std::move(ok), scene.Root ? &scene.Root->node() : &scene.node());
}

void TripCompletion::Ask() {
    const Self self(this);
    ask(text(TripTexts::CompleteQuestion), [self] {
        if (TripCompletion* flow = self.get()) flow->OnComplated();
    });
}

// ---- The attempt

void TripCompletion::OnComplated() {
    // Replies carry the number of their attempt, so those still under way from an earlier one no
    // longer match.
    const int attempt = ++attempt_;
    // This hold lasts until the dialog has been filled, or until a path that shows no dialog
    // releases it.
    hold();
    host_->AttemptStarts();
    QorApi* callApi = UnDestoryWrapper::Api();
    const std::string account = host_->Scene().Account().value_or("");
    const std::vector<v_vehicleinfo> units =
        callApi ? callApi->initAllVehicheTrip(account, "1") : std::vector<v_vehicleinfo>();
    const bool online = AppTool::LocalNetConnectionStatus();
    // Offline, the host may choose to keep readings from an earlier attempt; they then take
    // precedence over the baseline when the dialog is filled.
    if (online || host_->ClearsReadingsOffline()) _localVehicles.clear();
    if (units.empty()) {
        host_->NoUnitFound();
        host_->Scene().alertError(text(TripTexts::NoUnitInUseToast));
        release();
        return;
    }
    if (!online) {
        // Offline nothing is requested; units without a kept reading are filled from the local
        // database.
        _applayVehicleList(units);
        return;
    }
    // Reset before the loop, because counted can be called from within it, before any reply has
    // arrived.
    loadedCount = 0;
    _localVehicleIds.clear();
    UnDestoryWrapper* wrapper = QorVar::unDestoryWrapper;
    const Self self(this);
    for (const v_vehicleinfo& unit : units) {
        const std::string id = idText(unit.vehicleid);
        // Such a unit needs no request but still has to be counted, or the total would not be
        // reached. With three units and no wrapper, the third count opens the dialog.
        if (std::find(_localVehicleIds.begin(), _localVehicleIds.end(), id) != _localVehicleIds.end() || !wrapper) {
            counted(attempt, units);
            continue;
        }
        // The request is this scene's: it ends with the scene.
        startRoutine(HttpUtil::postDataSync2(
            QorApi::getOdometerAndHourUrl, id,
            [self, attempt, units](std::any reply, std::any body) {
                // The handler has its own copy of `units`, because the reply arrives after
                // OnComplated has returned.
                TripCompletion* flow = self.get();
                if (!flow) return;
                const auto* replyText = std::any_cast<std::string>(&reply);
                const auto* bodyText = std::any_cast<std::string>(&body);
                // A reply that is not a string is passed on as empty text, so that the unit is
                // still counted.
                flow->replied(attempt, units, replyText ? *replyText : "", bodyText ? *bodyText : "");
            },
            15));
    }
}

void TripCompletion::replied(int attempt, const std::vector<v_vehicleinfo>& units, const std::string& reply,
                             const std::string& requestId) {
    // A late reply must neither add a reading to the current attempt nor raise its count.
    if (attempt != attempt_) return;
    // A reply without a usable reading is counted as well, so one failed request does not keep the
    // dialog from opening. That unit later takes its values from baseline.
    if (auto reading = TripCompletionRules::readingFromReply(reply, requestId,
                                                             host_->Scene().Account().value_or(""))) {
        _localVehicles.push_back(*reading);
        _localVehicleIds.push_back(requestId);
    }
    counted(attempt, units);
}

void TripCompletion::counted(int attempt, const std::vector<v_vehicleinfo>& units) {
    bool all = false;
    {
        // The lock covers the comparison and the count, and is given up before the dialog work
        // starts.
        std::lock_guard lock(LockLoad);
        if (attempt != attempt_) return;
        // True for the last unit alone: with two units the first call compares 1 with 2, the
        // second 2 with 2.
        all = ++loadedCount == static_cast<int>(units.size());
    }
    if (all) _applayVehicleList(units);
}

// Gives the locally stored readings of a vehicle, with 0 for a missing value. Without a stored row
// the result is an otherwise empty vehicle with this id, odometer 0 and hour 0, so callers can
// compare both values directly.
vehicle TripCompletion::baseline(std::optional<int> vehicleid) const {
    QorApi* callApi = UnDestoryWrapper::Api();
    const std::vector<vehicle> rows = callApi ? callApi->getOdomandHour(idText(vehicleid)) : std::vector<vehicle>();
    vehicle row = rows.empty() ? vehicle() : rows.front();
    row.vehicleid = vehicleid;
    if (!row.odometer) row.odometer = 0;
    if (!row.hour) row.hour = 0;
    return row;
}

void TripCompletion::_applayVehicleList(const std::vector<v_vehicleinfo>& units) {
    // OnComplated has already turned away an empty list, so this means exactly one unit.
    if (units.size() < 2) {
        callfixdialog();
        return;
    }
    _tmpvehiclesums.clear();
    for (const v_vehicleinfo& unit : units) {
        // A reading received from the server is preferred; the local baseline stands in for a unit
        // that has none.
        const auto found = std::find_if(_localVehicles.begin(), _localVehicles.end(),
                                        [&unit](const vehicle& v) { return v.vehicleid == unit.vehicleid; });
        const vehicle reading = found != _localVehicles.end() ? *found : baseline(unit.vehicleid);
        tmpvehiclesum row;
        row.vehicleid = unit.vehicleid;
        row.vehiclename = unit.name;
        // Current and previous values start out equal, so a unit nobody edits shows no change.
        row.odometer = row.previous_odometer = reading.odometer;
        row.hour = row.previous_hour = reading.hour;
        _tmpvehiclesums.push_back(row);
    }
    if (CheckInVehiclesDialog* dialog = checkInDialog()) {
        dialog->ShowPanel();
        // The routine releases the attempt's hold when the rows are filled; without a dialog that
        // has to happen in the branch below.
        startRoutine(_reloadCheckInVehicles());
    } else {
        release();
    }
}

// ---- The one-unit dialog

void TripCompletion::callfixdialog() {
    // No row is ticked in this dialog: the trailer sweep excludes nothing.
    _selectVehicles.clear();
    FixDialog* dialog = fixDialog();
    if (!dialog) {
        // No deferred filling will follow, so the hold is released here.
        release();
        return;
    }
    dialog->ShowPanel();
    const Self self(this);
    // The fields are filled in a deferred step after the panel is shown, and the hold is kept
    // until then. The unit comes from the host's current vehicle, not from the list that was
    // counted.
    UiTool::RunMethodAsync(this, [self] {
        TripCompletion* flow = self.get();
        if (!flow) return;
        const std::optional<int> id = flow->host_->CurrentVehicleId();
        const auto found = std::find_if(flow->_localVehicles.begin(), flow->_localVehicles.end(),
                                        [&id](const vehicle& v) { return v.vehicleid == id; });
        const vehicle reading = found != flow->_localVehicles.end() ? *found : flow->baseline(id);
        // Each control is optional in the template, so a missing one is skipped and the others are
        // still filled.
        if (FixDialog* d = flow->FixDialogPanel) {
            if (d->NameText) d->NameText->setText(flow->host_->CurrentVehicleName());
            if (d->odometerFixInput) d->odometerFixInput->setText(TripCompletionRules::twoDecimals(reading.odometer));
            if (d->hourFixInput) d->hourFixInput->setText(TripCompletionRules::twoDecimals(reading.hour));
            d->Relayout();
        }
        flow->oldOdometer = reading.odometer;
        flow->oldHour = reading.hour;
        flow->release();
    });
}

void TripCompletion::onFixSave1() {
    FixDialog* dialog = FixDialogPanel;
    if (!dialog) return;
    _selectVehicles_OtherInfo.clear();
    const auto newOdometer = ParseTypedNumber(dialog->odometerFixInput ? dialog->odometerFixInput->text() : "");
    const auto newHour = ParseTypedNumber(dialog->hourFixInput ? dialog->hourFixInput->text() : "");
    if (!newOdometer || !newHour) {
        // If neither text is a number, the odometer is the one named; the hour is named only when
        // the odometer was read.
        host_->Scene().alertError(CheckOutRules::format(TripTexts::EnterNumber, newOdometer ? "hour" : "odometer"));
        return;
    }
    const std::optional<int> id = host_->CurrentVehicleId();
    // The entries are measured against the stored values read again at this moment, not against
    // what the dialog was filled with.
    const vehicle base = baseline(id);
    oldOdometer = base.odometer;
    oldHour = base.hour;
    tmpvehiclesum row;
    row.vehicleid = id;
    row.vehiclename = host_->CurrentVehicleName();
    row.odometer = *newOdometer;
    row.hour = *newHour;
    row.previous_odometer = oldOdometer;
    row.previous_hour = oldHour;
    // One lower value is enough. With 1000 and 50 stored, an entry of 1010 and 49.5 counts as
    // smaller because of the hour.
    const bool smaller = (oldOdometer && *newOdometer < *oldOdometer) || (oldHour && *newHour < *oldHour);
    const bool jump = alertodometer(oldOdometer, *newOdometer) || alerthour(oldHour, *newHour);
    const Self self(this);
    // The parsed numbers travel with the handler, so an answer given later saves the values that
    // were checked.
    askThenSave(smaller, jump, [self, row, newOdometer, newHour] {
        TripCompletion* flow = self.get();
        if (!flow || !flow->FixDialogPanel) return;
        FixDialog* d = flow->FixDialogPanel;
        // Only a changed value is written back in the two-decimal form; a field equal to the
        // stored value keeps the text as typed.
        if (d->odometerFixInput && *newOdometer != flow->oldOdometer.value_or(0))
            d->odometerFixInput->setText(TripCompletionRules::twoDecimals(*newOdometer));
        if (d->hourFixInput && *newHour != flow->oldHour.value_or(0))
            d->hourFixInput->setText(TripCompletionRules::twoDecimals(*newHour));
        flow->_selectVehicles_OtherInfo = {row};
        flow->handleComplete(idText(row.vehicleid), flow->_selectVehicles_OtherInfo, d);
    });
}

// Asks up to two questions in a fixed order and calls `save` after the last OK, or at once when
// neither flag is set. With both set, the lower value is asked about first and the large jump
// second. If an OK is not given, `save` is not reached.
void TripCompletion::askThenSave(bool smaller, bool jump, std::function<void()> save) {
    const Self self(this);
    const auto askJump = [self, save] {
        // `save` is held by value, because it has to outlive this call until the question is
        // answered.
        if (TripCompletion* flow = self.get()) flow->ask(text(TripTexts::JumpQuestion), save);
    };
    if (smaller) {
        ask(text(TripTexts::SmallerQuestion), [self, jump, askJump, save] {
            TripCompletion* flow = self.get();
            if (!flow) return;
            // The second question after the first has closed.
            if (jump) UiTool::RunMethodAsync(flow, askJump);
            else save();
        });
    } else if (jump) {
        askJump();
    } else {
        save();
    }
}

bool TripCompletion::alertodometer(std::optional<double> old, double now) const {
    // The limit is read at each check, so a changed setting applies to the next save. The hour
    // check below works the same way with its own limit.
    return TripCompletionRules::exceedsLimit(SceneBase::StoredOdometerHugeHeight(), old, now);
}

bool TripCompletion::alerthour(std::optional<double> old, double now) const {
    return TripCompletionRules::exceedsLimit(SceneBase::StoredHourHugeHeight(), old, now);
}

// ---- The dialog of several units

platform::Routine TripCompletion::_reloadCheckInVehicles() {
    // Ticks from an earlier showing are dropped, so a save cannot include a unit ticked in a
    // previous list.
    _selectVehicles.clear();
    CheckInVehiclesDialog* dialog = CheckInVehiclesDialogPanel;
    platform::Node* content =
        dialog && dialog->CheckInVehiclesScroll ? dialog->CheckInVehiclesScroll->content() : nullptr;
    // Earlier rows are hidden and reused by name, so a shorter list leaves its surplus rows
    // inactive.
    if (content)
        for (platform::Node* child : content->children())
            if (child->name().find("CheckInVehicleItem") != std::string::npos) child->setActive(false);
    co_await platform::EndOfFrame{};
    const Self self(this);
    for (size_t i = 0; content && i < _tmpvehiclesums.size(); ++i) {
        const std::string name = "CheckInVehicleItem" + std::to_string(i);
        platform::Node* row = content->findChild(name);
        if (!row) {
            row = platform::instantiate(CheckInVehicleItemPath, content);
            // The filling stops here, but the layout and the release after the loop still take
            // place.
            if (!row) break;
            row->setName(name);
            row->setLocalScale({1, 1, 1});
        }
        row->setAsLastSibling();
        row->setActive(true);
        co_await platform::EndOfFrame{};
        if (auto* item = row->getComponent<CheckInVehicleItem>())
            item->BindData(&_tmpvehiclesums[i], [self](std::any on, std::any device) {
                TripCompletion* flow = self.get();
                const auto* isOn = std::any_cast<bool>(&on);
                const auto* unit = std::any_cast<tmpvehiclesum>(&device);
                if (!flow || !isOn || !unit) return;
                const std::string id = idText(unit->vehicleid);
                // The ticked units are kept as id text without duplicates. A repeated "on" adds
                // nothing, and an "off" for an id that is not there removes nothing.
                auto& ticked = flow->_selectVehicles;
                const auto at = std::find(ticked.begin(), ticked.end(), id);
                if (*isOn && at == ticked.end()) ticked.push_back(id);
                if (!*isOn && at != ticked.end()) ticked.erase(at);
            });
    }
    if (dialog) dialog->Relayout(dialog->CheckInVehiclesScroll);
    // Ends the hold taken in OnComplated, also when the dialog has no scroll content.
    release();
}

void TripCompletion::onFixOK() {
    CheckInVehiclesDialog* dialog = CheckInVehiclesDialogPanel;
    if (!dialog) return;
    // Emptied before any check, so a save that is turned back leaves no units from an earlier try.
    _selectVehicles_OtherInfo.clear();
    if (_selectVehicles.empty()) {
        host_->Scene().alertError(text(TripTexts::SelectAtLeastOne));
        return;
    }
    // A ticked row whose text is no number is told before anything is asked.
    if (dialog->CheckInVehiclesScroll && dialog->CheckInVehiclesScroll->content())
        for (platform::Node* child : dialog->CheckInVehiclesScroll->content()->children()) {
            auto* item = child->getComponent<CheckInVehicleItem>();
            // Hidden rows left over from a longer list may still be ticked, so inactive ones are
            // skipped.
            if (!child->activeSelf() || !item || !item->ToggleSelect || !item->ToggleSelect->isOn()) continue;
            if (const std::string field = item->InvalidField(); !field.empty()) {
                // The message names the row as well as the field, since several units are on show:
                // a unit "A1" with a bad odometer gives "A1 odometer".
                const std::string unit = item->NameText ? item->NameText->text() : "";
                host_->Scene().alertError(CheckOutRules::format(TripTexts::EnterNumber, unit + " " + field));
                return;
            }
        }
    int ohurgecount = 0, hhurgecount = 0;
    bool smaller = false;
    for (const tmpvehiclesum& row : _tmpvehiclesums) {
        const std::string id = idText(row.vehicleid);
        // Units without a tick are neither checked nor saved.
        if (std::find(_selectVehicles.begin(), _selectVehicles.end(), id) == _selectVehicles.end()) continue;
        const vehicle base = baseline(row.vehicleid);
        // A missing reading is not treated as smaller; both sides must have a value before they
        // are compared.
        if ((row.odometer && base.odometer && *row.odometer < *base.odometer) ||
            (row.hour && base.hour && *row.hour < *base.hour))
            smaller = true;
        // The previous values are set on a copy, so the element the row is bound to keeps its own.
        tmpvehiclesum unit = row;
        unit.previous_odometer = base.odometer;
        unit.previous_hour = base.hour;
        _selectVehicles_OtherInfo.push_back(unit);
        // The check gives a bool, which adds 0 or 1. A missing reading is checked as 0.
        ohurgecount += alertodometer(base.odometer, row.odometer.value_or(0));
        hhurgecount += alerthour(base.hour, row.hour.value_or(0));
    }
    const Self self(this);
    // One pair of questions covers all the ticked units, however many of them are smaller or over
    // the limit.
    askThenSave(smaller, ohurgecount > 0 || hhurgecount > 0, [self] {
        TripCompletion* flow = self.get();
        if (!flow || !flow->CheckInVehiclesDialogPanel) return;
        const auto& list = flow->_selectVehicles_OtherInfo;
        // The first unit's id is passed as the vehicle id, while the list carries all of them.
        // handleComplete takes its list by value, so the member can be cleared later without
        // affecting it.
        flow->handleComplete(list.empty() ? "" : idText(list.front().vehicleid), list, flow->CheckInVehiclesDialogPanel);
        // Closed as soon as handleComplete returns, even if its notice is still open. The one-unit
        // dialog stays until write or syncEnded hides it.
        flow->hide(flow->CheckInVehiclesDialogPanel);
    });
}

// ---- Check-in and synchronisation

void TripCompletion::handleComplete(const std::string& vehicleid, std::vector<tmpvehiclesum> vehiclesumlst,
                                    SubPanel* subPanel) {
    // A hold of its own, kept through the notice and the synchronisation. It ends in write when
    // storing fails, otherwise in syncEnded.
    hold();
    QorApi* callApi = UnDestoryWrapper::Api();
    const std::string account = host_->Scene().Account().value_or("");
    // The account is captured by reference, so this lookup may only be used within this call, as
    // the sweep does.
    const auto lastReport = [callApi, &account](const std::string& id) {
        return callApi ? callApi->getLastReportInfo(id, account) : std::nullopt;
    };
    const auto trailerById = [](int id) { return QorSqliteTool::GetTrailer(id); };
    // The sweep also gets the ticked ids. That list is empty for the one-unit dialog, so there it
    // excludes no trailer.
    const TripCompletionRules::Sweep sweep =
        TripCompletionRules::sweepTrailers(vehiclesumlst, account, _selectVehicles, lastReport, trailerById);
    // Without a notice there is nothing to confirm, and the list is written as it came from the
    // dialog.
    if (sweep.notice.empty()) {
        write(vehicleid, vehiclesumlst, subPanel);
        return;
    }
    // Added before the handler below copies the list, so that its OK writes the trailers along
    // with the units.
    vehiclesumlst.insert(vehiclesumlst.end(), sweep.trailers.begin(), sweep.trailers.end());
    const Self self(this);
    // Held weakly, since the dialog may be gone by the time the notice is answered; write then
    // gets null and has nothing to hide.
    const platform::Weak<SubPanel> panel(subPanel);
    UnDestoryWrapper* wrapper = QorVar::unDestoryWrapper;
    platform::Node* overlay = wrapper && wrapper->GameUiMain ? wrapper->GameUiMain : &host_->Scene().node();
    VeskViewApi::MessageBox(
        sweep.notice,
        [self, vehicleid, vehiclesumlst, panel] {
            TripCompletion* flow = self.get();
            if (!flow) return;
            // The notice's OK goes on with the dialog's save, once.
            flow->host_->Scene().StoreActions.run(
                [flow, &vehicleid, &vehiclesumlst, &panel] { flow->write(vehicleid, vehiclesumlst, panel.get()); });
        },
        overlay, nullptr, "OK", "", "Notice", true, 2);
}

void TripCompletion::write(const std::string& vehicleid, const std::vector<tmpvehiclesum>& list, SubPanel* subPanel) {
    QorApi* callApi = UnDestoryWrapper::Api();
    // A missing API and a failed update end alike: error, release, closed dialog and no
    // synchronisation.
    if (!callApi || !callApi->updateVehicleStatus(3, "", vehicleid, host_->EditBy(), list)) {
        host_->Scene().alertError(text(TripTexts::SaveFailure));
        release();
        hide(subPanel);
        return;
    }
    // Taken after the local write, so the logged duration covers the synchronisation alone.
    const DateTime startedAt = DateTime::now();
    const Self self(this);
    const platform::Weak<SubPanel> panel(subPanel);
    const auto synced = [self, startedAt, panel](std::any result) {
        TripCompletion* flow = self.get();
        if (!flow) return;
        const auto* code = std::any_cast<std::string>(&result);
        // A result that is not a string is handled as an empty code, so the hold is still
        // released.
        flow->syncEnded(code ? *code : "", startedAt, panel.get());
    };
    callApi->OnSynchronizeFromBack(true, ActionRun::carry(synced));
}

void TripCompletion::syncEnded(const std::string& code, const DateTime& startedAt, SubPanel* subPanel) {
    const DateTime now = DateTime::now();
    // The difference is in milliseconds: 125000 gives 2 minutes and 5 seconds in the log line.
    const int64_t elapsedMs = now - startedAt;
    FileTool::FileLog("==>method OnSynchronizeFromBack from " + startedAt.format("HH:mm:ss") + " to " +
                          now.format("HH:mm:ss") + " used " + std::to_string(elapsedMs / 60000 % 60) + "min and " +
                          std::to_string(elapsedMs / 1000 % 60) + "s at scene " + host_->Scene().SceneName,
                      LogLevel::Info, true);
    if (host_->LogsSyncEnd()) FileTool::FileLog("OnSynchronizeFromBack ============ended=====>" + code, LogLevel::Info);
    else platform::consoleEcho("OnSynchronizeFromBack ============ended=====>" + code);
    // The code is translated once into separate effects, which are then applied independently:
    // store the time, refresh the host, show a message.
    const TripCompletionRules::ResultEffect effect = TripCompletionRules::resultEffect(code);
    if (effect.storeSyncTime) {
        QorApi* callApi = UnDestoryWrapper::Api();
        if (callApi) AppTool::SetString("LastAsyncTime", callApi->getCurrentDateTime());
    }
    // The refresh comes before the message and before the loading display is released.
    if (effect.refresh) host_->Refresh();
    if (!effect.toast.empty()) {
        if (effect.error) host_->Scene().alertError(effect.toast);
        else host_->Scene().alertSuccess(effect.toast);
    }
    // Matches the hold taken in handleComplete, whatever the result code was.
    release();
    hide(subPanel);
}

// ---- The dialogs

void TripCompletion::hide(SubPanel* panel) {
    // Null is an ordinary case here: the panel may have gone during the synchronisation.
    if (panel) panel->HidePanel();
}

// Created on first use and kept, so its buttons are bound just once. Null means that the template
// could not be created or lacks the component, and the caller then has to release its hold.
FixDialog* TripCompletion::fixDialog() {
    if (FixDialogPanel) return FixDialogPanel;
    SceneBase& scene = host_->Scene();
    platform::Node* root = platform::instantiate(FixDialogPath, scene.Root ? &scene.Root->node() : &scene.node());
    FixDialogPanel = root ? root->getComponent<FixDialog>() : nullptr;
    if (!FixDialogPanel) return nullptr;
    // Starts closed; callfixdialog shows it on each attempt.
    FixDialogPanel->TogglePanel(false, false);
    const Self self(this);
    bindStore(FixDialogPanel->FixDialogSave, self, scene.StoreActions, [](TripCompletion& f) { f.onFixSave1(); });
    bindClick(FixDialogPanel->FixDialogCancel, self, [](TripCompletion& f) {
        // Cancel stores nothing and needs no guard; the units keep their status.
        f.hide(f.FixDialogPanel);
        f.host_->Scene().alert(text(TripTexts::CancelCompleted));
    });
    return FixDialogPanel;
}

CheckInVehiclesDialog* TripCompletion::checkInDialog() {
    // The same create-once pattern as fixDialog; returning early also prevents a second binding of
    // Save and Cancel.
    if (CheckInVehiclesDialogPanel) return CheckInVehiclesDialogPanel;
    SceneBase& scene = host_->Scene();
    platform::Node* root =
        platform::instantiate(CheckInVehiclesDialogPath, scene.Root ? &scene.Root->node() : &scene.node());
    CheckInVehiclesDialogPanel = root ? root->getComponent<CheckInVehiclesDialog>() : nullptr;
    if (!CheckInVehiclesDialogPanel) return nullptr;
    CheckInVehiclesDialogPanel->TogglePanel(false, false);
    const Self self(this);
    bindStore(CheckInVehiclesDialogPanel->CheckInVehicleSave, self, scene.StoreActions,
              [](TripCompletion& f) { f.onFixOK(); });
    bindClick(CheckInVehiclesDialogPanel->CheckInVehicleCancel, self, [](TripCompletion& f) {
        f.hide(f.CheckInVehiclesDialogPanel);
        f.host_->Scene().alert(text(TripTexts::CancelCompleted));
    });
    return CheckInVehiclesDialogPanel;
}
