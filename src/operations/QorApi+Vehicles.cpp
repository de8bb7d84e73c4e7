// The server-API component's vehicle members: the screens reach the vehicle operations through
// the host's QorApi, and these pass straight through.
#include "net/QorApi.h"
#include "operations/QorSqliteTool+Vehicles.h"

// Passes vehicle lookups and status changes to QorSqliteTool and returns the results as they come,
// holding no state. The unit id is a string in some members and an optional int in others; no
// conversion takes place here, so a caller has to supply the form each member declares.
bool QorApi::updateVehicleStatus(int status, const std::string& driver, const std::string& vehicleid,
                                 const std::string& edit_by, const std::vector<tmpvehiclesum>& tmpvehiclesums) const {
    return QorSqliteTool::updateVehicleStatus(status, driver, vehicleid, edit_by, tmpvehiclesums);
}

// The unit id is an optional int here but a string in updateVehicleStatus. The notice to the
// server is a separate call, setcheckoutvehicles.
bool QorApi::CheckoutVehicle(std::optional<int> vehicleid, const std::string& vehiclename, const std::string& account,
                             std::optional<int> oldStatus, const std::string& olddriver) const {
    return QorSqliteTool::CheckoutVehicle(vehicleid, vehiclename, account, oldStatus, olddriver);
}

std::vector<v_vehicleinfoEx> QorApi::initAvailableVehiches(const std::string& myvehicle) const {
    return QorSqliteTool::getAvailableVehiches(myvehicle);
}

std::vector<v_vehicleinfoEx> QorApi::initAvailableVehichesByName(const std::string& myvehiclename,
                                                                 bool containsTrailer) const {
    return QorSqliteTool::getAvailableVehichesByName(myvehiclename, containsTrailer);
}

std::optional<booking> QorApi::getBookingVehicle(const std::string& account) const {
    return QorSqliteTool::getBookingVehicle(account);
}

std::optional<v_vehicleinfo> QorApi::getCategorySameVehicle(const std::string& account) const {
    return QorSqliteTool::getCategorySameVehicle(account);
}

// Category first, then unit id; both are strings and can be swapped unnoticed.
std::optional<v_vehicleinfo> QorApi::GetRecommendVehicle(const std::string& category,
                                                         const std::string& vehicleid) const {
    return QorSqliteTool::GetRecommendVehicle(category, vehicleid);
}

// A bool cannot say "unknown", so a caller that must tell an empty id apart has to test it before
// calling.
bool QorApi::isOutofServiceVehicle(std::optional<int> vehicleid) const {
    return QorSqliteTool::isOutofServiceVehicle(vehicleid);
}

// Yields at most one unit; initAllVehicheTrip takes the same account and status and returns a
// list.
std::optional<v_vehicleinfo> QorApi::initVehicheTrip(const std::string& account, const std::string& status) const {
    return QorSqliteTool::getTripVehicleInfo(account, status);
}

std::vector<v_vehicleinfo> QorApi::initAllVehicheTrip(const std::string& account, const std::string& status) const {
    return QorSqliteTool::getAllTripVehicleInfo(account, status);
}

std::vector<devices> QorApi::initDevices() const { return QorSqliteTool::initDevices(); }

std::vector<trailerEx> QorApi::initLicEx(bool isall) const { return QorSqliteTool::initLicEx(isall); }

// Returns a list even though one id is given, so check that it is not empty before taking the
// first element.
std::vector<vehicle> QorApi::getOdomandHour(const std::string& vehicleid) const {
    return QorSqliteTool::getOdomandHour(vehicleid);
}

// The last three arguments are all optional ints, in the order unit, item, item type.
int QorApi::getColor(const std::string& inspobjectid, std::optional<int> vehicleid, std::optional<int> itemid,
                     std::optional<int> itemtype) const {
    return QorSqliteTool::getColor(inspobjectid, vehicleid, itemid, itemtype);
}
