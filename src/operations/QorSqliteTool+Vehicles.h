#pragma once
#include <optional>
#include <string>
#include <vector>

#include "data/DateTime.h"
#include "data/QorSqliteTool.h"
#include "data/SqliteParameter.h"
#include "data/booking.h"
#include "data/checkout.h"
#include "data/devices.h"
#include "data/tmpvehiclesum.h"
#include "data/trigger_message.h"
#include "data/trailerEx.h"
#include "data/v_vehicleinfo.h"
#include "data/v_vehicleinfoEx.h"
#include "data/vehicle.h"

// The vehicle operations of the data layer: the unit status rules, check-in and check-out,
// the notices they leave for the server, and the read-only unit lists of the check-out scene,
// the trip screens and the report editor. Main thread only.
//
// Unit status (vehicle.status): 1 in service (checked out; driver names the account), 2 out of
// service, 3 available; any other value or none counts as available. prev_status keeps the
// status before the last check-out or the last change to out of service.
//
// "Now" in every statement is the platform clock's local time to the whole second, bound as
// "yyyy-MM-dd HH:mm:ss", never SQLite's own 'now' (UTC, and outside the test clock). Every
// value a caller passes is a bound parameter.
namespace QorSqliteTool {

// ---- Rules ------------------------------------------------------------------------------

// The odometer and hour limits the server configured (the stored preferences behind the scene
// base's OdometerHugeHeight and HourHugeHeight).
std::optional<double> storedOdometerLimit();
std::optional<double> storedHourLimit();

// A reading is abnormal when both limits are set and above 0 and the odometer change or the
// hour change is strictly greater than its limit.
bool isAbnormalReading(std::optional<double> odometerLimit, std::optional<double> hourLimit, double odometer,
                       double hour, double previousOdometer, double previousHour);

// The word of the unit status message for a (status, prev_status) pair: "Out of service" for
// 2 after 3 or 1, "Available" for 3 after 2, "In Service" for 1 after 2; none otherwise.
std::optional<std::string> vehicleStatusWord(std::optional<int> status, std::optional<int> prevStatus);

// ---- Status messages (trigger_message rows) ---------------------------------------------

// The unit status message row ("Unit {0} status changed to {1} ", type 3, local_status 1) for a
// change from prevStatus to status, sent by sender at at; none when the change has no word.
std::optional<trigger_message> statusMessageRow(std::optional<int> vehicleid, const std::string& vehiclename,
                                                std::optional<int> status, std::optional<int> prevStatus,
                                                const std::optional<std::string>& sender,
                                                const std::optional<DateTime>& at, const std::string& forwardto);

// Both builders have two forms. With a parameter list they append their parameters to it and
// return the insert for the caller to run inside its own transaction; with nullptr they run
// the insert at once as a transaction of its own and still return it. "" means nothing was due.

// The unit status message of the unit's stored row ("Unit {0} status changed to {1} ", type 3,
// sender and time the row's edit_by and edit_dt).
std::string addtriggermessageforvehicle(SqliteParameters* sqliteParameters, std::optional<int> cur_vehicleid,
                                        const std::string& cur_vehiclename, const std::string& forwardto);
// The abnormal-reading message (type 4, sender the account, time now) when the readings break
// the stored limits. A missing reading while the limits apply builds nothing and is logged.
std::string addtriggermessageforOdometer2(SqliteParameters* sqliteParameters, std::optional<int> cur_vehicleid,
                                          const std::string& vehiclename, const std::string& account,
                                          std::optional<double> myodometer, std::optional<double> myhour,
                                          std::optional<double> previous_odometer,
                                          std::optional<double> previous_hour);
// The abnormal-reading message of the unit's stored readings (odometer and hour against
// previous_odometer and previous_hour), inserted at once when due.
void addtriggermessageforOdometer(std::optional<int> cur_vehicleid, const std::string& account);

// ---- Check-in and check-out -------------------------------------------------------------

// Hands back every listed unit: per unit the vehicle update (status, the driver, the new
// readings), the abnormal-reading message when due, the check-in row of checkout_history and
// the status message of the state written, all in one transaction. After the commit, while
// online, one readings report per unit is posted from the host. False, with nothing written
// or sent, when a unit has no vehicle row, the account has no user row or a statement fails.
// vehicleid is not used: the units are those of the list.
bool updateVehicleStatus(int status, const std::string& driver, const std::string& vehicleid,
                         const std::string& edit_by, const std::vector<tmpvehiclesum>& tmpvehiclesums);

// Takes a power unit: the checkout row, the unit in service with the account as driver and
// m_oldstatus as prev_status, a check-in row closing the use of olddriver when there is one,
// the check-out row with the stored readings and, when due, the status message, in one
// transaction. False, with nothing written, for a unit without a vehicle row, an account
// without a user row or a failed statement.
bool CheckoutVehicle(std::optional<int> vehicleid, const std::string& vehiclename, const std::string& account,
                     std::optional<int> m_oldstatus, const std::string& olddriver);
// Takes a trailer or attachment (GetTrailer) the same way, its stored status becoming
// prev_status; no check-in row for a previous driver. False for an id GetTrailer does not
// find or an account without a user row.
bool CheckoutTrailer(std::optional<int> vehicleid, const std::string& account);
// The same statements and message appended to a caller's batch (the report saves), run by the
// caller. False, with nothing appended, where the form above answers false before writing.
bool CheckoutTrailer(std::optional<int> vehicleid, const std::string& account, std::vector<std::string>& sqlList,
                     std::vector<SqliteParameters>& sqlParamsList);
// A live trailer or attachment (category <= 0) with its devices row; none for a power unit, a
// deleted unit or a unit without a devices row.
std::optional<trailerEx> GetTrailer(std::optional<int> vehicleid);

// ---- Readings report --------------------------------------------------------------------

// Posts a unit's readings ({id, odometer, hours}) to setOdometerAndHour from the host after the
// current frame; nothing waits for the answer, which is only echoed. caller names the operation
// in the log when there is no host.
void ReportUnitReadings(std::optional<int32_t> vehicleid, std::optional<double> odometer, std::optional<double> hours,
                        const std::string& caller);

// ---- Unit lists, trips and availability -------------------------------------------------

// Live units of category >= -1 with a devices, category and department row, each marked with
// the current booking of the unit (the newest by booking id). myvehicle is not used.
std::vector<v_vehicleinfoEx> getAvailableVehiches(const std::string& myvehicle);
// The same, only units whose display name contains myvehiclename when it is not blank.
std::vector<v_vehicleinfoEx> getAvailableVehichesByName(const std::string& myvehiclename, bool containsTrailer);
// vehicleid and create_by of the live bookings running now, newest booking id first.
std::vector<booking> getBookingVehicles();
// The account's newest live booking that starts today within half an hour of now.
std::optional<booking> getBookingVehicle(const std::string& account);
// A unit of the category of the account's reference unit (its newest booking's unit or its
// default unit, the higher id of the two).
std::optional<v_vehicleinfo> getCategorySameVehicle(const std::string& account);
// The unit of the category with the highest id that is not among the comma-separated ids.
std::optional<v_vehicleinfo> GetRecommendVehicle(const std::string& category, const std::string& vehicleid);
bool isOutofServiceVehicle(std::optional<int> vehicleid);
// Units with that status driven by the account, newest edit first: the first, or all.
std::optional<v_vehicleinfo> getTripVehicleInfo(const std::string& account, const std::string& status);
std::vector<v_vehicleinfo> getAllTripVehicleInfo(const std::string& account, const std::string& status);
// Distinct live units of category >= -1, by name.
std::vector<devices> initDevices();
// Live trailers and attachments (without isall: not out of service) by licence, each with its
// default template and the template's options.
std::vector<trailerEx> initLicEx(bool isall);
// The vehicle rows of the comma-separated ids, a missing odometer or hour given as 0.
std::vector<vehicle> getOdomandHour(const std::string& vehicleid);
// The account's check-outs of the last 60 days, the newest per unit, newest first.
std::vector<checkout> getCheckoutHistorys(const std::string& account);
// Whether the item was checked or marked on the unit within the last days days: as the power
// unit (index 0 or 3) or as a trailer in either position (1 or 2). False for days 0.
bool hasCheckedInLastDays(std::optional<int> vehicleid, std::optional<int> itemid,
                          std::optional<int> truckTrailerInd, int days);
// The notes colour of an item row: 0 without notes, else 1 for a minor or maintenance item
// and 2 for a major one (0 for another type or none).
int getColor(const std::string& inspobjectid, std::optional<int> vehicleid, std::optional<int> itemid,
             std::optional<int> itemtype);

}  // namespace QorSqliteTool
