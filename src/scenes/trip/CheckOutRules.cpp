/*
 * Turns unit rows, the account and the user's record into the decisions of a check-out, mostly
 * from the arguments alone; repairedQuestionApplies is the one that also reads the local tables.
 * For the list, defaultVehicle picks an id, ownUnits narrows the units with it, a sort orders them
 * and historyFirst then lifts the recent ones, so it has to run after the sort. For a chosen unit,
 * firstStep picks the branch, and bookingQuestion and driverQuestion word what is asked. No call
 * leaves state behind for the next.
 */
#include "scenes/trip/CheckOutRules.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "data/Reverser.h"
#include "data/StringUtil.h"
#include "operations/QorSqliteTool+Queries.h"
#include "scenes/trip/TripTexts.h"

namespace CheckOutRules {

namespace {

void replaceAll(std::string& text, std::string_view key, const std::string& value) {
    // The search resumes behind the inserted value, so a value that itself contains the key is not
    // expanded again and the loop ends. The key must not be empty, since an empty key is found at
    // every position.
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
}

bool inHistory(const v_vehicleinfoEx& unit, const std::vector<v_vehicleinfoEx>& history) {
    return std::any_of(history.begin(), history.end(),
                       [&unit](const v_vehicleinfoEx& h) { return h.vehicleid == unit.vehicleid; });
}

}  // namespace

std::string format(std::string_view text, const std::string& a, const std::string& b) {
    std::string out(text);
    replaceAll(out, "{0}", a);
    replaceAll(out, "{1}", b);
    return out;
}

std::optional<int> defaultVehicle(const std::optional<t_user>& user, std::optional<int> unitInUse,
                                  const std::function<std::optional<booking>()>& bookingOfAccount,
                                  const std::function<std::optional<v_vehicleinfo>()>& sameCategoryUnit) {
    // Only -1 counts as no unit in use; a null id does not equal -1 and goes on to the lookups.
    // With -1 the assigned unit is returned even when it is null, and neither lookup runs.
    if (user && unitInUse == -1) return user->fvehicleid;
    if (bookingOfAccount)
        if (const auto booked = bookingOfAccount()) return booked->vehicleid;
    // Reached only when the account has no booking, so this second lookup is not made needlessly.
    // A row that is found ends the search even if its own id is null.
    if (sameCategoryUnit)
        if (const auto unit = sameCategoryUnit()) return unit->vehicleid;
    return -1;
}

std::optional<int> groupNumber(const std::optional<std::string>& fgroup) {
    const std::string stored = fgroup.value_or("");
    // The view points into stored, which therefore has to be a named local that lives until the
    // parse is done.
    const std::string_view text = StringUtil::Trimmed(stored);
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be used up: " 12 " gives 12, while "12a" stops at the "a" and gives
    // none. A number too large for int sets ec and gives none as well.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::vector<v_vehicleinfoEx> ownUnits(const std::vector<v_vehicleinfoEx>& units, const std::string& account,
                                      const t_user& user, std::optional<int> defaultVehicleid,
                                      const std::vector<v_vehicleinfoEx>& history, bool withHistory) {
    const std::optional<int> group = groupNumber(user.fgroup);
    std::vector<v_vehicleinfoEx> shown;
    for (const v_vehicleinfoEx& unit : units) {
        const bool mine = unit.status == 1 && unit.driver.value_or("") == account;
        // The group is tested first because two empty optionals compare equal: without that test a
        // user with no group would match every unit with a null group.
        const bool ofGroup = group && unit.groupid == group;
        const bool isDefault = unit.vehicleid == defaultVehicleid;
        const bool recent = withHistory && inHistory(unit, history);
        if (mine || ofGroup || isDefault || recent) shown.push_back(unit);
    }
    return shown;
}

void sortByName(std::vector<v_vehicleinfoEx>& units, bool descending) {
    std::stable_sort(units.begin(), units.end(), [descending](const v_vehicleinfoEx& a, const v_vehicleinfoEx& b) {
        // Equal units must compare false in both directions, hence the strict "< 0". Descending
        // has its own comparison because swapping the arguments would also move the empty names to
        // the front.
        return (descending ? a.CompareDesc(b) : a.CompareAsc(b)) < 0;
    });
}

void sortByCategory(std::vector<v_vehicleinfoEx>& units, bool descending) {
    static const Reverser<v_vehicleinfoEx> asc("category", ReverserInfo::Direction::ASC);
    static const Reverser<v_vehicleinfoEx> desc("category", ReverserInfo::Direction::DESC);
    std::stable_sort(units.begin(), units.end(), descending ? desc : asc);
}

void historyFirst(std::vector<v_vehicleinfoEx>& units, const std::vector<v_vehicleinfoEx>& history) {
    if (history.empty()) return;
    std::vector<v_vehicleinfoEx> recent, rest;
    // Both halves keep the incoming order, so the rest stays as the last sort left it. With units
    // A, B, C, D and a history of B (edited 10:00) and D (edited 11:00), the result is D, B, A, C.
    for (const v_vehicleinfoEx& unit : units) (inHistory(unit, history) ? recent : rest).push_back(unit);
    std::stable_sort(recent.begin(), recent.end(),
                     [](const v_vehicleinfoEx& a, const v_vehicleinfoEx& b) { return a.edit_dt > b.edit_dt; });
    recent.insert(recent.end(), rest.begin(), rest.end());
    units = std::move(recent);
}

std::vector<v_vehicleinfoEx> historyUnits(const std::vector<v_vehicleinfoEx>& all,
                                          const std::vector<std::optional<int>>& checkedOutIds) {
    std::vector<v_vehicleinfoEx> history;
    // Walking the units rather than the ids lists a unit once, however many times its id occurs
    // among the check-outs.
    for (const v_vehicleinfoEx& unit : all)
        if (std::find(checkedOutIds.begin(), checkedOutIds.end(), unit.vehicleid) != checkedOutIds.end())
            history.push_back(unit);
    std::stable_sort(history.begin(), history.end(),
                     [](const v_vehicleinfoEx& a, const v_vehicleinfoEx& b) { return a.edit_dt > b.edit_dt; });
    return history;
}

FirstStep firstStep(const v_vehicleinfoEx& unit) {
    if (unit.status == 0 || unit.status == 3) return FirstStep::Booking;
    if (unit.status == 1) return unit.driver.value_or("").empty() ? FirstStep::Booking : FirstStep::AskDriver;
    // A null status equals none of the numbers above and ends here too.
    return FirstStep::OutOfService;
}

std::string bookingQuestion(const v_vehicleinfoEx& unit, const std::string& account) {
    // The empty string is the signal to go on without asking; _checkout tests for it.
    if (!unit.booking_today || unit.booking_user.value_or("") == account) return "";
    return format(TripTexts::BookedBy, unit.booking_user.value_or(""));
}

std::string driverQuestion(const v_vehicleinfoEx& unit) {
    return format(TripTexts::CheckedOutBy, unit.name.value_or(""), unit.driver.value_or(""));
}

bool repairedQuestionApplies(std::optional<int> vehicleid, const std::string& account) {
    const std::string id = vehicleid ? std::to_string(*vehicleid) : std::string();
    // The requests are read only when a report was found. A null id reaches the report lookup as
    // an empty text, but the request lookup as null.
    return QorSqliteTool::getLastReportInfoByAccount(id, account) &&
           !QorSqliteTool::getOpenRequestByUser(vehicleid, account).empty();
}

std::string statusWord(std::optional<int> status) {
    if (status == 1) return std::string(TripTexts::StatusInService);
    if (status == 2) return std::string(TripTexts::StatusOutOfService);
    // Null and every status other than 1 and 2 get this word.
    return std::string(TripTexts::StatusAvailable);
}

}  // namespace CheckOutRules
