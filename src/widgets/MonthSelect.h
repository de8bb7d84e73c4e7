#pragma once
#include <functional>

#include "platform/Component.h"
#include "platform/Signal.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

// The calendar's month chooser: a dropdown of the twelve months in order. Reports every change
// of the month (1 to 12) through MonthChange.
class MonthSelect : public platform::Component {
public:
    using MonthChangeDelegate = std::function<void(int)>;

    platform::ui::Dropdown* MonthDropdown = nullptr;
    MonthChangeDelegate MonthChange;
    int _month = 3;

    int Month() const { return _month; }
    // Stores and reports a different month without touching the dropdown.
    void SetMonthProperty(int month);
    // Stores and reports a different month; selects its entry in any case.
    void SetMonth(int month);

protected:
    void start() override;

private:
    void report(int month);
    platform::ScopedConnection picked_;
};
