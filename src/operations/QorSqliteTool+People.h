#pragma once
#include <optional>
#include <string>
#include <vector>

#include "data/QorSqliteTool.h"
#include "data/VeskCallBack.h"
#include "data/bookingEx.h"
#include "data/bookingEx1.h"
#include "data/driver_accident.h"
#include "data/inspection_local.h"
#include "data/t_message.h"
#include "data/t_problemEx.h"
#include "data/t_user.h"
#include "operations/NotesPlaceholder.h"

// The operations around the people of the fleet: the offline sign-in check with its lock-out
// and the user lists (QorSqliteTool+Users.cpp); the trip screen's inbox, the accident reports
// and the report editor's location choices (+Messages.cpp); and the five requests that go to
// the server directly instead of through the synchronisation: bookings, the check-out notice
// and the problem report (+Bookings.cpp).
//
// Main thread only. Every value a caller, a stored preference or a stored row gives reaches
// SQLite as a bound parameter; "now" is the platform clock's local time to the second, never
// SQLite's own 'now'.
namespace QorSqliteTool {

// ---- Users and offline sign-in ----------------------------------------------------------

// Failed offline sign-ins in a row on one account lock it at this count.
inline constexpr int kFailedLoginsToLock = 10;

// Rows of t_user, deleted or not; 0 on an error (logged "qor05").
int getLocalUserCount();

// The offline check of an account as typed and the upper-case MD5 of its password: 0 accepted,
// 1 rejected, 2 locked. The account compares ignoring (ASCII) case, the hash exactly, so a hash
// stored in lower case never matches. A locked account answers 2 only to its right password.
//
// Failures are counted per account (lower-cased) in memory, never stored: a success or a lock
// of the account sets its count back to 0, and its tenth failure in a row locks it
// (goToLockUser) and answers 2, whether or not the account has a row. Failures on one account
// never count against another. An error in the check answers 1 (logged "qor06").
int validateUser(const std::string& account, const std::string& password);
// Marks every row of the account (ignoring case) locked: locked 1, fstate 1, local_status 2 so
// that the next synchronisation uploads the lock, edit_by the account as typed, edit_dt now.
// Ends the account's run of failures. A failed update is logged and otherwise ignored.
void goToLockUser(const std::string& account);
// The consecutive failures counted for the account (ignoring case); for the sign-in scene's
// messages and the tests.
int failedLoginCount(const std::string& account);
// Forgets every count, as a restart of the app does.
void resetFailedLogins();

// The first row of the account (ignoring case) with exactly this hash, deleted and locked rows
// included.
std::optional<t_user> getUserAccount(const std::string& account, const std::string& password);
// The rows of the listed accounts (ignoring case); none for an empty list.
std::vector<t_user> getUsersByAccount(const std::vector<std::string>& accounts);
// Live users carrying only fid and faccount.
std::vector<t_user> getAssignInspectors();
// Live users carrying only fid, faccount and femployee, by account in SQLite's text order.
std::vector<t_user> getUsers();

// ---- Inbox, accidents and locations -----------------------------------------------------

// Live messages of that fstate addressed to the account exactly (letter case counts) or to
// "public", stamped on today's local date, newest first.
std::vector<t_message> initMyMessage(const std::string& account, const std::string& status);
// Sets fstate and local_status 2 on the message with that qorguid; true when the statement
// ran, also when no row matched.
bool updateMessageStatus(const std::string& status, const std::string& qorguid);

// The vehicle's live accidents, newest first.
std::vector<driver_accident> getTripAccident(int vehicleid);
// Stores a new accident (local_status 1, so that it is uploaded) with a new row number of the
// signed-in user (the stored "UserId"; without a readable one the number has no user part)
// and a new qorguid, both stamps now. lat and lng 0 mean no position. False when nothing was
// stored.
bool NewAccident(int type, const std::string& notes, double lat, double lng, const std::string& create_by,
                 const std::string& edit_by, int vehicleid);
// Changes the accident with that id: type, notes, position, vehicle, edit_by and edit_dt now;
// create_by and create_dt stay. local_status becomes 2 unless the row is still waiting to go
// up as new (1). True when the statement ran, also when no row matched.
bool UpdateAccident(const std::string& id, int type, const std::string& notes, double lat, double lng,
                    const std::string& edit_by, int vehicleid);

// The report editor's location choices: first the locations the account typed into its own
// live reports of the last 30 days that are not in the catalogue (newest first, each once, id
// -9999 and nothing but the address), then the catalogue rows it used, then the rest of the
// catalogue, both in address order. Texts compare exactly.
inline constexpr int kOwnLocationId = -9999;
inline constexpr int kOwnLocationDays = 30;
std::vector<inspection_local> initLocation(const std::string& account);

// ---- Requests to the server: bookings, check-out notice, problem report -----------------
// Each sends one JSON request from the persistent host and returns at once; the callback runs
// later on the main thread, exactly once (none when it is null, and none when a cancel stops
// the host's routines). When the request cannot be built or started (no host, say) the
// failure is logged under the operation's name and called back at once. Nothing is stored
// locally. Boxed values: bool as bool, texts as std::string, lists as std::vector.

// The unit's bookings (getlistbooking, 15 s): (true, std::vector<bookingEx>) from a reply
// {"ret": true, "result": array or the text of one}; (false, empty std::any) for no reply,
// "2", "3", "[]", a reply that is no object with a boolean ret, or ret false; (false, an empty
// std::vector<bookingEx>) when result is missing or does not read as bookings.
void GetBookingByVehicleId(std::optional<int> vehicleid, VeskCallBack::CallBackByTwoObj callBack);
// Adds a booking (addbooking, 60 s): (true, "") when the server took it, (false, its msg) when
// it refused (an overlap, a start in the past ...), (false, "Operation failed!") without a
// usable reply.
void addbooking(const bookingEx1& bookingex, VeskCallBack::CallBackByTwoObj callBack);
// Deletes a booking (delbooking, 15 s): (ret, msg) of the reply, (false, "Operation failed!")
// without a usable reply.
void delBooking(std::optional<int> bookid, VeskCallBack::CallBackByTwoObj callBack);

// What came of a check-out notice.
enum class CheckoutNoticeReply {
    Confirmed,     // the server answered "true"
    Unconfirmed,   // it answered something else
    HttpError,     // "2": an HTTP error status
    NetworkError,  // "3": no usable answer (no connection, time-out ...)
    NoReply,       // an empty answer
    NotSent,       // the request could not be built or started
};
// Tells the server about a check-out stored locally (postcheckoutvehicles, 60 s), edit_dt now
// and oldstatus "3" when it is empty. The local check-out stands whatever the server says (the
// synchronisation uploads it), so the callback gets (true, CheckoutNoticeReply) for every reply
// and (false, NotSent) only when nothing was sent.
void setcheckoutvehicles(const std::string& vehicleids, const std::string& driver, const std::string& oldstatus,
                         const std::string& olddriver, const std::string& vehiclename,
                         VeskCallBack::CallBackByTwoObj callBack);
// Files a problem report (addproblem, 60 s); answered as addbooking.
void addProblemReport(const t_problemEx& problem, VeskCallBack::CallBackByTwoObj callBack);

}  // namespace QorSqliteTool
