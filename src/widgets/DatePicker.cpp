/*
 * Runs a drop-down calendar with a 42-cell day grid, year and month steppers and two time sliders.
 * Opening parses the stored string into the date and time fields; the steppers, cells and sliders
 * then change those fields, and confirming formats them and reports the result. Grid work is
 * split: old cells leave at once, while new ones are placed by a routine at the end of the frame,
 * which reads the fields as they are by then. Cells are named after their date, and that name is
 * how they are found, reused and highlighted.
 */
#include "widgets/DatePicker.h"

#include <cstdio>

#include "data/AppTool.h"
#include "data/ConstVar.h"
#include "data/DateTime.h"
#include "host/DeleteObjectUtil.h"
#include "host/HostHooks.h"
#include "host/UiTool.h"
#include "host/VeskTrigger.h"
#include "platform/Templates.h"
#include "widgets/DateItem.h"

using platform::Node;
using platform::ui::EventData;
using VarnuEnum::ActionEventType;

namespace {

// Pads to two digits, 7 to "07"; the buffer has room for the longest int.
std::string twoDigits(int v) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", v);
    return buffer;
}

}  // namespace

std::string DatePicker::CellName(const DateItemInfo& info) { return "date_" + info.getDateString(); }

void DatePicker::start() {
    const platform::Weak<DatePicker> self(this);
    VeskTrigger::BindEvent(BtnShow, ActionEventType::OnClick, [self](Node*, EventData&) {
        if (self) self->TriggerClick();
    });
    VeskTrigger::BindEvent(BtnNow, ActionEventType::OnClick, [self](Node*, EventData&) {
        if (self) self->_nowSelect();
    });
    VeskTrigger::BindEvent(BtnSelect, ActionEventType::OnClick, [self](Node*, EventData&) {
        if (self) self->_dateTimeSelect();
    });
    // The sliders report floats; the cast drops the fraction, so 7.9 counts as 7.
    if (HourSlider)
        hourChanged_ = HourSlider->onValueChanged().connect([self](float v) {
            if (self) self->SetHour(static_cast<int>(v));
        });
    if (MinuteSlider)
        minuteChanged_ = MinuteSlider->onValueChanged().connect([self](float v) {
            if (self) self->SetMinute(static_cast<int>(v));
        });
    if (YearSelectComponent)
        YearSelectComponent->YearChange = [self](int year) {
            if (self) self->_yearChange(year);
        };
    if (MonthSelectComponent)
        MonthSelectComponent->MonthChange = [self](int month) {
            if (self) self->_monthChange(month);
        };
    // Taps inside the open calendar never reach the screen below.
    if (ContainerTf) VeskTrigger::BindEvent(&ContainerTf->node(), ActionEventType::OnClick, nullptr);
}

bool DatePicker::open() const { return ContainerTf && ContainerTf->node().activeSelf(); }

bool DatePicker::IsShow() const { return !open(); }

void DatePicker::ShowSelect(bool show) {
    if (ContainerTf) ContainerTf->node().setActive(show);
}

// Closes other open pickers under the same root first, without calling their show-or-hide
// callbacks, so that one calendar is open at a time.
void DatePicker::TriggerClick() {
    for (DatePicker* other : node().root().getComponentsInChildren<DatePicker>())
        if (other != this && other->node().activeInHierarchy() && other->open()) other->ShowSelect(false);

    platform::Component* owner = HostHooks::Host();
    if (!owner) owner = this;
    const platform::Weak<DatePicker> self(this);
    // The toggle runs on the host when there is one, else on this picker. The picker may be gone
    // by then, hence the weak handle, and whether to open is decided only at that point.
    UiTool::RunMethodAsync(owner, [self] {
        if (!self) return;
        const bool opening = !self->open();
        self->ShowSelect(opening);
        if (opening) {
            // Opening starts again from the stored string, so a selection that was never confirmed
            // is dropped.
            self->SetDateTime(self->_dateTimeStr);
            self->runGrid(true);
        }
        const VeskCallBack::CallBackFunction callback = self->_showOrHideCallback;
        if (callback) callback();
    });
}

// Text that cannot be parsed falls back to the current time. Only a change of year or month
// replaces the cells; within the same month the existing ones are updated in place.
void DatePicker::SetDateTime(const std::string& dateTimeStr) {
    _dateTimeStr = dateTimeStr;
    const DateTime value = DateTime::parse(dateTimeStr).value_or(DateTime::now());
    Day = value.day();
    if (value.year() != Year || value.month() != Month) {
        Year = value.year();
        Month = value.month();
        runGrid(true);
    } else {
        runGrid(false);
    }
    // Set after the grid run was started and still in time, because the routine waits for the end
    // of the frame before it compares cells with the selection.
    _selectDateItemInfo = DateItemInfo(Year, Month, Day);
    _hour = value.hour();
    _minute = value.minute();
    drawTime();
    if (YearSelectComponent) YearSelectComponent->SetYear(Year);
    if (MonthSelectComponent) MonthSelectComponent->SetMonth(Month);
}

// Two runs in one frame do no harm: the second routine finds the cells of the first by name and
// reuses them instead of adding more.
void DatePicker::runGrid(bool rebuild) {
    if (!rebuild && !DatesContainer) return;
    if (rebuild && DatesContainer)
        for (Node* cell : DatesContainer->node().children()) {
            // Out of the grid at once: a cell waiting to be destroyed is never found again.
            cell->setName("");
            cell->setActive(false);
            DeleteObjectUtil::DestroyViewObject(cell);
        }
    startRoutine(gridRoutine(rebuild));
}

platform::Routine DatePicker::gridRoutine(bool) {
    co_await platform::endOfFrame();
    _updateDates();
    // The scroll area is refreshed one frame after the cells have been placed.
    co_await platform::endOfFrame();
    if (DateScrollRect) DateScrollRect->Refresh();
}

void DatePicker::_updateDates() {
    if (!DatesContainer) return;
    // Positions 0 to 41 of the grid, row by row from Monday.
    int position = DateItemInfo::CalculateWeekDay(Year, Month, 1);
    // January borrows its leading days from December of the year before.
    const int prevMonth = Month == 1 ? 12 : Month - 1;
    const int prevYear = Month == 1 ? Year - 1 : Year;
    const int prevDays = AppTool::DaysCount(prevYear, prevMonth);
    // Fills the first row backwards from the 1st. March 2024 starts on a Friday, position 4, so
    // columns 3 to 0 get February 29, 28, 27 and 26; a month that starts on Monday gets none.
    for (int column = position - 1, day = prevDays; column >= 0; --column, --day)
        __upDateItem(DateItemInfo(prevYear, prevMonth, day), 0, column);
    const int days = AppTool::DaysCount(Year, Month);
    // At most 6 leading cells and 31 days take 37 positions, so the month always fits. March 2024
    // fills positions 4 to 34.
    for (int day = 1; day <= days && position < 42; ++day, ++position)
        __upDateItem(DateItemInfo(Year, Month, day), position / 7, position % 7);
    const int nextMonth = Month == 12 ? 1 : Month + 1;
    const int nextYear = Month == 12 ? Year + 1 : Year;
    // The next month fills the rest, so the grid always has six rows: April 1 to 7 at positions 35
    // to 41 in the March example.
    for (int day = 1; position < 42; ++day, ++position)
        __upDateItem(DateItemInfo(nextYear, nextMonth, day), position / 7, position % 7);
}

void DatePicker::__upDateItem(const DateItemInfo& info, int row, int column) {
    const std::string name = CellName(info);
    Node* parent = &DatesContainer->node();
    // An existing cell for this date is reused, which makes repeated updates cheap and free of
    // duplicates.
    Node* cell = parent->findChild(name);
    if (!cell) {
        cell = platform::instantiate(std::string(ConstVar::ViewPathDateItem), parent);
        if (!cell) return;
        cell->setLocalScale({1, 1, 1});
        cell->setName(name);
    }
    cell->setActive(true);
    // Row 2, column 3 lies at x = 140, y = -92; y falls as rows go down. Cells of 40 by 40 leave
    // gaps of 5 across and 4 down.
    cell->rectTransform().setAnchoredPosition({column * 45.0f + 5, -(row * 44.0f) - 4});
    cell->rectTransform().setSizeDelta({40, 40});
    auto* item = cell->getComponent<DateItem>();
    if (!item) return;
    // Comparing the month alone is enough, since the neighbouring months in the grid always have
    // another number.
    const bool shown = info.Month() == Month;
    DateItem::DateSelectDelegate callback;
    if (shown) {
        const platform::Weak<DatePicker> self(this);
        callback = [self](const DateItemInfo& day) {
            if (self) self->_dateSelectCallback(day);
        };
    }
    item->SetItem(info, !shown, std::move(callback));
    if (item->BackColor) item->BackColor->setActive(info == _selectDateItemInfo);
}

// Moves the highlight without rebuilding. Cells waiting to be destroyed have an empty name and
// cannot match.
void DatePicker::highlightSelection() {
    if (!DatesContainer) return;
    const std::string selected = CellName(_selectDateItemInfo);
    for (Node* cell : DatesContainer->node().children())
        if (auto* item = cell->getComponent<DateItem>())
            if (item->BackColor) item->BackColor->setActive(cell->name() == selected);
}

void DatePicker::_dateSelectCallback(const DateItemInfo& info) {
    Year = info.Year();
    Month = info.Month();
    Day = info.Day();
    _selectDateItemInfo = info;
    highlightSelection();
}

void DatePicker::_yearChange(int year) {
    Year = year;
    keepDayInMonth();
    runGrid(true);
}

void DatePicker::_monthChange(int month) {
    Month = month;
    keepDayInMonth();
    runGrid(true);
}

void DatePicker::keepDayInMonth() {
    // Only a day beyond the new month's length moves the selection (to the month's last day).
    const int days = AppTool::DaysCount(Year, Month);
    // With day 31 selected, stepping to April selects April 30. This runs before the grid is
    // rebuilt, so the new cells already show the moved selection.
    if (Day > days) _dateSelectCallback(DateItemInfo(Year, Month, days));
}

void DatePicker::_nowSelect() {
    const DateTime now = DateTime::now();
    Day = now.day();
    const bool otherMonth = now.year() != Year || now.month() != Month;
    if (otherMonth) {
        Year = now.year();
        Month = now.month();
        if (YearSelectComponent) YearSelectComponent->SetYear(Year);
        if (MonthSelectComponent) MonthSelectComponent->SetMonth(Month);
    }
    runGrid(otherMonth);
    _hour = now.hour();
    _minute = now.minute();
    drawTime();
    // Within the same month this highlights the existing cell at once; after a change of month the
    // new cells pick up the selection when the routine creates them.
    _dateSelectCallback(DateItemInfo(now.year(), now.month(), now.day()));
}

void DatePicker::drawTime() {
    // Set without notifying, because a notification would lead through SetHour or SetMinute back
    // into this method.
    if (HourSlider) HourSlider->setValueWithoutNotify(static_cast<float>(_hour));
    if (MinuteSlider) MinuteSlider->setValueWithoutNotify(static_cast<float>(_minute));
    if (TimeText) TimeText->setText(twoDigits(_hour) + ":" + twoDigits(_minute));
}

void DatePicker::SetHour(int hour) {
    _hour = hour;
    drawTime();
}

void DatePicker::SetMinute(int minute) {
    _minute = minute;
    drawTime();
}

void DatePicker::_setTime(int hour, int minute) {
    _hour = hour;
    _minute = minute;
    drawTime();
}

// Updates only the time at once; the date waits in the string until the calendar opens. Text that
// cannot be parsed leaves the shown time as it was, but is stored all the same.
void DatePicker::BindDateTime(const std::string& dateTimeStr) {
    _dateTimeStr = dateTimeStr;
    if (const auto value = DateTime::parse(dateTimeStr)) _setTime(value->hour(), value->minute());
}

void DatePicker::OnDateChanged(const std::string&) {}

void DatePicker::_dateTimeSelect() {
    if (DatePickerEnd) {
        char year[16];
        std::snprintf(year, sizeof year, "%04d", Year);
        const std::string result = std::string(year) + "-" + twoDigits(Month) + "-" + twoDigits(Day) + " " +
                                   twoDigits(_hour) + ":" + twoDigits(_minute) + ":00";
        // Stored before the callback runs, so a new value bound from inside the callback is not
        // overwritten. The next opening starts from this result.
        _dateTimeStr = result;
        const DatePickerEndDelegate end = DatePickerEnd;
        end(result);
    }
    // The calendar closes even when nobody is registered for the result; in that case the stored
    // string stays unchanged.
    ShowSelect(false);
    const VeskCallBack::CallBackFunction callback = _showOrHideCallback;
    if (callback) callback();
}
