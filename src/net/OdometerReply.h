#pragma once
#include <optional>
#include <string>

#include "data/vehicle.h"

// The reading that getOdometerAndHour answers for one unit, or none. The reply must be a JSON
// object whose "success" is true and whose "result" is either a non-empty text (the tracking
// record: lastOdometer and lastHours are the readings, the unit is requestId, the id that was
// sent) or an object (a vehicle record). Any other reply (empty, an error code, not JSON, no
// boolean "success", a result that is absent, null, empty, of another kind or unreadable)
// gives none. Both readings are reduced to two decimals, a missing one to 0.
namespace OdometerReply {

std::optional<vehicle> reading(const std::string& reply, const std::string& requestId);

}  // namespace OdometerReply
