#pragma once
#include <optional>
#include <string>
#include <vector>

#include "data/QorSqliteTool.h"
#include "data/inspection_notes.h"
#include "data/inspection_object.h"
#include "data/inspection_objectEx.h"
#include "data/inspection_report.h"
#include "data/request_object.h"
#include "data/request_objectEx.h"
#include "data/template_object.h"

// The earlier generation of data writers and request queries kept beside the live ones: the
// one-call report save and the item-and-notes save, the phone-side maintenance-request chain,
// the custom checklist item, template objects, the date-based report name and the request
// reads. Nothing in the app calls them. Main thread only.
//
// Every value is a bound parameter. A text without a value is written as the empty text, a
// number or time without one as NULL. Rows made here get a new qorguid and local_status 1, and
// each child row a writer creates or touches gets its parent link in guid_rel in the same
// transaction. Ids are made on the phone (QorVar::getRuleNumStrByAccount) before the rows are
// written, so nothing is ever found again by a name, a number or its values.
namespace QorSqliteTool {

// ---- Requests and small writers (QorSqliteTool+SupersededRequests.cpp) ------------------

// A custom checklist item (the largest itemid + 1) with its "Default" help note and the link
// between them, in one transaction. The database's local time stamps both. True when written.
bool NewMaintenanceItem(const std::string& name, const std::string& nsc, const std::string& desc,
                        const std::string& notes, int type, int categoryid, int trailer, int custom,
                        const std::string& create_by);
// One template_object row per object, in one transaction; false for an empty list.
bool NewTemplateObjects(const std::vector<template_object>& objects);
// Today's next report name, "yyyyMMdd" + "A" + a four-digit number: 1 + the highest of today's
// numbers, "A0001" when there is none.
std::string createInspectionName();
// Whether the report's item rows (deleted ones included) hold an unrepaired major defect.
bool confirmMajor(const std::string& inspectionid);
// The same as "true" or "false".
std::string confirmMajorStr(const std::string& inspectionid);
// A maintenance request for a report with one request object per item id of the comma list,
// each linked to the request, in one transaction. The numeric columns take the texts given.
bool createMaintenaceRequest(const std::string& inspname, const std::string& inspid, const std::string& vehicleid,
                             const std::string& vehiclename, const std::string& templateid,
                             const std::string& itemtype, const std::string& ids, const std::string& create_by);
// The open request objects of the unit's open requests that point at an item row of the
// template: the item row with the object's reqobjectid and requestid. Empty without a unit.
std::vector<inspection_objectEx> getRequestOpenItemInspobjs(const std::string& vehicleid,
                                                            const std::string& templateid);
// The distinct request numbers of the requests holding an object of one of the item rows
// (comma list) and one of the items (comma list), joined by ","; "" when none.
std::string GetRequestNumByInspObjIds(const std::string& inspobjectidstr, const std::string& itemidstr);
// The unit's live request objects of the item that are open or closed as noted, each with the
// item's whole sub-code list as a defect text where the object's repair entries are checked,
// and the item's NSC text. Empty without a unit. Throws std::invalid_argument without a
// template, or for an object without create_dt.
std::vector<request_objectEx> getOpenAndCloseNotedRequestItems(std::optional<int> vehicleid,
                                                               std::optional<int> mitemid,
                                                               std::optional<int> templateid);
// The reqobjectid of the first open request object of the item row whose request exists; "".
std::string getRequestObjectID(const std::string& inspobjectid);
// The first live request object of the request and item; an empty one (nothing set) when none.
request_object getrequestobject(const std::string& requestid, const std::string& itemid);
// The vehicleid of the first live unit with that licence plate; -1 for an empty licence or none.
std::optional<int> getTrailerIDFromLicense(const std::string& license);

// ---- Report saves (QorSqliteTool+SupersededReportSave.cpp) ------------------------------

// The one-call report save: the report row with its history line, the item rows (all of the
// report's soft-deleted first, the given ones revived by qorguid or inserted), the template
// objects, the vehicle_summary corrections of a changed reading, the notes of items with a
// live row and, for a completed report with defects, a maintenance request with one object
// per defective item not in openditems (soft-deleted when there is none; on a major defect
// the unit goes out of service). All of it in one transaction. "major" (saved, ismajor),
// "true" (saved) or "false" (nothing written).
std::string NewInspectionReport(inspection_report& insreport, const std::vector<inspection_object>& inspection_objects,
                                const std::vector<template_object>& lsttmpobj, bool changeodometer, bool changehours,
                                const std::string& username, const std::vector<inspection_notes>& notes,
                                std::optional<int> status, bool ismajor, bool isnodefects,
                                const std::vector<std::optional<int>>& openditems, std::optional<double> old_odometer,
                                std::optional<double> old_hour);
// The item rows and new notes of a stored report: rows matched by item id updated in place
// (a soft-deleted one stays deleted), others inserted, the report's rows of other items
// soft-deleted, then the notes of items with a live row. One transaction; false when nothing
// was written.
bool SaveInspectionObjectandNotes(const std::string& inspectionid,
                                  const std::vector<inspection_object>& inspection_objects,
                                  const std::vector<inspection_notes>& notes);

// ---- Phone-side maintenance-request chain (QorSqliteTool+RequestChain.cpp) ---------------

// Requests for the defects of the user's newest report per unit combination of the last 14
// days; always true.
bool generateMaintenanceObjects(const std::string& username);
// Requests for one unit of one report (0 power unit, 1 trailer 1, 2 trailer 2): one request per
// forward-to group, one request object per defective item, open objects brought up to date.
// True when it created a request.
bool generateMaintenanceObjects(const std::string& username, const std::string& inspectionid,
                                std::optional<int> vehicleid, int truckTrailerInd);
// The new request's requestid, or "-1" when it was not written.
std::string createMaintenanceRequest(std::optional<int> vehicleId, const std::string& inspectionid,
                                     std::optional<int> templateid, const std::string& username,
                                     const std::string& forwardto);
// The notification of a new request listing its objects; nothing for a request without any.
void addtriggermessageforrequest(const std::string& requestguid, const std::string& forwardto);
// The new reqobjectid, or "-1" when it was not written.
std::string createRequestObject(const std::string& requestid, std::optional<int> itemid,
                                const std::string& rsubcodemm0, const std::string& rsubcodemm1,
                                const std::string& rsubcodemm2, const std::string& inspobjectid,
                                const std::string& username);
// Reopens the object with new repair texts (with skipEmpty only the texts given).
bool updateRequestObject(const std::string& reqObjId, const std::string& rsubcodemm0, const std::string& rsubcodemm1,
                         const std::string& rsubcodemm2, bool skipEmpty, const std::string& username);
// The request's description, item type and priority from its objects, with a history line
// when addChangeHistory.
void updateRequestBasedonObjects(const std::string& requestid, const std::string& username, bool addChangeHistory);
// The name of the devices row of the unit, or "".
std::string getVehicleNameFromID(std::optional<int> vehicleId);
// "Major" when an entry of the repair text has the type 1, else "Minor". Throws
// std::runtime_error for an entry without a numeric third field.
std::string getTypeforItem(const std::string& rsbm0);

}  // namespace QorSqliteTool
