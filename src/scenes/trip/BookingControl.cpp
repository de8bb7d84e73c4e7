/*
 * Shows one unit's bookings from the server and adds or deletes bookings there. Show sets the unit
 * and the opening times and reads the list; OnSave checks the two texts and hands a new booking to
 * send; deleteBooking asks first. A successful change ends in _reloadData, which fetches the list
 * again and lets _reloadList rebuild the rows over several frames. Answers come later, so the
 * callbacks hold a weak handle and stop when the panel is gone. generation_ ends a row build that
 * a newer answer has overtaken, and _isSaving holds back a second save.
 */
#include "scenes/trip/BookingControl.h"

#include <utility>

#include "data/ConstVar.h"
#include "data/JsonModel.h"
#include "data/QorVar.h"
#include "data/bookingEx1.h"
#include "data/v_vehicleinfoEx.h"
#include "host/ActionRun.h"
#include "host/SceneBase.h"
#include "host/UiTool.h"
#include "host/UnDestoryWrapper.h"
#include "host/VeskTrigger.h"
#include "host/VeskViewApi.h"
#include "net/QorApi.h"
#include "operations/QorSqliteTool+People.h"
#include "platform/MainThread.h"
#include "platform/Templates.h"
#include "platform/ui/Canvas.h"
#include "scenes/report_editor/SceneEditInspectionReport.h"
#include "scenes/trip/BookingCell.h"
#include "scenes/trip/CheckOutRules.h"
#include "scenes/trip/TripTexts.h"
#include "widgets/AutoHeight.h"
#include "widgets/DatePicker.h"

using platform::Node;
using platform::ui::EventData;
using VarnuEnum::ActionEventType;

namespace {

using Self = platform::Weak<BookingControl>;

std::string text(std::string_view view) { return std::string(view); }

// Null when there is no host or its current scene is no SceneBase, so callers need a fallback for
// both.
SceneBase* activeScene() {
    UnDestoryWrapper* host = QorVar::unDestoryWrapper;
    return host ? dynamic_cast<SceneBase*>(host->CurrentScene.get()) : nullptr;
}

// The open scene's account comes first, then the stored one. With neither it is "", and the rows
// then show no delete button.
std::string account() {
    SceneBase* scene = activeScene();
    return scene ? scene->Account().value_or("") : SceneBase::StoredAccount().value_or("");
}

void bindClick(Node* button, const Self& self, void (*action)(BookingControl&)) {
    VeskTrigger::BindEvent(button, ActionEventType::OnClick, [self, action](Node*, EventData&) {
        if (BookingControl* panel = self.get()) action(*panel);
    });
}

// any_cast matches the stored type exactly, so an empty any or a boxed string literal gives ""
// here. Messages must be boxed as std::string to be shown; send puts the general failure text in
// place of "".
std::string boxedText(const std::any& value) {
    if (const auto* plain = std::any_cast<std::string>(&value)) return *plain;
    return "";
}

}  // namespace

// ---- Set-up

void BookingControl::awake() {
    SubPanel::awake();
    const Self self(this);
    if (NavigationBar) NavigationBar->Backed = [self] {
        if (BookingControl* panel = self.get()) panel->Hide();
    };
    bindClick(CancelNoteBtn, self, [](BookingControl& panel) { panel.Hide(); });
    VeskTrigger::BindAction(SaveNoteBtn, StoreActions, [self](Node*, EventData&) {
        if (BookingControl* panel = self.get()) panel->OnSave();
    });
    if (FromTimeInputPicker) FromTimeInputPicker->DatePickerEnd = [self](const std::string& picked) {
        BookingControl* panel = self.get();
        if (panel && panel->FromDateText) panel->FromDateText->setText(picked);
    };
    if (EndTimeInputPicker) EndTimeInputPicker->DatePickerEnd = [self](const std::string& picked) {
        BookingControl* panel = self.get();
        if (panel && panel->EndDateText) panel->EndDateText->setText(picked);
    };
    bindClick(FromDateText ? &FromDateText->node() : nullptr, self,
              [](BookingControl& panel) { panel.openDateEditor(panel.FromDateText, panel.FromTimeInputPicker); });
    bindClick(EndDateText ? &EndDateText->node() : nullptr, self,
              [](BookingControl& panel) { panel.openDateEditor(panel.EndDateText, panel.EndTimeInputPicker); });
    // Builds the show-or-hide callback of one picker; `from` chooses which bar and picker are
    // measured. The layout is handed on instead of being run inside the picker's own callback, and
    // the panel is looked up again when it runs because it may have gone in between.
    const auto layoutAfterFrame = [self](bool from) {
        return [self, from] {
            BookingControl* panel = self.get();
            if (!panel) return;
            const Self again(panel);
            UiTool::RunMethodAsync0(panel, [again, from] {
                if (BookingControl* p = again.get())
                    from ? p->calendarLayout(p->FromTimeInputBar, p->FromTimeInputPicker)
                         : p->calendarLayout(p->EndTimeInputBar, p->EndTimeInputPicker);
            }, false);
        };
    };
    // An open calendar reaches over the parts below its field: it is drawn over them.
    for (DatePicker* picker : {FromTimeInputPicker, EndTimeInputPicker})
        if (picker && picker->ContainerTf && !picker->ContainerTf->node().getComponent<platform::ui::Canvas>()) {
            auto& canvas = picker->ContainerTf->node().addComponent<platform::ui::Canvas>();
            canvas.setOverrideSorting(true);
            canvas.setSortingOrder(10);
        }
    if (FromTimeInputPicker) FromTimeInputPicker->_showOrHideCallback = layoutAfterFrame(true);
    if (EndTimeInputPicker) EndTimeInputPicker->_showOrHideCallback = layoutAfterFrame(false);
}

void BookingControl::closeCalendars() {
    // IsShow() is false while a calendar is open, the same reading calendarLayout uses. The click
    // is a toggle, so it goes to open calendars only; sent to a closed one it would open it.
    for (DatePicker* picker : {FromTimeInputPicker, EndTimeInputPicker})
        if (picker && !picker->IsShow()) picker->TriggerClick();
}

// Edits a date as text instead of through the calendar. An open calendar is closed first, and the
// field's present text is what the editor starts from.
void BookingControl::openDateEditor(platform::ui::InputField* field, DatePicker* picker) {
    if (!field) return;
    if (picker && !picker->IsShow()) picker->TriggerClick();
    SceneBase* scene = activeScene();
    const Self self(this);
    VeskViewApi::EditDateText1(
        text(TripTexts::DateEditorTitle), "", field->text(),
        [self, field, picker](const std::string& result) {
            // Text in neither booking format is dropped and the field keeps its old value, for
            // example "2030-05-01" without a time. The panel is tested before the raw field and
            // picker pointers are used.
            if (!self.get() || !parseBookingTime(result)) return;
            field->setText(result);
            // The picker keeps its own copy of the date, which has to follow the field here just
            // as it does in Show.
            if (picker) picker->_dateTimeStr = result;
        },
        scene ? &scene->node() : &node(), nullptr, std::nullopt, "");
}

// ---- Show and hide

std::any BookingControl::getUrlParam(const std::string& key) const {
    const auto found = _showParams.find(key);
    return found == _showParams.end() ? std::any() : found->second;
}

void BookingControl::Show(ShowParams showParams, VeskCallBack::CallBackFunction saveEnd) {
    VI_ASSERT_MAIN_THREAD();
    _showParams = std::move(showParams);
    _saveEnd = std::move(saveEnd);
    const std::any unit = getUrlParam("v_vehicleinfo");
    // any_cast does not look through to a base or related type, so each of the two accepted types
    // is tried by itself. With neither, the record is reset, so that no unit from an earlier Show
    // stays behind.
    if (const auto* ex = std::any_cast<v_vehicleinfoEx>(&unit)) _device = *ex;
    else if (const auto* plain = std::any_cast<v_vehicleinfo>(&unit)) _device = *plain;
    else _device = v_vehicleinfo{};
    // One minute more than checkBooking demands, to leave time for saving unchanged fields: opened
    // at 10:00:00 they read 10:16:00, and that start is accepted until 10:01:00. Start and end
    // open equal, which the check allows.
    const std::string opening = DateTime::now().addMinutes(kOpenAheadMinutes).format("yyyy-MM-dd HH:mm:ss");
    if (FromDateText) FromDateText->setText(opening);
    if (EndDateText) EndDateText->setText(opening);
    if (FromTimeInputPicker) FromTimeInputPicker->_dateTimeStr = opening;
    if (EndTimeInputPicker) EndTimeInputPicker->_dateTimeStr = opening;
    ShowPanel(true);
    if (NameText) NameText->setText(_device.name.value_or(""));
    if (StatusText) StatusText->setText(CheckOutRules::statusWord(_device.status));
    _reloadData(nullptr);
}

void BookingControl::Hide() {
    closeCalendars();
    HidePanel(true);
}

// ---- The list

void BookingControl::_reloadData(VeskCallBack::CallBackFunction callBack) {
    bookingList.clear();
    ShowLoading();
    QorApi* callApi = UnDestoryWrapper::Api();
    const Self self(this);
    // Takes both outcomes of the request. The loading sign is taken down before the panel is
    // looked up, so it goes away even when the panel no longer exists.
    const auto answered = [self, callBack](std::any success, std::any list) {
        UnDestoryWrapper::HideLoading(false);
        BookingControl* panel = self.get();
        if (!panel) return;
        // A value of another type gives null here and counts as a failure.
        const auto* ok = std::any_cast<bool>(&success);
        const auto* rows = std::any_cast<std::vector<bookingEx>>(&list);
        if (ok && *ok) {
            if (rows) panel->bookingList.insert(panel->bookingList.end(), rows->begin(), rows->end());
            // Runs once the list is read but before its rows are built, and not at all when the
            // reading failed.
            if (callBack) callBack();
        } else {
            panel->alert(text(TripTexts::BookingHistoryFailed), false, 80);
        }
        // The rows are rebuilt after a failure too: bookingList was emptied at the start, so the
        // old rows are just hidden. The new number makes a build that is still waiting on a frame
        // stop.
        const int generation = ++panel->generation_;
        panel->startRoutine(panel->_reloadList(generation));
    };
    if (!callApi) {
        // Without an API the request counts as failed, so the same path closes the loading sign,
        // tells the user and clears the rows.
        answered(std::any(false), std::any());
        return;
    }
    // A save's run goes on until its list has been read again.
    callApi->GetBookingByVehicleId(_device.vehicleid, ActionRun::carry(answered));
}

// Rows are kept and reused by name, "BookingCell0", "BookingCell1" and so on. All are hidden
// first, then one is shown per booking: going from five bookings to three shows rows 0 to 2 again
// and leaves 3 and 4 hidden for later use.
platform::Routine BookingControl::_reloadList(int generation) {
    UnDestoryWrapper::ShowLoading();
    if (BookingsContainer)
        for (Node* child : BookingsContainer->children())
            if (child->name().find(kRowName) != std::string::npos) child->setActive(false);
    co_await platform::EndOfFrame{};
    const Self self(this);
    const std::string own = account();
    for (size_t i = 0; i < bookingList.size() && BookingsContainer && generation == generation_; ++i) {
        const std::string name = kRowName + std::to_string(i);
        Node* row = BookingsContainer->findChild(name);
        if (!row) {
            row = platform::instantiate(kRowTemplate, BookingsContainer);
            if (!row) break;
            // The name is what findChild looks for in the next build; without it every reload
            // would add new rows.
            row->setName(name);
            row->setLocalScale({1, 1, 1});
        }
        // Moving each row to the end in turn keeps the order on screen equal to the list's, also
        // where reused and new rows mix.
        row->setAsLastSibling();
        row->setActive(true);
        co_await platform::EndOfFrame{};
        // A newer answer may have arrived during the frame just awaited. bookingList then holds
        // that answer, and the newer build fills the rows.
        if (generation != generation_) break;
        if (auto* cell = row->getComponent<BookingCell>())
            cell->BindData(
                bookingList[i],
                [self](std::any booking) {
                    BookingControl* panel = self.get();
                    const auto* row = std::any_cast<bookingEx>(&booking);
                    if (panel && row) panel->deleteBooking(*row);
                },
                own);
    }
    co_await platform::EndOfFrame{};
    Relayout(TableScroll);
    co_await platform::EndOfFrame{};
    Relayout();
    // An overtaken build also gets here, because the loop is left with break and not with
    // co_return. That keeps the ShowLoading at the top paired with this call.
    UnDestoryWrapper::HideLoading(false);
}

// ---- Delete

void BookingControl::deleteBooking(const bookingEx& booking) {
    const Self self(this);
    // The question is answered later, when the row's booking may be gone, so the id is copied and
    // no reference is kept.
    const std::optional<int> id = booking.id;
    VeskViewApi::MessageBox(
        text(TripTexts::BookingDeleteQuestion),
        [self, id] {
            BookingControl* panel = self.get();
            if (!panel) return;
            panel->ShowLoading();
            UiTool::RunMethodAsync(QorVar::unDestoryWrapper, [self, id] {
                QorSqliteTool::delBooking(id, [self](std::any ok, std::any message) {
                    // Comes before the panel check, so the loading sign is removed even if the
                    // panel has gone meanwhile.
                    UnDestoryWrapper::HideLoading(false);
                    BookingControl* panel = self.get();
                    if (!panel) return;
                    const auto* done = std::any_cast<bool>(&ok);
                    if (done && *done) {
                        panel->alert(text(TripTexts::BookingDeleted), false, 80);
                        // _saveEnd is passed on as the reload's callback, so it runs only after
                        // the new list has been read successfully.
                        panel->_reloadData(panel->_saveEnd);
                    } else {
                        panel->alert(boxedText(message), false, 80);
                    }
                });
            });
        },
        &node());
}

// ---- Save

std::optional<DateTime> BookingControl::parseBookingTime(const std::string& value) {
    // The form with seconds is what Show writes into the fields; "2030-05-01 10:16" fails it and
    // is taken by the second form.
    if (auto full = DateTime::parseExact(value, "yyyy-MM-dd HH:mm:ss")) return full;
    return DateTime::parseExact(value, "yyyy-MM-dd HH:mm");
}

std::string BookingControl::checkBooking(const std::string& from, const std::string& end, const DateTime& now) {
    // Empty texts are sorted out before parsing, so the user hears which field is missing and not
    // that a date is bad.
    if (from.empty()) return text(TripTexts::MustInputFrom);
    if (end.empty()) return text(TripTexts::MustInputEnd);
    const std::optional<DateTime> start = parseBookingTime(from);
    const std::optional<DateTime> finish = parseBookingTime(end);
    if (!start || !finish) return text(TripTexts::BadBookingDate);
    // Exactly fifteen minutes ahead is still accepted: at 10:00:00 a start of 10:15:00 gives
    // 10:00:00, which is not earlier than now, while 10:14:59 is refused.
    if (start->addMinutes(-kAdvanceMinutes) < now) return text(TripTexts::BookingInAdvance);
    // An end equal to the start passes.
    if (*finish < *start) return text(TripTexts::FromAfterEnd);
    return "";
}

void BookingControl::OnSave() {
    const std::string from = FromDateText ? FromDateText->text() : "";
    const std::string end = EndDateText ? EndDateText->text() : "";
    // Checked before the lock is taken, so a refused text leaves Save usable at once.
    const std::string refused = checkBooking(from, end, DateTime::now());
    if (!refused.empty()) {
        alert(refused, false, 80);
        return;
    }
    if (_isSaving) return;
    _clickSpan = kSaveLockSeconds;
    _isSaving = true;
    SceneBase* scene = activeScene();
    bookingEx1 booking;
    booking.bookinguser = scene ? scene->UserName().value_or("") : "";
    booking.vehicleid = _device.vehicleid.value_or(0);
    // The same account that _reloadList hands to the rows, which is why a booking made here gets
    // its delete button in the list.
    booking.create_by = account();
    booking.edit_by = booking.create_by;
    // Both texts have just passed checkBooking, so neither parse comes back empty.
    booking.fromdatetime = parseBookingTime(from);
    booking.enddatetime = parseBookingTime(end);
    send(booking);
}

void BookingControl::send(const bookingEx1& booking) {
    ShowLoading();
    const Self self(this);
    // The booking is captured by value, because the caller's local object may end before this
    // runs.
    UiTool::RunMethodAsync(QorVar::unDestoryWrapper, [self, booking] {
        const auto answered = [self](std::any ok, std::any message) {
            UnDestoryWrapper::HideLoading(false);
            BookingControl* panel = self.get();
            if (!panel) return;
            // Released on success and on failure alike, before the list is read again, so a failed
            // save can be repeated at once.
            panel->_isSaving = false;
            panel->_clickSpan = 2.0f;
            const auto* done = std::any_cast<bool>(&ok);
            if (done && *done) {
                panel->alert(text(TripTexts::BookingSuccess), false, 80);
                panel->_reloadData(panel->_saveEnd);
            } else {
                const std::string said = boxedText(message);
                panel->alert(said.empty() ? std::string(ConstVar::OperationFailedStr) : said, false, 80);
            }
        };
        QorApi* callApi = UnDestoryWrapper::Api();
        if (!callApi) {
            answered(std::any(false), std::any(std::string(ConstVar::OperationFailedStr)));
            return;
        }
        callApi->addbooking(booking, ActionRun::carry(answered));
    });
}

void BookingControl::fixedTick() {
    if (!_isSaving) return;
    // From 65 seconds in steps of 0.02 this takes about 3250 steps, after which Save works again.
    // The request is not cancelled; an answer that still comes is handled as usual.
    _clickSpan -= kFixedStepSeconds;
    if (_clickSpan <= 0) {
        _clickSpan = 2.0f;
        _isSaving = false;
    }
}

// ---- The calendar's room

float BookingControl::calendarSpacer(float H, float B, float Hb, float C, float Hc) {
    // The editor's calendar rule with a margin of 100 below the content.
    return SceneEditInspectionReport::PickerSpacerHeight(Hc, C, H + 100, B, Hb);
}

// Makes room below the content for an open calendar and takes it away again. The spacer stays 0
// when the calendar is closed, when it fits, or when a part needed for measuring is missing, and 0
// selects the branch that restores the normal layout.
void BookingControl::calendarLayout(Node* bar, DatePicker* picker) {
    Node* content = MainScrollRect ? MainScrollRect->content() : nullptr;
    if (!content || !pickerBottomHelper) return;
    AutoHeight* autoHeight = TableScroll ? TableScroll->node().getComponent<AutoHeight>() : nullptr;
    platform::RectTransform& rect = content->rectTransform();
    float spacer = 0;
    if (picker && !picker->IsShow() && picker->ContainerTf && bar)
        spacer = calendarSpacer(rect.height(), bar->rectTransform().anchoredPosition().y, bar->rectTransform().height(),
                                picker->ContainerTf->anchoredPosition().y, picker->ContainerTf->height());
    pickerBottomHelper->setMinHeight(spacer);
    pickerBottomHelper->setPreferredHeight(spacer);
    const Self self(this);
    if (spacer <= 0) {
        // Lower anchor 0 and zero offsets tie the content to its parent's size again, undoing the
        // fixed height set for an open calendar.
        rect.setAnchorMin({rect.anchorMin().x, 0});
        rect.setOffsetMin({0, 0});
        rect.setOffsetMax({0, 0});
        UiTool::RunMethodAsync0(this, [self] {
            BookingControl* panel = self.get();
            if (!panel) return;
            if (panel->TableScroll)
                if (auto* fit = panel->TableScroll->node().getComponent<AutoHeight>()) fit->setEnabled(true);
            if (panel->MainScrollRect) panel->MainScrollRect->_refreshScrollBar();
        }, false);
        return;
    }
    // Stays off while the spacer is in place; the closed branch turns it on again, so the two
    // branches have to be changed together.
    if (autoHeight) autoHeight->setEnabled(false);
    const float viewHeight = MainScrollRect->node().rectTransform().height();
    rect.setAnchorMin({rect.anchorMin().x, 1});
    // A provisional height, as tall as the view. The callback below replaces it once the helper's
    // new place can be read.
    rect.setSizeDelta({rect.sizeDelta().x, viewHeight});
    UiTool::RunMethodAsync0(this, [self] {
        BookingControl* panel = self.get();
        if (!panel || !panel->pickerBottomHelper || !panel->MainScrollRect) return;
        Node* content = panel->MainScrollRect->content();
        if (!content) return;
        const platform::RectTransform& helper = panel->pickerBottomHelper->node().rectTransform();
        // The helper's anchored y is negative below the top, so subtracting it adds the distance
        // down to the helper: height 300 at y -900 gives 300 + 900 + 5 = 1205.
        content->rectTransform().setSizeDelta(
            {content->rectTransform().sizeDelta().x, helper.height() - helper.anchoredPosition().y + 5});
        panel->MainScrollRect->_refreshScrollBar();
    }, false);
}

// Inherited fields name their type because a pointer to them is a pointer to a SubPanel member.
// NavigationBar needs the leading :: since the member of that name hides the class in here.
void BookingControl::RegisterComponents() {
    platform::registerComponent<BookingControl>("BookingControl")
        .field<platform::Node*>("PanelRect", &SubPanel::PanelRect)
        .field<MyScrollRect*>("MainScrollRect", &SubPanel::MainScrollRect)
        .field<::NavigationBar*>("NavigationBar", &SubPanel::NavigationBar)
        .field<platform::Node*>("OffSetBar", &SubPanel::OffSetBar)
        .field("SaveNoteBtn", &BookingControl::SaveNoteBtn)
        .field("CancelNoteBtn", &BookingControl::CancelNoteBtn)
        .field("NameText", &BookingControl::NameText)
        .field("StatusText", &BookingControl::StatusText)
        .field("FromDateText", &BookingControl::FromDateText)
        .field("EndDateText", &BookingControl::EndDateText)
        .field("TableScroll", &BookingControl::TableScroll)
        .field("BookingsContainer", &BookingControl::BookingsContainer)
        .field("FromTimeInputBar", &BookingControl::FromTimeInputBar)
        .field("FromTimeInputPicker", &BookingControl::FromTimeInputPicker)
        .field("pickerBottomHelper", &BookingControl::pickerBottomHelper)
        .field("EndTimeInputBar", &BookingControl::EndTimeInputBar)
        .field("EndTimeInputPicker", &BookingControl::EndTimeInputPicker);
}
