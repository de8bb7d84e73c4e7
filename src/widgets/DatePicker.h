#pragma once
#include <functional>
#include <string>

#include "data/VeskCallBack.h"
#include "host/MyScrollRect.h"
#include "platform/Component.h"
#include "platform/Signal.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "widgets/DateItemInfo.h"
#include "widgets/MonthSelect.h"
#include "widgets/YearSelect.h"

// The inline calendar a screen places beside a date field: a show button opens a container
// with a year stepper, a month dropdown, a 7 x 6 grid of day cells (Monday first; the tail of
// the previous month and the head of the next one greyed), hour and minute sliders with a time
// label, a "now" button and a select button. Selecting hands "yyyy-MM-dd HH:mm:00" to
// DatePickerEnd. The screen writes _dateTimeStr before opening and sets both callbacks.
class DatePicker : public platform::Component {
public:
    using DatePickerEndDelegate = std::function<void(const std::string&)>;

    // The shown month and the selected day.
    int Year = 0;
    int Month = 0;
    int Day = 0;
    int _hour = 0;
    int _minute = 0;
    DateItemInfo _selectDateItemInfo;
    DatePickerEndDelegate DatePickerEnd;
    // Runs after the calendar opens or closes through its own buttons.
    VeskCallBack::CallBackFunction _showOrHideCallback;
    platform::Node* BtnShow = nullptr;
    platform::RectTransform* ContainerTf = nullptr;
    platform::Node* ContentTf = nullptr;
    platform::RectTransform* DatesContainer = nullptr;
    MyScrollRect* DateScrollRect = nullptr;
    platform::ui::Slider* HourSlider = nullptr;
    platform::ui::Slider* MinuteSlider = nullptr;
    platform::ui::Text* TimeText = nullptr;
    platform::Node* BtnNow = nullptr;
    platform::Node* BtnSelect = nullptr;
    YearSelect* YearSelectComponent = nullptr;
    MonthSelect* MonthSelectComponent = nullptr;
    std::string _dateTimeStr;

    // Closes every other open picker of the screen, then after the frame opens or closes this
    // one (opening loads _dateTimeStr).
    void TriggerClick();
    // True while the calendar is CLOSED: the screens close an open calendar with TriggerClick
    // when this is false.
    bool IsShow() const;
    // Opens or closes the container, nothing else.
    void ShowSelect(bool show);
    // Loads a value into the calendar; a text that is not a date loads the current local time.
    void SetDateTime(const std::string& dateTimeStr);
    void BindDateTime(const std::string& dateTimeStr);
    void SetHour(int hour);
    void SetMinute(int minute);
    void _setTime(int hour, int minute);
    void OnDateChanged(const std::string& text);

    // A day cell was tapped.
    void _dateSelectCallback(const DateItemInfo& info);
    void _nowSelect();
    void _dateTimeSelect();
    void _yearChange(int year);
    void _monthChange(int month);
    // "date_" and the day's date text: the name of the day's cell.
    static std::string CellName(const DateItemInfo& info);

protected:
    void start() override;

private:
    void runGrid(bool rebuild);
    void keepDayInMonth();
    platform::Routine gridRoutine(bool rebuild);
    void _updateDates();
    void __upDateItem(const DateItemInfo& info, int row, int column);
    void drawTime();
    void highlightSelection();
    bool open() const;
    platform::ScopedConnection hourChanged_, minuteChanged_;
};
