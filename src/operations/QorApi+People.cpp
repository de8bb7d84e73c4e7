// The server-API component's members for users, the inbox, accidents, locations, bookings, the
// check-out notice and the problem report: the scenes reach the operations through the host's
// QorApi, and these pass straight through. The offline sign-in alone adds a step of its own.
#include "data/CryptUtil.h"
#include "net/QorApi.h"
#include "operations/QorSqliteTool+People.h"

// Forwards each call to a QorSqliteTool function and keeps no state. Plain passwords go in here
// and are hashed with CryptUtil::createMD5 on the way, so the functions below receive the digest.
// The offline sign-in first counts the local users: with none it returns 3 without hashing or
// looking at the account, and otherwise the result of the check below comes back unchanged.
int QorApi::validateUser(const std::string& account, const std::string& password) const {
    if (QorSqliteTool::getLocalUserCount() <= 0) return 3;
    return QorSqliteTool::validateUser(account, CryptUtil::createMD5(password));
}

// Expects the plain password; a caller that passed a digest would have it hashed a second time.
// The local user count is not checked here, unlike in validateUser.
std::optional<t_user> QorApi::getUser(const std::string& account, const std::string& password) const {
    return QorSqliteTool::getUserAccount(account, CryptUtil::createMD5(password));
}

// Takes no password, so a value returned here does not show that anyone has signed in.
std::optional<t_user> QorApi::getUserByAccount(const std::string& account) const {
    return QorSqliteTool::getUserByAccount(account);
}

std::vector<t_user> QorApi::getUsersByAccount(const std::vector<std::string>& accounts) const {
    return QorSqliteTool::getUsersByAccount(accounts);
}

std::vector<t_user> QorApi::getAssignInspectors() const { return QorSqliteTool::getAssignInspectors(); }

std::vector<t_user> QorApi::initOper() const { return QorSqliteTool::getUsers(); }

std::vector<t_message> QorApi::initMyMessage(const std::string& account, const std::string& status) const {
    return QorSqliteTool::initMyMessage(account, status);
}

// The new status comes before the message's qorguid. Both are strings, so swapped arguments still
// compile.
bool QorApi::updateMessageStatus(const std::string& status, const std::string& qorguid) const {
    return QorSqliteTool::updateMessageStatus(status, qorguid);
}

std::vector<driver_accident> QorApi::initTripAccident(int vehicleid) const {
    return QorSqliteTool::getTripAccident(vehicleid);
}

bool QorApi::NewAccident(int type, const std::string& notes, double lat, double lng, const std::string& create_by,
                         const std::string& edit_by, int vehicleid) const {
    return QorSqliteTool::NewAccident(type, notes, lat, lng, create_by, edit_by, vehicleid);
}

bool QorApi::UpdateAccident(const std::string& id, int type, const std::string& notes, double lat, double lng,
                            const std::string& edit_by, int vehicleid) const {
    return QorSqliteTool::UpdateAccident(id, type, notes, lat, lng, edit_by, vehicleid);
}

std::vector<inspection_local> QorApi::initLocation(const std::string& account) const {
    return QorSqliteTool::initLocation(account);
}

// The callback gets a bool and, when that is true, a std::vector<bookingEx>. On false the second
// value may be empty, so check the bool before casting. An empty vehicleid is answered with false
// before this call returns.
void QorApi::GetBookingByVehicleId(std::optional<int> vehicleid, VeskCallBack::CallBackByTwoObj callBack) const {
    QorSqliteTool::GetBookingByVehicleId(vehicleid, std::move(callBack));
}

// The first callback value only tells whether the notice was sent; the CheckoutNoticeReply in the
// second tells whether the server confirmed it.
void QorApi::setcheckoutvehicles(const std::string& vehicleids, const std::string& driver,
                                 const std::string& oldstatus, const std::string& olddriver,
                                 const std::string& vehiclename, VeskCallBack::CallBackByTwoObj callBack) const {
    QorSqliteTool::setcheckoutvehicles(vehicleids, driver, oldstatus, olddriver, vehiclename, std::move(callBack));
}

void QorApi::addbooking(const bookingEx1& bookingex, VeskCallBack::CallBackByTwoObj callBack) const {
    QorSqliteTool::addbooking(bookingex, std::move(callBack));
}

// As for addbooking, the second callback value is a std::string: empty on success, a text to show
// on failure.
void QorApi::addProblemReport(const t_problemEx& problem, VeskCallBack::CallBackByTwoObj callBack) const {
    QorSqliteTool::addProblemReport(problem, std::move(callBack));
}
