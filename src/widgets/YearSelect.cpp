/*
 * Keeps one year and lets two steppers and a typed field change it. Stepping goes through SetYear,
 * which rewrites the field. Typing goes through SetYearProperty, which leaves the text alone, and
 * both call report only for a different year.
 */
#include "widgets/YearSelect.h"

#include <algorithm>

#include "host/VeskTrigger.h"
#include "widgets/EditFieldText.h"

using VarnuEnum::ActionEventType;

void YearSelect::start() {
    SetYear(_year);
    const platform::Weak<YearSelect> self(this);
    VeskTrigger::BindEvent(BtnUp, ActionEventType::OnClick, [self](platform::Node*, platform::ui::EventData&) {
        if (self) self->SetYear(std::min(self->_year + 1, kHighest));
    });
    VeskTrigger::BindEvent(BtnDown, ActionEventType::OnClick, [self](platform::Node*, platform::ui::EventData&) {
        if (self) self->SetYear(std::max(self->_year - 1, kLowest));
    });
    if (YearInputField)
        typed_ = YearInputField->onValueChanged().connect([self](const std::string& text) {
            if (!self) return;
            // What is not a number yet (an emptied field) changes nothing.
            if (const auto year = EditFieldText::Number(text)) self->SetYearProperty(*year);
        });
}

void YearSelect::report(int year) {
    _year = year;
    // The callback is copied before the call, so it stays alive even if the handler assigns a new
    // YearChange or destroys this component.
    const YearChangeDelegate change = YearChange;
    if (change) change(year);
}

void YearSelect::SetYearProperty(int year) {
    if (year != _year) report(year);
}

void YearSelect::SetYear(int year) {
    if (year != _year) report(year);
    // Written without notifying, or the text would come back through the typed handler.
    if (YearInputField) YearInputField->setTextWithoutNotify(std::to_string(year));
}
