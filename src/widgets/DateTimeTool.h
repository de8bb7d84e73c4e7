#pragma once
#include "data/DateTime.h"

// Calendar helpers kept beside the picker.
namespace DateTimeTool {

// The same rule as AppTool::DaysCount.
int DaysCount(int year, int month);
// Whole days between two times, whichever comes first.
int GetDays(const DateTime& from, const DateTime& to);

}  // namespace DateTimeTool
