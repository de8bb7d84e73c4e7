/*
 * Forwards the month length to AppTool and cuts a millisecond difference, without its sign, to
 * whole days.
 */
#include "widgets/DateTimeTool.h"

#include <cstdlib>

#include "data/AppTool.h"

namespace DateTimeTool {

int DaysCount(int year, int month) { return AppTool::DaysCount(year, month); }

int GetDays(const DateTime& from, const DateTime& to) {
    return static_cast<int>(std::llabs(to - from) / 86400000LL);
}

}  // namespace DateTimeTool
