/*
 * Derives the weekday with whole-number arithmetic and renews it after each change of a date part.
 */
#include "widgets/DateItemInfo.h"

#include <cstdio>

namespace {

// C++ division rounds toward zero, which would break the weekday before year 1: -1 / 4 is 0, but
// this gives -1.
int floorDiv(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int floorMod(int a, int b) { return a - floorDiv(a, b) * b; }

}  // namespace

DateItemInfo::DateItemInfo(int year, int month, int day) : year_(year), month_(month), day_(day) { recompute(); }

void DateItemInfo::SetYear(int year) {
    year_ = year;
    recompute();
}

void DateItemInfo::SetMonth(int month) {
    month_ = month;
    recompute();
}

void DateItemInfo::SetDay(int day) {
    day_ = day;
    recompute();
}

int DateItemInfo::CalculateWeekDay(int y, int m, int d) {
    if (m == 1 || m == 2) {
        m += 12;
        --y;
    }
    // For 2024-01-01, counted as month 13 of 2023: 1 + 26 + 8 + 2023 + 505 - 20 + 5 = 2548,
    // remainder 0, Monday.
    const int sum = d + 2 * m + (3 * m + 3) / 5 + y + floorDiv(y, 4) - floorDiv(y, 100) + floorDiv(y, 400);
    return floorMod(sum, 7);
}

std::string DateItemInfo::getDateString() const {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d_%02d_%02d", year_, month_, day_);
    return buffer;
}
