#pragma once
#include <map>

#include "data/QorSqliteTool.h"
#include "net/App_VehicleOdometerAndHourWithTime.h"

// The synchronisation's share of the data layer's static state.
namespace QorSqliteTool {

// Odometer and hour readings collected per vehicle id, reported by the next synchronisation.
// Main thread only.
inline std::map<int, App_VehicleOdometerAndHourWithTime> _odometerDic;

}  // namespace QorSqliteTool
