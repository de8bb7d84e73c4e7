// The server-API component's query members: the screens reach the report, request, catalogue
// and notes queries through the host's QorApi, and these pass straight through.
#include "net/QorApi.h"
#include "operations/QorSqliteTool+Queries.h"

// Forwards the read queries to QorSqliteTool and returns the results unchanged, with no caching
// and no checks of its own. Empty optional ids go down as they are, so what a missing unit,
// template or item means is decided by the query below. The return type tells a caller what to
// test for: an optional can be without a value, a vector can be empty, and a plain record has no
// way to say that nothing was found.
std::optional<inspection_report> QorApi::getLastReportInfo(const std::string& vehicleid,
                                                           const std::string& account) const {
    return QorSqliteTool::getLastReportInfo(vehicleid, account);
}

// Returns a plain record, so the type cannot report a missing report; initInspectionById returns
// an optional for the same kind of id.
inspection_report QorApi::getReportInfo(const std::string& inspectionid) const {
    return QorSqliteTool::getReportInfo(inspectionid);
}

std::optional<inspection_report2> QorApi::initInspectionById(const std::string& inspectionid) const {
    return QorSqliteTool::initInspectionById(inspectionid);
}

// Runs getInspectionReport2 although the member's own name ends in 1; follow the call, not the
// number, when changing the query.
std::vector<inspectionreportEx2> QorApi::initInspectionReport1(const std::string& vehicleid,
                                                               const std::string& timeFilter) const {
    return QorSqliteTool::getInspectionReport2(vehicleid, timeFilter);
}

std::optional<inspection_object> QorApi::getReportObjectInfoByInspectionid(const std::string& inspectionid) const {
    return QorSqliteTool::getReportObjectInfoByInspectionid(inspectionid);
}

std::vector<inspectionobjectEx2> QorApi::getTractorTruckByReportExForTrip(const std::string& inspectionid) const {
    return QorSqliteTool::getTractorTruckByReportExForTrip(inspectionid);
}

// Unit first, then template. Both are optional ints, so swapped arguments compile without a
// warning.
std::vector<inspectionobjectEx2> QorApi::getTractorTruck(std::optional<int> vehicleid, std::optional<int> templateid,
                                                         const std::string& inspectionid) const {
    return QorSqliteTool::getTractorTruck(vehicleid, templateid, inspectionid);
}

std::optional<vehicle> QorApi::initVehicleById(const std::string& vehicleid) const {
    return QorSqliteTool::initVehicleById(vehicleid);
}

// The optional around the vector allows three outcomes: no value, an empty list and a filled list.
// Test for a value before looping over it.
std::optional<std::vector<inspection_template>> QorApi::initTemplate(const std::string& vehicleid) const {
    return QorSqliteTool::initTemplate(vehicleid);
}

std::vector<request_objectEx> QorApi::getOpenRequestItems(std::optional<int> vehicleid,
                                                          std::optional<int> templateid) const {
    return QorSqliteTool::getOpenRequestItems(vehicleid, templateid);
}

// Gives the ids as ints, while getRequestNotedItemIds gives strings: item 7 is 7 here and "7"
// there, so convert before comparing the two lists.
std::vector<int> QorApi::getRequestOpenItemIds(std::optional<int> vehicleid) const {
    return QorSqliteTool::getRequestOpenItemIds(vehicleid);
}

std::vector<std::string> QorApi::getRequestNotedItemIds(std::optional<int> vehicleid,
                                                        std::optional<int> templateid) const {
    return QorSqliteTool::getRequestNotedItemIds(vehicleid, templateid);
}

// Like getReportInfo, this returns a record by value, with no separate sign for "not found".
maintenance_request QorApi::getRequestInfo(const std::string& inspectionid) const {
    return QorSqliteTool::getRequestInfo(inspectionid);
}

std::vector<department> QorApi::initItemsGroup() const { return QorSqliteTool::getItemsGroup(); }

std::vector<checklist_item_category> QorApi::initItemCategory() const { return QorSqliteTool::initItemCategory(); }

std::vector<checklist_item> QorApi::initMaintenanceItems(std::optional<int> categoryid,
                                                         const std::string& itemids) const {
    return QorSqliteTool::initMaintenanceItems(categoryid, itemids);
}

// The item comes before the unit here and in getItemSubcodesList, but after it in the notes
// history queries. For item 5 on unit 12 the call is getItemHelpList(5, 12), against
// initInspectionNotesHistory(12, 5).
std::vector<triphelp> QorApi::getItemHelpList(std::optional<int> itemid, std::optional<int> vehicleid) const {
    return QorSqliteTool::getItemHelpList(itemid, vehicleid);
}

// Calls getItemHelpListAll, which takes no item id, where getItemHelpList asks about one item.
std::vector<triphelp> QorApi::initTripHelp(std::optional<int> vehicleid, const std::string& inspectionid) const {
    return QorSqliteTool::getItemHelpListAll(vehicleid, inspectionid);
}

std::vector<checklist_item_subcodesEx> QorApi::getItemSubcodesList(std::optional<int> itemid,
                                                                   std::optional<int> vehicleid) const {
    return QorSqliteTool::getItemSubcodesList(itemid, vehicleid);
}

// The two subcode texts are optional strings, so "not given" and "given but empty" reach the query
// as different values. The item comes before the template in the last two arguments.
std::vector<SubcodeMM> QorApi::getItemSelSubcodes(const std::string& inspectionid,
                                                  const std::optional<std::string>& dsubcodemm,
                                                  const std::optional<std::string>& rsubcodemm, int useType,
                                                  std::optional<int> itemid, std::optional<int> templateid) const {
    return QorSqliteTool::getItemSelSubcodes(inspectionid, dsubcodemm, rsubcodemm, useType, itemid, templateid);
}

// The three optional ids run template, unit, item, an order that differs from getItemSelSubcodes;
// the compiler cannot catch a mix-up.
std::vector<inspection_notesEx> QorApi::initInspectionNotes(const std::string& inspobjectid,
                                                            std::optional<int> templateid,
                                                            std::optional<int> vehicleid,
                                                            std::optional<int> itemid) const {
    return QorSqliteTool::initInspectionNotes(inspobjectid, templateid, vehicleid, itemid);
}

std::vector<inspection_notesEx> QorApi::initInspectionNotesHistory(std::optional<int> vehicleid,
                                                                   std::optional<int> itemid) const {
    return QorSqliteTool::initInspectionNotesHistory(vehicleid, itemid);
}

// Takes the unit before the item, as initInspectionNotesHistory does, but is also given the
// inspection id.
bool QorApi::hasInspectionNotes(const std::string& inspectionid, std::optional<int> vehicleid,
                                std::optional<int> itemid) const {
    return QorSqliteTool::hasInspectionNotes(inspectionid, vehicleid, itemid);
}
