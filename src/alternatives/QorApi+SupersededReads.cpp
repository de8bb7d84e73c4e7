// The server-API component's earlier forwarders to local reads, safety incidents and accidents.
#include "alternatives/QorSqliteTool+SupersededReads.h"
#include "net/QorApi.h"
#include "operations/QorSqliteTool+Queries.h"

// Forwards each call in one step to a QorSqliteTool function and returns its result unchanged.
// Nothing is parsed, cached or caught here, so empty lists, empty optionals, false results and
// exceptions reach the caller just as the data layer gives them. The members share no state and
// can be called in any order. Names often differ between the two sides, for example
// initTripDepartment and getDepartment, so a search for the data-layer name is the surer way to
// find a caller.
std::vector<category> QorApi::initTripDepartment(const std::string& vehicleid) const {
    return QorSqliteTool::getDepartment(vehicleid);
}
std::vector<checklist_item_category> QorApi::initTripItemCategory() const { return QorSqliteTool::getItemCategory(); }
std::vector<trailer> QorApi::initLic() const { return QorSqliteTool::initLic(); }
std::vector<config> QorApi::getConfigs() const { return QorSqliteTool::getConfigs(); }
// Pairs with getUsers1 in the data layer, not with a function of its own name.
std::vector<t_user> QorApi::initOper1() const { return QorSqliteTool::getUsers1(); }
bool QorApi::hasOtherNotes(const std::string& inspobjectid, const std::string& vehicleid,
                           const std::string& itemid) const {
    return QorSqliteTool::hasOtherNotes(inspobjectid, vehicleid, itemid);
}
bool QorApi::hasNewNotes(const std::string& inspobjectid, const std::string& itemid) const {
    return QorSqliteTool::hasNewNotes(inspobjectid, itemid);
}
// The result is optional, so a caller has to test it before reading the subcode's fields.
std::optional<checklist_item_subcodes> QorApi::getItemSubcodeInfo(const std::string& subcodeid) const {
    return QorSqliteTool::getItemSubcodeInfo(subcodeid);
}
std::optional<std::string> QorApi::getSubcode(const std::string& subcodeid) const {
    return QorSqliteTool::getSubcode(subcodeid);
}
std::string QorApi::getLastSynTime() const { return QorSqliteTool::getLastSynTime(); }
std::vector<inspectionobjectEx2> QorApi::getTractorTruckByReportEx(const std::string& inspectionid) const {
    return QorSqliteTool::getTractorTruckByReportEx(inspectionid);
}
// Both filters are passed on as text; what timetype selects is decided entirely in
// getInspectionReport.
std::vector<inspectionreportEx> QorApi::initInspectionReport(const std::string& vehicleid,
                                                             const std::string& timetype) const {
    return QorSqliteTool::getInspectionReport(vehicleid, timetype);
}

std::vector<driver_saftyincident> QorApi::initTripSafetyIncident(const std::string& vehicleid) const {
    return QorSqliteTool::getTripSafetyIncident(vehicleid);
}
std::optional<driver_saftyincident> QorApi::initTripSafetyIncidentById(const std::string& id) const {
    return QorSqliteTool::getTripSafetyIncidentById(id);
}
std::optional<driver_accident> QorApi::initTripAccidentById(const std::string& id) const {
    return QorSqliteTool::getTripAccidentById(id);
}
// The latitude comes before the longitude and both are doubles, so swapping them would compile
// without a warning. The same holds for the three texts at the end.
bool QorApi::NewSafetyIncident(int type, const std::string& notes, double lat, double lng,
                               const std::string& create_by, const std::string& edit_by,
                               const std::string& vehicleid) const {
    return QorSqliteTool::NewSafetyIncident(type, notes, lat, lng, create_by, edit_by, vehicleid);
}
// Takes the arguments of NewSafetyIncident with the row id in front; here type is the second int,
// after id.
bool QorApi::UpdateSafetyIncident(int id, int type, const std::string& notes, double lat, double lng,
                                  const std::string& create_by, const std::string& edit_by,
                                  const std::string& vehicleid) const {
    return QorSqliteTool::UpdateSafetyIncident(id, type, notes, lat, lng, create_by, edit_by, vehicleid);
}
// Ends in the same data-layer call as UpdateSafetyIncident, so it writes a safety incident. The
// two date texts are accepted to fit the signature but are not passed on.
bool QorApi::UpdateInspectionReport(int id, int type, const std::string& notes, double lat, double lng,
                                    const std::string& create_by, const std::string& /*create_dt*/,
                                    const std::string& edit_by, const std::string& /*edit_dt*/,
                                    const std::string& vehicleid) const {
    return QorSqliteTool::UpdateSafetyIncident(id, type, notes, lat, lng, create_by, edit_by, vehicleid);
}
// Takes the editing user along with the id, as DelAccident does.
bool QorApi::DelSafetyIncident(int id, const std::string& edit_by) const {
    return QorSqliteTool::DelSafetyIncident(id, edit_by);
}
bool QorApi::DelAccident(int id, const std::string& edit_by) const { return QorSqliteTool::DelAccident(id, edit_by); }
