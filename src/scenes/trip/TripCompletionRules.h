#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/inspection_report.h"
#include "data/tmpvehiclesum.h"
#include "data/trailerEx.h"
#include "data/vehicle.h"

// The trip completion's decisions, apart from the screens that host it: the readings the
// server sends, the jump test, the input rules, the trailer sweep and what a synchronisation's
// result does.
namespace TripCompletionRules {

// A reading from the server's reply for one unit (requestId: the unit id sent), or none: the
// reply must be a JSON object whose "success" is true and whose "result" is a non-empty text
// (the tracking record) or an object (a vehicle record). Any other reply (empty, an error text,
// not JSON, no boolean "success") gives none and still counts as an answer. Values are reduced
// to two decimals, edit_by is the account, edit_dt now, local_status 2.
std::optional<vehicle> readingFromReply(const std::string& reply, const std::string& requestId,
                                        const std::string& account);

// The jump test: a configured limit, a baseline, and |now - old| strictly greater than the limit.
bool exceedsLimit(std::optional<double> limit, std::optional<double> old, double now);

// A value in two-decimal form ("0.00" for none).
std::string twoDecimals(std::optional<double> value);

// Whether a check-in asks the smaller-value question, the jump question, or neither.
struct Questions {
    bool smaller = false;
    bool jump = false;
};
Questions questionsFor(const std::vector<tmpvehiclesum>& units, std::optional<double> odometerLimit,
                       std::optional<double> hourLimit);

// The trailers still attached to the units on their last completed report, taken when the
// account drives them and they are not ticked already; each trailer once. notice: one line per
// unit with trailers, joined by "\r\n"; empty when none were taken.
struct Sweep {
    std::vector<tmpvehiclesum> trailers;
    std::string notice;
};
Sweep sweepTrailers(const std::vector<tmpvehiclesum>& units, const std::string& account,
                    const std::vector<std::string>& ticked,
                    const std::function<std::optional<inspection_report>(const std::string& vehicleid)>& lastReport,
                    const std::function<std::optional<trailerEx>(int trailerid)>& trailerById);

// What a synchronisation's result code does after the check-in.
struct ResultEffect {
    bool refresh = false;
    bool storeSyncTime = false;
    bool error = false;
    std::string toast;
};
ResultEffect resultEffect(const std::string& code);

// The id text of a unit ("" for none).
std::string idText(std::optional<int> id);

}  // namespace TripCompletionRules
