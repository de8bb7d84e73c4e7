/*
 * Turns the text of a server reply into a vehicle carrying an odometer and an hour reading. The
 * reply passes a chain of checks, each ending in no value, before its result is parsed in one of
 * two shapes. Both shapes then meet at the same rounding step.
 */
#include "net/OdometerReply.h"

#include <cmath>
#include <cstdlib>
#include <exception>

#include <boost/json.hpp>

#include "data/AppTool.h"
#include "data/JsonModel.h"
#include "data/StringUtil.h"
#include "net/App_VehicleOdometerAndHourAVL.h"
#include "platform/EngineLog.h"

namespace OdometerReply {

namespace {

// The value written with two decimals and read back; 0 for none.
double reduced(std::optional<double> value) {
    // The text must be consumed to its end and be finite: "12.35" gives 12.35, while "12.35x" or
    // "nan" gives 0.
    const std::string text = StringUtil::GetDoubleStr(value, 2);
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(parsed) ? parsed : 0.0;
}

}  // namespace

std::optional<vehicle> reading(const std::string& reply, const std::string& requestId) {
    if (StringUtil::Trimmed(reply).empty() || AppTool::IsWWWError(reply)) return std::nullopt;
    // With an error code passed in, bad syntax is reported through ec instead of thrown, which
    // matters because this call stands outside the try.
    boost::system::error_code ec;
    const boost::json::value parsed = boost::json::parse(reply, ec);
    if (ec || !parsed.is_object()) return std::nullopt;
    const boost::json::object& object = parsed.as_object();
    const auto* success = object.if_contains("success");
    if (!success || !success->is_bool() || !success->as_bool()) return std::nullopt;
    const auto* result = object.if_contains("result");
    if (!result) return std::nullopt;
    vehicle found;
    try {
        if (result->is_string() && !result->as_string().empty()) {
            // A text result is itself JSON, so it needs a second parse.
            const auto avl = JsonModel::Parse<App_VehicleOdometerAndHourAVL>(std::string_view(result->as_string()));
            found.vehicleid = StringUtil::TryParseInt(requestId, 0, 0);
            found.odometer = avl.lastOdometer;
            found.hour = avl.lastHours;
        } else if (result->is_object()) {
            platform::consoleEcho("result--------" + boost::json::serialize(*result));
            found = JsonModel::Parse<vehicle>(result->as_object());
        } else {
            return std::nullopt;
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    found.odometer = reduced(found.odometer);
    found.hour = reduced(found.hour);
    return found;
}

}  // namespace OdometerReply
