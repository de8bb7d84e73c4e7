/*
 * Keeps the month and the dropdown's zero-based index in step, one apart, and stores a new month
 * before reporting it.
 */
#include "widgets/MonthSelect.h"

void MonthSelect::start() {
    SetMonth(_month);
    const platform::Weak<MonthSelect> self(this);
    if (MonthDropdown)
        picked_ = MonthDropdown->onValueChanged().connect([self](int index) {
            if (self) self->SetMonthProperty(index + 1);
        });
}

void MonthSelect::report(int month) {
    _month = month;
    // A copy, so a handler may replace MonthChange while it runs.
    const MonthChangeDelegate change = MonthChange;
    if (change) change(month);
}

void MonthSelect::SetMonthProperty(int month) {
    if (month != _month) report(month);
}

void MonthSelect::SetMonth(int month) {
    if (month != _month) report(month);
    // Without notifying, so the selection does not come back as a user's pick.
    if (MonthDropdown) MonthDropdown->setValueWithoutNotify(month - 1);
}
