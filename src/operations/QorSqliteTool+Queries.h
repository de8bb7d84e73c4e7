#pragma once
#include <optional>
#include <string>
#include <vector>

#include "data/QorSqliteTool.h"
#include "data/SubcodeMM.h"
#include "data/checklist_item.h"
#include "data/checklist_item_category.h"
#include "data/checklist_item_subcodesEx.h"
#include "data/department.h"
#include "data/inspection_notesEx.h"
#include "data/inspection_object.h"
#include "data/inspection_report.h"
#include "data/inspection_report2.h"
#include "data/inspection_template.h"
#include "data/inspectionobjectEx2.h"
#include "data/inspectionreportEx.h"
#include "data/inspectionreportEx2.h"
#include "data/maintenance_request.h"
#include "data/request_objectEx.h"
#include "data/t_report_additional_info.h"
#include "data/t_user.h"
#include "data/triphelp.h"
#include "data/vehicle.h"
#include "operations/NotesPlaceholder.h"

// The read-only domain queries: reports with their repair state, the item rows and the new
// checklist of the report editor, item notes and their history, maintenance requests, and the
// checklist catalogue with its help texts and sub-codes. None of them writes. Main thread only.
//
// Every value a caller passes is a bound parameter, an id list one parameter per element. "Now"
// is the platform clock's local time to the whole second, bound as "yyyy-MM-dd HH:mm:ss"; day
// filters take SQLite's date() of it with fixed modifiers. Failures are logged by the
// primitives under each query's call tag and answer the empty form named below.
namespace QorSqliteTool {

// ---- Reports (QorSqliteTool+ReportQueries.cpp) ----------------------------------------------
// Time filter codes (decimal text) on a report's edit_dt; anything else is no filter.
namespace TimeFilter {
inline constexpr int kToday = 0;
inline constexpr int kLastSevenDays = 1;
inline constexpr int kLastMonth = 2;  // the trailer list: the last 28 days
inline constexpr int kLastFourteenDays = 4;
}  // namespace TimeFilter

// The unit's newest live completed report; account is not used.
std::optional<inspection_report> getLastReportInfo(const std::string& vehicleid, const std::string& account);
// The same, created by the account today, the newest edit first.
std::optional<inspection_report> getLastReportInfoByAccount(const std::string& vehicleid, const std::string& account);
// The report (deleted or not) with repairresult: 0 defects remain, 1 all repaired, 2 none; an
// empty row when there is no such report.
inspection_report getReportInfo(const std::string& inspectionid);
// The live report with the template of its earliest live item row that has one.
std::optional<inspection_report2> initInspectionById(const std::string& inspectionid);
// Live reports with their unit's category and group, newest created first; all units when
// vehicleid is empty.
std::vector<inspectionreportEx> getInspectionReport(const std::string& vehicleid, const std::string& timeFilter);
// The same with the repair state of each report's defects.
std::vector<inspectionreportEx2> getInspectionReport2(const std::string& vehicleid, const std::string& timeFilter);
// One report (deleted or not) with its repair state; an empty one (None) when not found.
inspectionreportEx2 getInspectionReportEx2(const std::string& inspectionid);
// The account's live reports (letter case ignored) that carried a trailer.
std::vector<inspection_report> getInspectionReportForTrailer(const std::string& account, const std::string& timeFilter);
// inspectionid and inspobjectid of the live defective item rows of the reports.
std::vector<inspectionobjectEx2> getdInspectionObjectsByReportIds(const std::vector<std::string>& inspectionids);
std::optional<inspection_object> getReportObjectInfoByInspectionid(const std::string& inspectionid);
// The item rows (deleted or not) of the report for the item.
std::vector<inspection_object> getInspectionItem(const std::string& inspectionid, std::optional<int> itemid);
// The live item rows of a report with their checklist and template items, in template order,
// itemtype folded from the checked sub-codes of the three units (else the template's, else -1).
std::vector<inspectionobjectEx2> getTractorTruckByReportExForTrip(const std::string& inspectionid);
// The same for several reports at once (an empty list gives no rows).
std::vector<inspectionobjectEx2> getTractorTruckByReportsExForTrip(const std::vector<std::string>& inspectionids);
// The empty checklist of the template for a new report on the unit, one row per item (the one
// with the highest notes colour), each with the item's unchecked sub-codes as unit 0's defect
// text. Empty without a unit.
std::vector<inspectionobjectEx2> getTractorTruck(std::optional<int> vehicleid, std::optional<int> templateid,
                                                 const std::string& inspectionid);
std::optional<vehicle> initVehicleById(const std::string& vehicleid);
// The unit's live templates by id; none (not an empty list) for an empty id.
std::optional<std::vector<inspection_template>> initTemplate(const std::string& vehicleid);
// The report's additional information with the newest edit_dt, deleted or not.
std::optional<t_report_additional_info> getAdditionalInfoByReportId(const std::string& inspectionid);
// The users of the additional drivers, in the order listed (an account listed twice gives its
// user twice; one without a user row is skipped). Accounts match ignoring letter case.
std::vector<t_user> getUsersByReportAdditionalInfo(const std::optional<t_report_additional_info>& info);
std::vector<t_user> getUsersByReportId(const std::string& inspectionid);

// ---- Item notes (QorSqliteTool+ReportQueries.cpp) ----------------------------------------

// The notes of one item row of the unit, newest first, the placeholder included. Empty without
// a query when the item id is absent or negative or the item row id is empty. templateid is
// not used.
std::vector<inspection_notesEx> initInspectionNotes(const std::string& inspobjectid, std::optional<int> templateid,
                                                    std::optional<int> vehicleid, std::optional<int> itemid);
// The notes history of the item on the unit, or of the whole unit without an item, newest first,
// without the placeholder.
std::vector<inspection_notesEx> initInspectionNotesHistory(std::optional<int> vehicleid, std::optional<int> itemid);
// Whether a live note of the item on the unit belongs to an item row of the report (of any
// report when inspectionid is empty).
bool hasInspectionNotes(const std::string& inspectionid, std::optional<int> vehicleid, std::optional<int> itemid);

// ---- Maintenance requests (QorSqliteTool+Requests.cpp) -----------------------------------
// A request is open while its status is below 6 (canceled), a request item while its status is
// 0 or below.

// The unit's live open request items of open requests, each with the item's whole sub-code list
// as a defect text where the request's sub-codes are checked, and its NSC text.
std::vector<request_objectEx> getOpenRequestItems(std::optional<int> vehicleid, std::optional<int> templateid);
// The item id of each of those request items (an item may repeat).
std::vector<int> getRequestOpenItemIds(std::optional<int> vehicleid);
// The distinct item ids of the unit's live noted request items, whatever the request's status.
std::vector<std::string> getRequestNotedItemIds(std::optional<int> vehicleid, std::optional<int> templateid);
// The request raised from or related to the report, deleted or not; an empty one when none.
maintenance_request getRequestInfo(const std::string& inspectionid);
// The item's NSC text; "" when the item is not found.
std::string getNSCFromChecklistItemID(std::optional<int> itemid);
// The request numbers of the item rows' defects on each unit they were found on, once each in
// the order found, joined by " ". The scan ends at the first id without an item row. A unit id
// that is absent or not above 0 contributes nothing. inspectionid is not used.
std::string GetRequestNumByInspObjIds1(const std::vector<std::string>& inspobjectids, std::optional<int> vehicleid,
                                       std::optional<int> trailer1id, std::optional<int> trailer2id,
                                       const std::string& inspectionid);
// The account's live open requests for the unit created today.
std::vector<maintenance_request> getOpenRequestByUser(std::optional<int> vehicleid, const std::string& account);
// The notes of the item rows behind the unit's open or closed-noted request items of the item,
// leaving out one item row when its id is given.
std::vector<inspection_notesEx> getRequestandReportNotesById(std::optional<int> vehicleid, std::optional<int> itemid,
                                                             const std::string& inspobjectid);

// ---- Checklist catalogue (QorSqliteTool+Catalogue.cpp) -----------------------------------

std::vector<department> getItemsGroup();
// The categories that have a live item, by name.
std::vector<checklist_item_category> initItemCategory();
// Live items with their category's name: of one category when given, without the items of the
// comma-separated id list.
std::vector<checklist_item> initMaintenanceItems(std::optional<int> categoryid, const std::string& itemids);
// The item with its help texts for the unit's department (else the "Default" ones) joined by
// "\r\n", and its type word on the unit.
std::vector<triphelp> getItemHelpList(std::optional<int> itemid, std::optional<int> vehicleid);
// The open defects of the report on the unit, then on its trailers, with their help texts, each
// followed by "<br/>". Empty when the report id is not a number of 0 or more.
std::vector<triphelp> getItemHelpListAll(std::optional<int> vehicleid, const std::string& inspectionid);
// One unit's rows (unit index 0-2) appended to list; 1 done, 0 failed (logged).
int getItemHelpListAll(std::vector<triphelp>& list, const std::string& inspectionid, std::optional<int> vehicleid,
                       int unitIndex);
// The live sub-codes of the items by code.
std::vector<checklist_item_subcodesEx> getItemSubcodesList(const std::vector<int>& itemids);
std::vector<checklist_item_subcodesEx> getItemSubcodesList(std::optional<int> itemid);
// The item's sub-codes with the types the unit's templates give them.
std::vector<checklist_item_subcodesEx> getItemSubcodesList(std::optional<int> itemid, std::optional<int> vehicleid);
std::vector<checklist_item_subcodesEx> getItemSubcodesList1(const std::vector<int>& itemids,
                                                            std::optional<int> vehicleid);
// Without a list: the type word of the item in the unit's template ("" when no template of the
// unit has it). With one: sets the list's types from the template's overrides and answers "".
std::string getItemTypeByID(std::optional<int> itemid, std::optional<int> vehicleid,
                            std::vector<checklist_item_subcodesEx>* subcodes);
// The item defect panel's entries: the catalogue merged with the current defect (DEFECT) or
// repair (REPAIR) text, entries checked at or before the item row's last save disabled. Empty
// on any error, logged.
std::vector<SubcodeMM> getItemSelSubcodes(const std::string& inspectionid, const std::optional<std::string>& dsubcodemm,
                                          const std::optional<std::string>& rsubcodemm, int useType,
                                          std::optional<int> itemid, std::optional<int> templateid);
// MAJOR (1) when a checked entry of the defect text is of type MAJOR, else MINOR (0). An entry
// without three numeric fields is passed over. previousType is not used.
int getTypeforItem(const std::optional<std::string>& dsubcodemm, std::optional<int> previousType);

}  // namespace QorSqliteTool
