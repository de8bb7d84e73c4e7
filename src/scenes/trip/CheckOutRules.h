#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/booking.h"
#include "data/t_user.h"
#include "data/v_vehicleinfo.h"
#include "data/v_vehicleinfoEx.h"

// The check-out screen's decisions, apart from the screen: which unit to preselect, which units
// the driver sees, their order, and which question a chosen unit asks. Vehicle ids use -1 for
// "none" and an empty optional for a null id, as the screen's fields do.
namespace CheckOutRules {

// Replaces {0} and {1} in a text (every occurrence).
std::string format(std::string_view text, const std::string& a, const std::string& b = "");

// The unit to preselect: the user's assigned unit while no unit in use was found (possibly
// null: nothing preselected, no further rule), else the account's booking, else a unit of
// the category the account used; -1 when none applies.
std::optional<int> defaultVehicle(const std::optional<t_user>& user, std::optional<int> unitInUse,
                                  const std::function<std::optional<booking>()>& bookingOfAccount,
                                  const std::function<std::optional<v_vehicleinfo>()>& sameCategoryUnit);

// The user's group as a whole number; none when fgroup is empty or not a number, so such a
// group matches no unit.
std::optional<int> groupNumber(const std::optional<std::string>& fgroup);

// The units the account may see while show-all is off: (a) in use by the account, (b) of the
// user's group, (c) the default unit, (d) with withHistory, checked out by the account lately.
std::vector<v_vehicleinfoEx> ownUnits(const std::vector<v_vehicleinfoEx>& units, const std::string& account,
                                      const t_user& user, std::optional<int> defaultVehicleid,
                                      const std::vector<v_vehicleinfoEx>& history, bool withHistory);

// Sorts in place, stably: by unit number (numbers by value, then other texts, empty last in
// both directions) or by category (case-insensitive, no category first ascending).
void sortByName(std::vector<v_vehicleinfoEx>& units, bool descending);
void sortByCategory(std::vector<v_vehicleinfoEx>& units, bool descending);

// The account's recent units first, newest check-out first, then the rest in their order.
void historyFirst(std::vector<v_vehicleinfoEx>& units, const std::vector<v_vehicleinfoEx>& history);

// The history: the units of all whose id is among the checked-out ids, newest edit first.
std::vector<v_vehicleinfoEx> historyUnits(const std::vector<v_vehicleinfoEx>& all,
                                          const std::vector<std::optional<int>>& checkedOutIds);

// What a chosen unit asks before its check-out.
enum class FirstStep {
    Booking,       // straight to the booking check
    AskDriver,     // checked out by someone (the account included): ask
    OutOfService,  // out of service, or no status
};
FirstStep firstStep(const v_vehicleinfoEx& unit);
// The question of a booking by another account, or "" when none is asked.
std::string bookingQuestion(const v_vehicleinfoEx& unit, const std::string& account);
std::string driverQuestion(const v_vehicleinfoEx& unit);

// An out-of-service unit asks whether it was repaired when the account completed a report on it
// today and has an open request on it from today.
bool repairedQuestionApplies(std::optional<int> vehicleid, const std::string& account);

// A row's status word.
std::string statusWord(std::optional<int> status);

}  // namespace CheckOutRules
