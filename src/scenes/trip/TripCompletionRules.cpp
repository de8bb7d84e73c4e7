/*
 * Turns readings, limits and result codes into decisions and returns them as plain values, leaving
 * dialogs, storage and screens to the caller. A server reply becomes a stamped reading; the
 * entered values are then compared with the previous ones to choose the questions, and
 * sweepTrailers adds trailers found through the two lookups it is handed. After the
 * synchronisation, resultEffect maps its code to the follow-up. No state is kept between calls, so
 * each result depends on the arguments, the lookups and, for readings, the clock.
 */
#include "scenes/trip/TripCompletionRules.h"

#include <algorithm>
#include <cmath>

#include "data/DateTime.h"
#include "data/StringUtil.h"
#include "net/OdometerReply.h"
#include "scenes/trip/CheckOutRules.h"
#include "scenes/trip/TripTexts.h"

namespace TripCompletionRules {

std::string idText(std::optional<int> id) { return id ? std::to_string(*id) : std::string(); }

std::string twoDecimals(std::optional<double> value) { return StringUtil::GetDoubleStr(value, 2); }

std::optional<vehicle> readingFromReply(const std::string& reply, const std::string& requestId,
                                        const std::string& account) {
    std::optional<vehicle> reading = OdometerReply::reading(reply, requestId);
    if (!reading) return std::nullopt;
    reading->edit_by = account;
    reading->edit_dt = DateTime::now();
    reading->local_status = 2;
    return reading;
}

// Without a limit or a previous value there is nothing to measure, so the answer is false. The
// distance counts in both directions: with limit 500 and old 1000, 1500 gives false, while 1501
// and 499 give true.
bool exceedsLimit(std::optional<double> limit, std::optional<double> old, double now) {
    return limit && old && std::fabs(now - *old) > *limit;
}

Questions questionsFor(const std::vector<tmpvehiclesum>& units, std::optional<double> odometerLimit,
                       std::optional<double> hourLimit) {
    Questions q;
    for (const tmpvehiclesum& unit : units) {
        // A missing input counts as 0, so an empty odometer against a previous 100 raises the
        // smaller question.
        const double odometer = unit.odometer.value_or(0);
        const double hour = unit.hour.value_or(0);
        // Strictly less: repeating the previous reading asks nothing. The flags are only ever set,
        // so one unit is enough to raise a question for the whole list, and both can be raised
        // together.
        if ((unit.previous_odometer && odometer < *unit.previous_odometer) ||
            (unit.previous_hour && hour < *unit.previous_hour))
            q.smaller = true;
        if (exceedsLimit(odometerLimit, unit.previous_odometer, odometer) ||
            exceedsLimit(hourLimit, unit.previous_hour, hour))
            q.jump = true;
    }
    return q;
}

Sweep sweepTrailers(const std::vector<tmpvehiclesum>& units, const std::string& account,
                    const std::vector<std::string>& ticked,
                    const std::function<std::optional<inspection_report>(const std::string& vehicleid)>& lastReport,
                    const std::function<std::optional<trailerEx>(int trailerid)>& trailerById) {
    Sweep sweep;
    std::vector<std::string> lines;
    // Two units may name the same trailer on their reports; the first unit in the list gets it,
    // and its notice line.
    const auto taken = [&sweep](int id) {
        return std::any_of(sweep.trailers.begin(), sweep.trailers.end(),
                           [id](const tmpvehiclesum& t) { return t.vehicleid == id; });
    };
    for (const tmpvehiclesum& unit : units) {
        const std::optional<inspection_report> report = lastReport(idText(unit.vehicleid));
        if (!report) continue;
        std::string names;
        for (const std::optional<int32_t> trailerId : {report->trailer1id, report->trailer2id}) {
            // Zero and negative ids mean no trailer, just like an absent one.
            if (!trailerId || *trailerId <= 0) continue;
            const std::optional<trailerEx> trailer = trailerById(*trailerId);
            if (!trailer || trailer->driver.value_or("") != account) continue;
            const std::string id = std::to_string(*trailerId);
            if (std::find(ticked.begin(), ticked.end(), id) != ticked.end()) continue;
            if (taken(*trailerId)) continue;
            tmpvehiclesum row;
            row.vehicleid = *trailerId;
            row.vehiclename = trailer->name;
            // Current and previous get the same value, so a swept trailer raises neither question
            // in questionsFor.
            row.odometer = row.previous_odometer = trailer->odometer;
            row.hour = row.previous_hour = trailer->hour;
            sweep.trailers.push_back(row);
            names += (names.empty() ? "" : ",") + trailer->name.value_or("");
        }
        if (!names.empty())
            lines.push_back(CheckOutRules::format(TripTexts::TrailerAttached, names, unit.vehiclename.value_or("")));
    }
    for (size_t i = 0; i < lines.size(); ++i) sweep.notice += (i ? "\r\n" : "") + lines[i];
    return sweep;
}

ResultEffect resultEffect(const std::string& code) {
    if (code == "0") return {true, true, false, std::string(TripTexts::SyncCompleted)};
    if (code == "1") return {true, false, true, std::string(TripTexts::SyncNetwork)};
    if (code == "2") return {true, false, true, std::string(TripTexts::SyncPermission)};
    if (code == "3") return {true, false, true, std::string(TripTexts::SyncProgram)};
    if (code == "4") return {true, false, true, std::string(TripTexts::SyncUnreachable)};
    if (code == "5") return {true, false, false, ""};
    // An unknown code has no effect at all: no refresh, no stored time, no toast.
    return {};
}

}  // namespace TripCompletionRules
