#pragma once
#include <string>

// The days of the week as the calendar counts them, Monday first.
enum class WeekDays { Monday = 0, Tuesday = 1, Wednesday = 2, Thursday = 3, Friday = 4, Saturday = 5, Sunday = 6 };

// One day of the calendar grid. Any year works, 0 and below included: the weekday comes from
// the calendar rule alone, never from DateTime (which starts at year 1), so the stepper's
// floor, year 0, and the December before it can be shown.
class DateItemInfo {
public:
    DateItemInfo() : DateItemInfo(1, 1, 1) {}
    DateItemInfo(int year, int month, int day);

    int Year() const { return year_; }
    int Month() const { return month_; }
    int Day() const { return day_; }
    // Setting any of the three recomputes WeekDay.
    void SetYear(int year);
    void SetMonth(int month);
    void SetDay(int day);
    WeekDays WeekDay = WeekDays::Monday;

    // 0 Monday ... 6 Sunday: January and February count as months 13 and 14 of the year
    // before, then (d + 2m + (3m + 3) div 5 + y + y div 4 - y div 100 + y div 400) mod 7, with
    // the divisions and the remainder rounded down (so years before 1 follow the same
    // calendar).
    static int CalculateWeekDay(int y, int m, int d);
    // "yyyy_MM_dd": the year with 4 digits, month and day with 2 (the grid's cell names).
    std::string getDateString() const;

    bool operator==(const DateItemInfo& o) const { return year_ == o.year_ && month_ == o.month_ && day_ == o.day_; }

private:
    void recompute() { WeekDay = static_cast<WeekDays>(CalculateWeekDay(year_, month_, day_)); }
    int year_ = 1;
    int month_ = 1;
    int day_ = 1;
};
