#pragma once
#include <functional>

#include "platform/Component.h"
#include "platform/Signal.h"
#include "platform/ui/InputField.h"

// The calendar's year chooser: a field and two steppers (up to 2099, down to 0). Reports every
// change of the year through YearChange.
class YearSelect : public platform::Component {
public:
    using YearChangeDelegate = std::function<void(int)>;
    static constexpr int kHighest = 2099;
    static constexpr int kLowest = 0;

    platform::ui::InputField* YearInputField = nullptr;
    platform::Node* BtnUp = nullptr;
    platform::Node* BtnDown = nullptr;
    YearChangeDelegate YearChange;
    int _year = 2017;

    int Year() const { return _year; }
    // Stores and reports a different year without touching the field.
    void SetYearProperty(int year);
    // Stores and reports a different year; writes the year into the field in any case.
    void SetYear(int year);

protected:
    void start() override;

private:
    void report(int year);
    platform::ScopedConnection typed_;
};
