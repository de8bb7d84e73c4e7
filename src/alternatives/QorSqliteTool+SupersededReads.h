#pragma once
// Earlier forms of local reads, database maintenance and the safety-incident records, kept
// beside the live operations they were replaced by. Nothing in the app's flows calls them; each
// exists with its own fixed behaviour. Every value a caller passes is a bound parameter; table
// and column names are fixed. Failing reads answer an empty list, none or false (the primitives
// log them under the operation's tag); nothing here throws to its caller. Main thread only.
#include <optional>
#include <string>
#include <vector>

#include "data/QorSqliteTool.h"
#include "data/booking.h"
#include "data/category.h"
#include "data/checklist_item.h"
#include "data/checklist_itemEx2.h"
#include "data/checklist_item_category.h"
#include "data/checklist_item_subcodes.h"
#include "data/checkout_history.h"
#include "data/config.h"
#include "data/driver_accident.h"
#include "data/driver_saftyincident.h"
#include "data/inspectionobjectEx2.h"
#include "data/inspectionreportEx.h"
#include "data/inspectionreportEx2.h"
#include "data/t_user.h"
#include "data/trailer.h"
#include "data/triphelp.h"

namespace QorSqliteTool {

// ---- Small reads and probes -------------------------------------------------------------------

// The category of the unit (at most one row).
std::vector<category> getDepartment(const std::string& vehicleid);
std::vector<checklist_item_category> getItemCategory();
// The same by name.
std::vector<checklist_item_category> initItemCategory1();
// Every checklist item, newest first.
std::vector<checklist_item> getCheckListItem();
// Live trailers by plate.
std::vector<trailer> initLic();
// The configuration row (at most one).
std::vector<config> getConfigs();
// Live users by account.
std::vector<t_user> getUsers1();
// Whether a note of that item, unit and item row exists.
bool hasOtherNotes(const std::string& inspobjectid, const std::string& vehicleid, const std::string& itemid);
// Whether a note of the item was written after the item row was last edited; false when the
// row or its edit time is missing.
bool hasNewNotes(const std::string& inspobjectid, const std::string& itemid);
// The live sub-code of that id (of several, the lowest code).
std::optional<checklist_item_subcodes> getItemSubcodeInfo(const std::string& subcodeid);
// The code of that sub-code id, deleted rows included; none when there is no row.
std::optional<std::string> getSubcode(const std::string& subcodeid);
// The account's check-outs of the last 60 days (later than the cut-off to the second), one row
// per unit, newest edit first; rows without a check-out time are left out.
std::vector<checkout_history> getCheckoutHistory(const std::string& account);
// The units booked today (the booking's start day at or before today, its end day at or after),
// highest booking id first; only vehicleid is read.
std::vector<booking> getBookingVehicles1();
// The live checklist item with the type the template gives it (none when the template lacks it).
std::optional<checklist_itemEx2> loadItemForNonSubcode(std::optional<int> itemid, std::optional<int> templateid);
std::string getAttachmentsPathByContext();

// ---- Maintenance ------------------------------------------------------------------------------

// Whether the first column named exactly `column` (blanks around the name aside) of the table or
// view has that declared type (compared ignoring letter case, as "INTEGER", "TEXT"); false when
// no column matches or the query fails. The name is quoted, so any text is one name.
bool EqualViewColumnType(const std::string& tablename, const std::string& column, const std::string& type);
// Replaces the shared connection with a new one. Refused (and logged, returning false) while a
// synchronisation runs, as that run holds the shared connection.
bool OpenConnection();
// Deletes what was last edited more than `days` days ago, in one transaction: item rows and
// reports, request objects and closed or cancelled requests (status 6 or 7), check-out history
// and check-outs. Nothing waiting for upload is deleted, and a report or request only goes with
// every one of its rows uploaded. False when the transaction failed (nothing deleted).
bool DelOldData(int days);
// Compacts the database file; closes the connection afterwards unless a synchronisation runs.
void ZipDataBase();
void rebootapp();

// ---- Bookkeeping -------------------------------------------------------------------------------

// Whether an upload is due: no upload bookkeeping yet, or the newest upload pick date is an hour
// old or more. False when the query fails.
bool isSynUploadData();
// The newest download pick date as "yyyy-MM-ddTHH:mm:ss"; "" when there is none.
std::string getLastSynTime();

// ---- Safety incidents and accidents -----------------------------------------------------------

// The unit's live incidents, newest first.
std::vector<driver_saftyincident> getTripSafetyIncident(const std::string& vehicleid);
// The incident (or accident) of that id, deleted or not.
std::optional<driver_saftyincident> getTripSafetyIncidentById(const std::string& id);
std::optional<driver_accident> getTripAccidentById(const std::string& id);
// A new incident: id the largest stored + 1 (given inside the insert), a new qorguid, both
// stamps now. The position is bound as numbers.
bool NewSafetyIncident(int type, const std::string& notes, double lat, double lng, const std::string& create_by,
                       const std::string& edit_by, const std::string& vehicleid);
// Changes an incident; its creation time stays. True also when no row has the id.
bool UpdateSafetyIncident(int id, int type, const std::string& notes, double lat, double lng,
                          const std::string& create_by, const std::string& edit_by, const std::string& vehicleid);
// Soft deletes (edit stamps and delete_dt now). True also when no row has the id.
bool DelSafetyIncident(int id, const std::string& edit_by);
// Soft deletes an accident through its update builder, so the change goes up with the next
// synchronisation (a row still waiting to go up as new stays new).
bool DelAccident(int id, const std::string& edit_by);

// ---- Item, report and help reads -----------------------------------------------------------

// The distinct items of the unit's template with the note colour of the unit's current request.
std::vector<inspectionobjectEx2> getTractorTruck1(const std::string& vehicleid, const std::string& templateid);
// Blank item rows of the report's template rows; no unit: empty; no report ("" or "-1"): none.
// Rows of one item fold into the first's place, the highest note colour winning.
std::optional<std::vector<inspectionobjectEx2>> getTractorTruckForCustom(std::optional<int> vehicleid,
                                                                         std::optional<int> templateid,
                                                                         const std::string& inspectionid);
std::vector<inspectionobjectEx2> getTractorTruckByReportEx(const std::string& inspectionid);
// With a request id that is a whole number above 0, only items of that request remain; any other
// text filters nothing.
std::vector<inspectionobjectEx2> getTractorTruckByReportEx(const std::string& inspectionid,
                                                           const std::string& requestId);
// The item rows of several reports (ids comma-separated) with the folded item type.
std::vector<inspectionobjectEx2> getTractorTruckByReportExForTrip1(const std::string& inspectionids);
// Live reports by unit name, driver (both contained, ignoring case) and creation day bounds,
// each optional, newest first.
std::vector<inspectionreportEx> getInspectionReport(const std::string& vehiclename, const std::string& driver,
                                                    const std::string& datefrom, const std::string& dateend);
// The live report list with the repair state of each report.
std::vector<inspectionreportEx2> getInspectionReport1(const std::string& vehicleid, const std::string& timetype);
// Help notes, maintenance notes and inspection notes of the unit as trip help lines.
std::vector<triphelp> getItemHelpListAll1(const std::string& vehicleid, const std::string& notetype = "",
                                          const std::string& categoryFilter = "");
// Items with an open repair request of the unit, each with its help and maintenance notes.
std::vector<triphelp> getItemHelpListAll2(std::optional<int> vehicleid, const std::string& categoryid = "",
                                          const std::string& notetypeid = "");

}  // namespace QorSqliteTool
