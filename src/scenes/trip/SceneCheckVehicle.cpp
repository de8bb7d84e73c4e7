/*
 * Runs the check-out screen, from loading the units to storing the chosen one as checked out. Data
 * flows one way: _initData settles the unit in use and the default, _requestData or _searchData
 * fills devicesList, sort orders it and _reloadList draws it. A ticked row lands in
 * _selectVehicleInfo, from which checkout, _checkout and _checkout1 take the unit, each passing on
 * to the next once its question is answered. Callbacks hold a weak handle and look the scene up
 * again, because it may be gone when they run. _initData has to come before _requestData, which
 * uses the ids it sets.
 */
#include "scenes/trip/SceneCheckVehicle.h"

#include <algorithm>
#include <any>
#include <memory>
#include <utility>

#include "data/AppTool.h"
#include "data/JsonModel.h"
#include "data/QorVar.h"
#include "host/ActionRun.h"
#include "host/SceneManagerTool.h"
#include "host/UnDestoryWrapper.h"
#include "host/VeskTrigger.h"
#include "host/VeskViewApi.h"
#include "net/AppGetData2.h"
#include "net/HttpUtil.h"
#include "net/QorApi.h"
#include "operations/QorSqliteTool+People.h"
#include "operations/QorSqliteTool+Vehicles.h"
#include "platform/Templates.h"
#include "scenes/trip/CheckOutRules.h"
#include "scenes/trip/TableRefresh.h"
#include "scenes/trip/TripCompletionRules.h"
#include "scenes/trip/TripTexts.h"
#include "scenes/trip/VehicleItem.h"
#include "sync/QorSqliteTool+Sync.h"
#include "widgets/MyOptionDataInt.h"

namespace {

// Row nodes are named with this and their index, such as "VehicleItem0"; _reloadList finds rows by
// that name to hide and reuse them.
constexpr const char* kRowName = "VehicleItem";
constexpr const char* kRowTemplate = "Game2D/Controls/Vehicle/VehicleItem";

std::string text(std::string_view view) { return std::string(view); }

using Self = platform::Weak<SceneCheckVehicle>;

// The action is a plain function pointer, so the lambdas passed in cannot capture anything; they
// get the scene as their argument, and only while it still exists.
void bindClick(platform::Node* button, const Self& self, void (*action)(SceneCheckVehicle&)) {
    VeskTrigger::BindEvent(button, VarnuEnum::ActionEventType::OnClick, [self, action](platform::Node*, platform::ui::EventData&) {
        if (SceneCheckVehicle* scene = self.get()) action(*scene);
    });
}

// The spinner a step showed, let go even when its scene is gone.
void hideFor(const Self& self) {
    if (SceneCheckVehicle* scene = self.get()) scene->HideLoading();
    else UnDestoryWrapper::HideLoading(false);
}

}  // namespace

// ---- Set-up

void SceneCheckVehicle::InitEnd() {
    const Self self(this);
    VeskTrigger::BindAction(CheckOutBtn, StoreActions, [self](platform::Node*, platform::ui::EventData&) {
        if (SceneCheckVehicle* scene = self.get()) scene->checkout();
    });
    bindClick(CancelBtn, self, [](SceneCheckVehicle&) { SceneManagerTool::BackPreScence(); });
    bindClick(SearchBtn, self, [](SceneCheckVehicle& s) { s.searchFromInput(); });
    bindClick(CategoryNameTh ? &CategoryNameTh->node() : nullptr, self, [](SceneCheckVehicle& s) {
        // The spinner shown here is let go by _reloadList, or by sort itself when the list is
        // empty.
        s.ShowLoading();
        const Self again(&s);
        // A tap on a heading turns the direction (changeSort is true) and leaves an empty list as
        // it is (needRefreshNull is false). The callback puts the recent units back on top, which
        // the sort has just mixed in with the others.
        s.sort("category", false, true, [again] {
            if (SceneCheckVehicle* scene = again.get()) scene->historyFirst();
        });
    });
    bindClick(VehicleNameTh ? &VehicleNameTh->node() : nullptr, self, [](SceneCheckVehicle& s) {
        s.ShowLoading();
        const Self again(&s);
        s.sort("name", false, true, [again] {
            if (SceneCheckVehicle* scene = again.get()) scene->historyFirst();
        });
    });
    if (ToggleShowAll)
        showAllChanged_ = ToggleShowAll->onValueChanged().connect([self](bool) {
            if (SceneCheckVehicle* scene = self.get()) scene->searchFromInput();
        });
    bindClick(ShowHistoryBtn, self, [](SceneCheckVehicle& s) {
        if (s.DeviceDropdownMask) s.DeviceDropdownMask->setActive(true);
        if (s.DeviceDropdown) {
            s.DeviceDropdown->node().setActive(true);
            s.DeviceDropdown->show();
        }
    });
    bindClick(DeviceDropdownMask, self, [](SceneCheckVehicle& s) {
        if (s.DeviceDropdown) {
            s.DeviceDropdown->hide();
            s.DeviceDropdown->node().setActive(false);
        }
        if (s.DeviceDropdownMask) s.DeviceDropdownMask->setActive(false);
        // The text is cleared before the search because _searchData reads it; with false, the list
        // returns to the account's own units unless show-all is on.
        if (s.SearchInput) s.SearchInput->setText("");
        s._searchData(false);
    });

    QorApi* callApi = UnDestoryWrapper::Api();
    // Kept for applyOwnUnits, which leaves the list unfiltered as long as no user was found.
    _user = callApi ? callApi->getUserByAccount(Account().value_or("")) : std::nullopt;
    ShowLoading();
    // Has to come before fillHistoryDropdown, which builds its options from the history loaded
    // here.
    _initHistoryDevices();
    HideLoading();

    if (DeviceDropdown) {
        fillHistoryDropdown();
        dropdownChanged_ = DeviceDropdown->onValueChanged().connect([self](int index) {
            SceneCheckVehicle* scene = self.get();
            if (!scene || !scene->DeviceDropdown) return;
            // Index 0 is the blank option and clears the search; any other index copies the unit's
            // name into the search field.
            if (index < 1) {
                if (scene->SearchInput) scene->SearchInput->setText("");
            } else {
                const auto& options = scene->DeviceDropdown->options();
                if (index < static_cast<int>(options.size()) && scene->SearchInput)
                    scene->SearchInput->setText(options[static_cast<size_t>(index)]->text);
                // The reset is silent because a notified one would run this handler again with
                // index 0 and wipe the text just set.
                scene->DeviceDropdown->setValueWithoutNotify(0);
            }
            scene->searchFromInput();
            if (scene->DeviceDropdownMask) scene->DeviceDropdownMask->setActive(false);
            scene->DeviceDropdown->node().setActive(false);
        });
    }
}

void SceneCheckVehicle::start() {
    if (MainScrollRect && MainScrollRect->content()) MainScrollRect->content()->rectTransform().setAnchoredPosition({0, 0});
    const Self self(this);
    RunAsyncWithLoading([self] {
        SceneCheckVehicle* scene = self.get();
        if (!scene) return;
        if (AppTool::LocalNetConnectionStatus()) {
            QorApi* callApi = UnDestoryWrapper::Api();
            if (!callApi) return;
            // Behind another exchange the refresh may take a while: the list shows what the
            // tables hold meanwhile, without the spinner.
            const bool waits = QorApi::exchangeUnderWay();
            if (waits) {
                scene->_initData();
                // With no direction chosen yet, true starts the sort ascending. The reply below
                // refreshes with false, so the direction stays the same when the list is drawn
                // again.
                scene->_requestData(true);
            } else {
                scene->ShowLoading();
            }
            callApi->getcheckoutvehicles(scene->Account().value_or(""), [self, waits](std::any) {
                if (!waits) hideFor(self);
                if (SceneCheckVehicle* again = self.get()) again->refreshDatasWithBooking(false);
            });
        } else {
            // Without a connection the list comes straight from what the tables hold.
            scene->_initData();
            scene->_requestData(true);
        }
    });
}

void SceneCheckVehicle::_initHistoryDevices() {
    QorApi* callApi = UnDestoryWrapper::Api();
    if (!callApi) return;
    allldevicesList = callApi->initAvailableVehichesByName("", false);
    std::vector<std::optional<int>> checkedOut;
    // The word struct is needed: inside this class the plain name checkout means the method, which
    // hides the row type.
    for (const struct checkout& row : QorSqliteTool::getCheckoutHistorys(Account().value_or("")))
        checkedOut.push_back(row.vehicleid);
    allCheckoutHistoryList = CheckOutRules::historyUnits(allldevicesList, checkedOut);
}

void SceneCheckVehicle::fillHistoryDropdown() {
    std::vector<platform::ui::Dropdown::OptionPtr> options;
    // The blank entry shifts the history by one, so the first recent unit is at index 1 and index
    // 0 stays free to mean no choice.
    options.push_back(std::make_shared<MyOptionDataInt>("", std::nullopt));
    for (const v_vehicleinfoEx& unit : allCheckoutHistoryList)
        options.push_back(std::make_shared<MyOptionDataInt>(unit.name.value_or(""), unit.vehicleid));
    // DeviceDropdown must be set here; InitEnd checks it before calling.
    DeviceDropdown->setOptions(std::move(options));
    DeviceDropdown->setValueWithoutNotify(0);
}

// ---- Data

void SceneCheckVehicle::refreshDatasWithBooking(bool changeSort) {
    const bool waits = QorApi::exchangeUnderWay();
    if (waits) {
        // When another exchange is under way the list is built twice, now and again after the
        // download. A true changeSort would then turn the direction twice; both callers here pass
        // false.
        _initData();
        _requestData(changeSort);
    } else {
        ShowLoading();
    }
    const Self self(this);
    TableRefresh::DownloadOne("booking", [self, changeSort, waits] {
        if (!waits) hideFor(self);
        if (SceneCheckVehicle* scene = self.get()) {
            // Runs again after the download because the default unit may come from a booking that
            // has only now arrived.
            scene->_initData();
            scene->_requestData(changeSort);
        }
    });
}

void SceneCheckVehicle::_initData() {
    setDefaultVehicle();
    QorApi* callApi = UnDestoryWrapper::Api();
    useVehicle = callApi ? callApi->initVehicheTrip(Account().value_or(""), "1") : std::nullopt;
    // -1 stands for no unit in use and stays when none is found; _requestData passes this id on to
    // the unit query.
    m_vehicleid = -1;
    if (useVehicle) {
        if (StatusText)
            StatusText->setText(CheckOutRules::format(TripTexts::InUse, useVehicle->name.value_or(""),
                                                      UserName().value_or("")));
        // Set silently, as this toggle only displays whether a unit is in use; it is also made not
        // interactable below.
        if (ToggleSelect) ToggleSelect->setIsOnWithoutNotify(true);
        m_vehicleid = useVehicle->vehicleid;
    } else {
        if (StatusText) StatusText->setText(text(TripTexts::NoUnitInUse));
        if (ToggleSelect) ToggleSelect->setIsOnWithoutNotify(false);
    }
    if (ToggleSelect) ToggleSelect->setInteractable(false);
    // Asks the next _reloadList to tick the default unit's row. Sorting or searching alone does
    // not set it, so those do not bring the default back once it has been ticked.
    _selectDefault = true;
}

void SceneCheckVehicle::setDefaultVehicle() {
    QorApi* callApi = UnDestoryWrapper::Api();
    const std::string account = Account().value_or("");
    const std::optional<t_user> user = callApi ? callApi->getUserByAccount(account) : std::nullopt;
    // The lookups may capture by reference because defaultVehicle calls them before it returns.
    // With unit 12 in use, a booking of unit 5 gives 5; with no booking and no unit of the
    // category the result is -1.
    default_vehicleid = CheckOutRules::defaultVehicle(
        user, m_vehicleid, [&] { return callApi ? callApi->getBookingVehicle(account) : std::nullopt; },
        [&] { return callApi ? callApi->getCategorySameVehicle(account) : std::nullopt; });
}

void SceneCheckVehicle::applyOwnUnits(bool withHistory) {
    // Show-all switches the filter off; a missing toggle counts as off, so the filter then
    // applies.
    if ((ToggleShowAll && ToggleShowAll->isOn()) || !_user) return;
    devicesList = CheckOutRules::ownUnits(devicesList, Account().value_or(""), *_user, default_vehicleid,
                                          allCheckoutHistoryList, withHistory);
}

void SceneCheckVehicle::_requestData(bool changeSort) {
    ShowLoading();
    QorApi* callApi = UnDestoryWrapper::Api();
    devicesList = callApi ? callApi->initAvailableVehiches(TripCompletionRules::idText(m_vehicleid))
                          : std::vector<v_vehicleinfoEx>();
    // Recent units are kept even when they belong to another group, because historyFirst is about
    // to put them on top.
    applyOwnUnits(true);
    const Self self(this);
    sort(sortName, true, changeSort, [self] {
        if (SceneCheckVehicle* scene = self.get()) scene->historyFirst();
    });
}

// A typed text searches all units even while show-all is off; an empty field falls back to the
// account's own units.
void SceneCheckVehicle::searchFromInput() { _searchData(SearchInput && !SearchInput->text().empty()); }

void SceneCheckVehicle::_searchData(bool isFromAll) {
    ShowLoading();
    QorApi* callApi = UnDestoryWrapper::Api();
    devicesList = callApi ? callApi->initAvailableVehichesByName(SearchInput ? SearchInput->text() : "", false)
                          : std::vector<v_vehicleinfoEx>();
    // Here the recent check-outs give a unit no place of its own: it stays only if it is in use by
    // the account, of the user's group or the default.
    if (!isFromAll) applyOwnUnits(false);
    // The column and direction stay as they were, and with no callback the recent units keep their
    // sorted places. The true makes a search without hits clear the old rows.
    sort(sortName, true, false, nullptr);
}

void SceneCheckVehicle::historyFirst() { CheckOutRules::historyFirst(devicesList, allCheckoutHistoryList); }

// ---- Order and rows

void SceneCheckVehicle::sort(const std::string& sortProperty, bool needRefreshNull, bool changeSort,
                             std::function<void()> beforeRefreshiList) {
    // An empty list has nothing to order, but its old rows may still be on screen: with
    // needRefreshNull they are hidden by a reload, otherwise only the spinner is let go. The
    // column and direction are left unchanged.
    if (devicesList.empty()) {
        if (!needRefreshNull) {
            HideLoading();
            return;
        }
        startRoutine(_reloadList());
        return;
    }
    const std::string column = sortProperty.empty() ? "name" : sortProperty;
    sortName = column;
    if (column == "name") {
        // The pointer is the direction, and null means not sorted by this column yet. Repeated
        // changes go from null to ascending, descending and ascending again; without a change only
        // null is filled in. Each column has its own pointer, so going back to one remembers its
        // last direction.
        if (changeSort) _currentnameSort = _currentnameSort && _currentnameSort != &_nameDesc ? &_nameDesc : &_nameAsc;
        else if (!_currentnameSort) _currentnameSort = &_nameAsc;
        const bool descending = _currentnameSort == &_nameDesc;
        if (VehicleNameTh) VehicleNameTh->setText(descending ? "Vehicle\u2193" : "Vehicle\u2191");
        CheckOutRules::sortByName(devicesList, descending);
    } else if (column == "category") {
        if (changeSort)
            _currentCategorySort =
                _currentCategorySort && _currentCategorySort != &_categoryDesc ? &_categoryDesc : &_categoryAsc;
        else if (!_currentCategorySort) _currentCategorySort = &_categoryAsc;
        const bool descending = _currentCategorySort == &_categoryDesc;
        if (CategoryNameTh) CategoryNameTh->setText(descending ? "Category\u2193" : "Category\u2191");
        CheckOutRules::sortByCategory(devicesList, descending);
    }
    // Has to run after the sort and before the rows are drawn, or the order it makes would be
    // sorted away or not shown.
    if (beforeRefreshiList) beforeRefreshiList();
    startRoutine(_reloadList());
}

// Draws devicesList over several frames: it hides the old rows, reuses or creates one row per
// unit, resets the scroll position and only then hides the spinner. Callers are expected to have
// shown the spinner.
platform::Routine SceneCheckVehicle::_reloadList() {
    if (VehicleToggleGroup) VehicleToggleGroup->setAllTogglesOff(true);
    // The selection is dropped with the ticks, so a check-out cannot act on a unit chosen in the
    // previous list.
    _selectVehicleInfo.reset();
    if (DevicesContainerRtf)
        for (platform::Node* child : DevicesContainerRtf->children())
            if (child->name().find(kRowName) != std::string::npos) child->setActive(false);
    co_await platform::EndOfFrame{};
    VehicleItem* defaultRow = nullptr;
    const Self self(this);
    for (size_t i = 0; i < devicesList.size() && DevicesContainerRtf; ++i) {
        const std::string name = kRowName + std::to_string(i);
        platform::Node* row = DevicesContainerRtf->findChild(name);
        // Rows are created only where the list is longer than any drawn before. Going from 5 units
        // to 8 makes three new rows, and each new one is followed by a frame's wait.
        if (!row) {
            row = platform::instantiate(kRowTemplate, DevicesContainerRtf);
            if (!row) break;
            row->setName(name);
            row->setLocalScale({1, 1, 1});
            co_await platform::EndOfFrame{};
        }
        // Moving each row to the end in turn makes the order on screen that of the list, whatever
        // order the nodes had before.
        row->setAsLastSibling();
        row->setActive(true);
        auto* item = row->getComponent<VehicleItem>();
        if (!item) continue;
        item->BindData(
            devicesList[i],
            [self](std::any on, std::any unit) {
                SceneCheckVehicle* scene = self.get();
                if (!scene) return;
                // The pointer form of any_cast gives null for another type instead of throwing; a
                // value of the wrong type thus clears the selection, just as switching the row off
                // does.
                const auto* isOn = std::any_cast<bool>(&on);
                const auto* device = std::any_cast<v_vehicleinfoEx>(&unit);
                if (isOn && *isOn && device) scene->_selectVehicleInfo = *device;
                else scene->_selectVehicleInfo.reset();
            },
            [self](std::any unit) {
                SceneCheckVehicle* scene = self.get();
                const auto* device = std::any_cast<v_vehicleinfoEx>(&unit);
                if (scene && device) scene->bookingTapped(*device);
            });
        if (item->ToggleSelect && VehicleToggleGroup) item->ToggleSelect->setGroup(VehicleToggleGroup);
        // Only remembered here; the tick waits until the rows are laid out.
        if (devicesList[i].vehicleid == default_vehicleid) defaultRow = item;
    }
    co_await platform::EndOfFrame{};
    // A shorter list starts at its top, not where the longer one was scrolled to.
    if (TableScroll && TableScroll->content()) TableScroll->content()->rectTransform().setAnchoredPosition({0, 0});
    Relayout(TableScroll);
    co_await platform::EndOfFrame{};
    Relayout();
    HideLoading();
    // Uses the notifying setter, unlike the status toggle, so that the row's callback can fill
    // _selectVehicleInfo. The flag is cleared only once a row was ticked: if the default unit is
    // not in this list, a later list can still select it.
    if (_selectDefault && defaultRow && defaultRow->ToggleSelect) {
        defaultRow->ToggleSelect->setIsOn(true);
        _selectDefault = false;
    }
}

void SceneCheckVehicle::bookingTapped(const v_vehicleinfoEx& unit) {
    if (!AppTool::LocalNetConnectionStatus()) {
        alert(text(TripTexts::NeedsInternet));
        return;
    }
    // OpenBooking is a replaceable hook; while it is not set, a tap does nothing. The callback it
    // is given fetches the bookings again and keeps the sort direction.
    if (!OpenBooking) return;
    const Self self(this);
    OpenBooking(*this, unit, [self] {
        if (SceneCheckVehicle* scene = self.get()) scene->refreshDatasWithBooking(false);
    });
}

// ---- Check-out

void SceneCheckVehicle::checkout() {
    if (checkingOut_) return;
    if (!_selectVehicleInfo) {
        alert(text(TripTexts::SelectUnitFirst));
        return;
    }
    const v_vehicleinfoEx unit = *_selectVehicleInfo;
    platform::Node* parent = Root ? &Root->node() : &node();
    const Self self(this);
    // The answer can come much later, so _checkout looks at _selectVehicleInfo again and stops if
    // a reload has cleared it meanwhile.
    const auto goOn = [self] {
        if (SceneCheckVehicle* scene = self.get()) scene->_checkout(true);
    };
    switch (CheckOutRules::firstStep(unit)) {
        case CheckOutRules::FirstStep::Booking:
            _checkout(true);
            return;
        case CheckOutRules::FirstStep::AskDriver:
            VeskViewApi::MessageBox(CheckOutRules::driverQuestion(unit), goOn, parent);
            return;
        case CheckOutRules::FirstStep::OutOfService:
            // This case goes on below, where the tables are read under the loading helper.
            break;
    }
    RunAsyncWithLoading([self, unit, goOn] {
        SceneCheckVehicle* scene = self.get();
        if (!scene) return;
        const std::string account = scene->Account().value_or("");
        const std::string id = TripCompletionRules::idText(unit.vehicleid);
        // If the account may confirm the repair, a yes continues like any other check-out.
        // Otherwise the check-out ends here with a notice, which names another unit when one is
        // recommended.
        if (CheckOutRules::repairedQuestionApplies(unit.vehicleid, account)) {
            VeskViewApi::MessageBox(text(TripTexts::RepairedQuestion), goOn,
                                    scene->Root ? &scene->Root->node() : &scene->node());
            return;
        }
        QorApi* callApi = UnDestoryWrapper::Api();
        const auto other = callApi ? callApi->GetRecommendVehicle(unit.category.value_or(""), id) : std::nullopt;
        if (other) scene->alert(text(TripTexts::CheckOutAnother) + other->name.value_or(""));
        else scene->alert(text(TripTexts::OutOfService));
    });
}

void SceneCheckVehicle::_checkout(bool continueFlag) {
    // Both a refusal and a selection that has vanished end the check-out quietly.
    if (!continueFlag || !_selectVehicleInfo) return;
    const std::string question = CheckOutRules::bookingQuestion(*_selectVehicleInfo, Account().value_or(""));
    if (question.empty()) {
        _checkout1(true);
        return;
    }
    const Self self(this);
    VeskViewApi::MessageBox(
        question,
        [self] {
            if (SceneCheckVehicle* scene = self.get()) scene->_checkout1(true);
        },
        Root ? &Root->node() : &node());
}

void SceneCheckVehicle::_checkout1(bool continueFlag) {
    if (!continueFlag || !_selectVehicleInfo || checkingOut_) return;
    // Set before the deferred work starts, so a second tap meanwhile is ignored. Failures clear it
    // to allow another try; success leaves it set because the screen is being left.
    checkingOut_ = true;
    // A copy, because the selection can change before the work runs; it also keeps the status and
    // driver from before the check-out, which both calls below pass on.
    const v_vehicleinfoEx unit = *_selectVehicleInfo;
    const Self self(this);
    RunAsyncWithLoading([self, unit] {
        SceneCheckVehicle* scene = self.get();
        if (!scene) return;
        QorApi* callApi = UnDestoryWrapper::Api();
        const std::string account = scene->Account().value_or("");
        // The check-out is stored first and the notice sent after it, so a failure here means that
        // nothing is sent.
        if (!callApi || !callApi->CheckoutVehicle(unit.vehicleid, unit.name.value_or(""), account, unit.status,
                                                  unit.driver.value_or(""))) {
            scene->alertError(text(TripTexts::CheckoutFailure));
            scene->checkingOut_ = false;
            return;
        }
        // Without a connection the stored check-out is enough: the screen reports success and
        // leaves without sending a notice.
        if (!AppTool::LocalNetConnectionStatus()) {
            scene->alertSuccess(text(TripTexts::CheckoutCompleted));
            QorVar::isFromCheckOut = true;
            scene->BackPreScence();
            return;
        }
        scene->ShowLoading();
        callApi->setcheckoutvehicles(TripCompletionRules::idText(unit.vehicleid), account,
                                     TripCompletionRules::idText(unit.status), unit.driver.value_or(""),
                                     unit.name.value_or(""), ActionRun::carry([self](std::any sent, std::any reply) {
                                         // Comes before the scene is looked up, so the spinner
                                         // goes away even when the screen has been left.
                                         hideFor(self);
                                         const auto* ok = std::any_cast<bool>(&sent);
                                         if (SceneCheckVehicle* again = self.get())
                                             again->checkoutNoticeAnswered(ok && *ok, reply);
                                     }));
    });
}

void SceneCheckVehicle::checkoutNoticeAnswered(bool sent, const std::any& reply) {
    if (!sent) {
        alertError(text(TripTexts::CheckoutFailure));
        checkingOut_ = false;
        return;
    }
    // An empty reply or one of another type gives null and counts as not confirmed: the user is
    // told that the check-out was saved locally, and the screen is still left.
    const auto* answer = std::any_cast<QorSqliteTool::CheckoutNoticeReply>(&reply);
    if (answer && *answer == QorSqliteTool::CheckoutNoticeReply::Confirmed)
        alertSuccess(text(TripTexts::CheckoutCompleted));
    else
        alert(text(TripTexts::CheckoutSavedLocally));
    // Set before leaving, so the flag is already in place when another screen takes over.
    QorVar::isFromCheckOut = true;
    BackPreScence();
}

void SceneCheckVehicle::RegisterComponents() {
    // The base class adds its fields to the registration first, and the screen's own are chained
    // onto the result.
    SceneBase::registerFields(platform::registerComponent<SceneCheckVehicle>("SceneCheckVehicle"))
        .field("CheckOutBtn", &SceneCheckVehicle::CheckOutBtn)
        .field("CancelBtn", &SceneCheckVehicle::CancelBtn)
        .field("ToggleSelect", &SceneCheckVehicle::ToggleSelect)
        .field("StatusText", &SceneCheckVehicle::StatusText)
        .field("DevicesContainerRtf", &SceneCheckVehicle::DevicesContainerRtf)
        .field("VehicleToggleGroup", &SceneCheckVehicle::VehicleToggleGroup)
        .field("SearchInput", &SceneCheckVehicle::SearchInput)
        .field("SearchBtn", &SceneCheckVehicle::SearchBtn)
        .field("TableScroll", &SceneCheckVehicle::TableScroll)
        .field("ShowHistoryBtn", &SceneCheckVehicle::ShowHistoryBtn)
        .field("BookingControl", &SceneCheckVehicle::BookingControl)
        .field("ToggleShowAll", &SceneCheckVehicle::ToggleShowAll)
        .field("VehicleNameTh", &SceneCheckVehicle::VehicleNameTh)
        .field("CategoryNameTh", &SceneCheckVehicle::CategoryNameTh)
        .field("DeviceDropdown", &SceneCheckVehicle::DeviceDropdown)
        .field("DeviceDropdownMask", &SceneCheckVehicle::DeviceDropdownMask);
}
