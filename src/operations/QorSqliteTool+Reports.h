#pragma once
#include <optional>
#include <string>
#include <vector>

#include "data/QorSqliteTool.h"
#include "data/inspection_notes.h"
#include "data/inspection_object.h"
#include "data/inspection_report.h"
#include "data/t_report_additional_info.h"
#include "data/template_object.h"
#include "data/trailerEx.h"

// The report operations of the data layer: the draft and completing save of a report, the
// amend save of a completed one, the soft delete, the major-defect rule and the sub-code text
// normalisation of item rows. Main thread only.
//
// Each save writes everything it changes locally in one transaction: the report row, its item
// rows, unit readings, notes, the out-of-service write with its message, trailer check-outs,
// the additional information, the odometer-jump message and the sub-code text repair. Any
// failure rolls all of it back and the save answers "false"; the caller's objects are changed
// only after the commit, and the readings report to the server goes out only then. What a
// save would read back after its own writes (the saved report, the live item rows, the unit
// row a message describes) is taken from the state the transaction writes.
//
// Save results: "major" (saved, and the power unit has an unrepaired major defect, so it has
// been put out of service), "true" (saved), "false" (not saved).
namespace QorSqliteTool {

inline constexpr const char* kSaveMajor = "major";
inline constexpr const char* kSaveTrue = "true";
inline constexpr const char* kSaveFalse = "false";

// ---- Sub-code texts of item rows ---------------------------------------------------------

// Each ";"-separated entry cut to its first four "|"-separated fields (a repair entry becomes
// id|status|type|repairer); entries with fewer fields and empty entries stay; no trailing ";".
std::string getCurrentRightSubcodemm(const std::optional<std::string>& subcodemm);
// Normalises the three units' texts of one item row in place and returns it. Power unit: flag
// 0 unchecks the defect entries and empties the repair text; an empty defect text is rebuilt
// from the item's catalogue, with the NSC codes checked (and a fresh repair text) when the
// flag is 1. Trailers: flag 0 empties both texts; otherwise an empty defect text is rebuilt
// with the NSC codes checked and the repair text derived when it is empty. Marks are dated
// now - 20 s. The defect texts are then cut to four fields per entry.
inspection_object& fixInspectionObjectSubcodemm(inspection_object& obj);
// The first row with that item id (two missing ids count as equal), or none.
std::optional<inspection_object> getinspobjectid(const std::vector<inspection_object>& inspobjectdt,
                                                 std::optional<int> itemid);
// The statements that turn the text 'null' (and, for sub-code columns, "") into NULL in every
// row of inspection_object and request_object, for a caller's transaction. They find those
// rows through the tables' partial indexes of them, so their cost does not grow with the
// tables.
void appendInspectionObjectRepair(std::vector<std::string>& sqlList, std::vector<SqliteParameters>& sqlParamsList);
// Runs those statements as a transaction of its own; failures are logged only.
void updateInspectionObject();
// The statement of a draft or completing save that turns the text 'null' in the notes'
// delete_dt into NULL; it finds those rows through the table's partial index of them.
inline constexpr const char* kNotesDeleteDtRepair = "update inspection_notes set delete_dt=null where delete_dt='null'";

// ---- Report delete and the major-defect write --------------------------------------------

// Soft-deletes the report row (edit_by, edit_dt, delete_dt, local_status 2); its items, notes
// and additional information stay. True when the update ran.
bool DelInspectionReport(const std::string& id, const std::string& edit_by);
// Puts the unit out of service: prev_status = its status (1 when the unit has no row),
// status 2, driver "", edit_by, edit_dt, local_status 2. True when the update ran (also when
// no row matched).
bool setVehicleStatusForMajorDefect(std::optional<int> cur_vehicleid, const std::string& username);

// ---- Saves -------------------------------------------------------------------------------

// The draft (status 1) and completing (status 2) save. A report whose inspectionid is empty
// or "-1" is inserted with a new id and name; any other id must name a stored report, else
// "false" with nothing written. The handed-over items become exactly the report's live item
// rows. A completing save without the No-defects toggle folds the power unit's unrepaired
// defects (units flagged 0 do not count) and, on a major one, puts the unit out of service;
// it also checks out trailers with an id above 0. Without that fold ismajor decides "major".
// lsttmpobj is not used. On success insreport gets its id and history line, and the items
// their report id, new item ids and (after a fold) the emptied texts of units flagged 0.
std::string NewInspectionReport1(inspection_report& insreport, std::vector<inspection_object>& inspection_objects,
                                 const std::vector<template_object>& lsttmpobj, bool changeodometer,
                                 bool changehours, const std::string& username,
                                 const std::vector<inspection_notes>& notes, std::optional<int> status, bool ismajor,
                                 bool isnodefects, const std::vector<std::optional<int>>& lstOpenItems,
                                 std::optional<double> old_odometer, std::optional<double> old_hour,
                                 t_report_additional_info* reportAdditionalInfo);

// The amend save of a completed report: an "Updated at" history line, the trailer columns of
// a trailer whose choice changed (trailer2 only looked at when trailer1 is given), the
// normalised item rows (others stay as stored), the notes, the major-defect rule unless
// No-defects is on, the check-out of a newly chosen trailer and the additional information.
// "false", nothing written, for an id without a stored report. lsttmpobj, vehicleid,
// vehiclename and templateid are not used (the unit is the stored report's).
std::string SaveInspectionObjectandNotes1(const std::string& inspectionid, std::vector<inspection_object>& lstinsobj,
                                          const std::vector<template_object>& lsttmpobj,
                                          const std::vector<inspection_notes>& lstnotesobj,
                                          std::optional<int> vehicleid, const std::string& vehiclename,
                                          std::optional<int> templateid, const std::string& username, bool ismajor,
                                          bool isnodefects, const std::vector<std::optional<int>>& openditems,
                                          const std::optional<trailerEx>& trailer1,
                                          const std::optional<trailerEx>& trailer2,
                                          t_report_additional_info* reportAdditionalInfo);

}  // namespace QorSqliteTool
