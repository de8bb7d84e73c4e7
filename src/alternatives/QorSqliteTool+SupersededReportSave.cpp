// The earlier report writers: the one-call report save with its phone-side request, and the
// item-and-notes save of a stored report. Each reads what it needs first and then writes all
// of its rows in one transaction, so a failure leaves the database as it was and a retry
// never meets half a report.
#include <algorithm>
#include <exception>
#include <set>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "alternatives/QorSqliteTool+Superseded.h"
#include "data/DateTime.h"
#include "data/FileTool.h"
#include "data/ModelCopy.h"
#include "data/QorVar.h"
#include "data/VarnuEnum.h"
#include "data/checklist_item.h"
#include "data/t_user.h"
#include "data/guid_rel.h"
#include "data/maintenance_request.h"
#include "data/vehicle.h"
#include "operations/QorSqliteTool+Reports.h"
#include "operations/QorSqliteTool+Statements.h"

namespace QorSqliteTool {
namespace {

using VarnuEnum::LogLevel;

// Saves an inspection report's rows by queueing every statement in a StatementBatch and running
// the batch once at the end. Stored rows are read while the batch is built, so those reads see the
// state before the save. NewInspectionReport writes the report, then its items, template rows,
// notes and, for a completed report with defects, a maintenance request;
// SaveInspectionObjectandNotes rewrites only items and notes of a stored report. New child rows
// are tied to their parent's qorguid through guid_rel. Both collect the live item rows first,
// because notes can only be attached to those.
constexpr int kScanReport = 1;
constexpr int kCompleted = 2;
// Equal to kCompleted by value only: this one goes into the vehicle's status, the other is
// compared with the status passed for the report.
constexpr int kOutOfService = 2;
// An SQL expression to be joined into the statement text. Bound as a parameter it would be stored
// as these very characters instead of being evaluated.
constexpr const char* kDbNow = "datetime('now','localtime')";

// The report columns of a new scan report; it carries the unit's licence look-ups.
constexpr std::string_view kScanInsertColumns =
    "inspectionid,vehicleid,vehiclename,companyname,address,reporttype,inspector,status,attatchment,userid,"
    "inspectionname,create_by,create_dt,qorguid,local_status,edit_by,edit_dt,assignuserid,operator_,employee,"
    "odometer,hour,driver,cvip,cvipexpiration,trailer1id,trailer2id";
constexpr std::string_view kReportInsertColumns =
    "inspectionid,vehicleid,vehiclename,companyname,address,reporttype,triptype,inspectiontime,odometer,hour,location,"
    "tractorlic0,jurisdiction0,hight0,width0,tractorlic1,jurisdiction1,hight1,width1,tractorlic2,jurisdiction2,"
    "hight2,width2,inspectresult,deficiencytype,inspector,status,attatchment,repairresult,repairer,userid,"
    "assignuserid,inspectionname,create_by,create_dt,edit_by,edit_dt,qorguid,local_status,change_his,operator_,"
    "employee";
// The attachment column is missing on purpose: NewInspectionReport appends it only when there is a
// value. The report's name, qorguid and creation stamps are absent as well, so an update leaves
// them as stored.
constexpr std::string_view kScanUpdateColumns =
    "vehicleid,vehiclename,companyname,address,reporttype,inspector,status,userid,edit_by,edit_dt,local_status,"
    "change_his,operator_,employee,odometer,hour";
// An ordinary report's update does include the attachment, so an empty one replaces what was
// stored. The repair result, repairer and assigned user are not in the list and keep their stored
// values.
constexpr std::string_view kReportUpdateColumns =
    "vehicleid,vehiclename,companyname,address,reporttype,triptype,inspectiontime,odometer,location,tractorlic0,"
    "jurisdiction0,hight0,width0,tractorlic1,jurisdiction1,hight1,width1,tractorlic2,jurisdiction2,hight2,width2,"
    "otherdefect,enroutedefect,inspectresult,deficiencytype,inspector,status,attatchment,userid,edit_by,hour,edit_dt,"
    "local_status,change_his,operator_,employee";
constexpr std::string_view kItemInsertColumns =
    "inspectionid,itemid,code,userid,inspobjectid,driver0,repairer0,driver1,repairer1,driver2,repairer2,create_by,"
    "qorguid,templateid,local_status,edit_by,create_dt,edit_dt,check1,check2";
// Rows are found by qorguid with this list. It includes delete_dt, which is how a row soft-deleted
// earlier in the same batch comes back to life; take it out and every kept item would stay
// deleted.
constexpr std::string_view kItemReviveColumns =
    "delete_dt,code,userid,driver0,repairer0,driver1,repairer1,driver2,repairer2,edit_by,templateid,edit_dt,"
    "local_status,check1,check2,inspectionid,itemid";
constexpr std::string_view kTemplateInsertColumns =
    "templateid,itemid,deficiencytype,create_by,create_dt,edit_by,edit_dt,itemtype,forwardto,inspectionid,"
    "local_status,qorguid";
// The photos column has to stay last: queueNotes drops it by cutting the text at the final comma.
constexpr std::string_view kNoteColumns =
    "id,inspobjectid,notes,notetype,create_by,create_dt,edit_by,edit_dt,forwardto,templateid,itemid,vehicleid,"
    "qorguid,local_status,photos";
// The request's desc is not among these columns; it is written by a later update, once the first
// defective item is known.
constexpr std::string_view kRequestColumns =
    "requestid,requestnum,vehicleid,vehiclename,inspectionid,templateid,create_by,create_dt,edit_by,edit_dt,itemtype,"
    "reqtype,status,local_status,qorguid,prioritytype,workorder,relinspid";
constexpr std::string_view kRequestObjectColumns =
    "reqobjectid,requestid,itemid,create_by,create_dt,edit_by,edit_dt,local_status,qorguid,status";

// A save that cannot go on: it logs the reason and answers "false".
struct SaveRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Takes off the milliseconds, so 10:15:30.482 becomes 10:15:30.
DateTime toSecond(const DateTime& time) { return time.addMilliseconds(-time.millisecond()); }
std::optional<DateTime> toSecond(const std::optional<DateTime>& time) {
    if (!time) return std::nullopt;
    return toSecond(*time);
}

// Turns a failure to make an id into SaveRefused, which the calling save catches, logs and answers
// with its failure result. As ids are made while the batch is still being built, nothing has been
// written by then.
std::string newId(const std::string& username) {
    try {
        return QorVar::getRuleNumStrByAccount(username);
    } catch (const std::exception& e) {
        throw SaveRefused(std::string("a new row id could not be made: ") + e.what());
    }
}

// The id of a row made by another account (an item's or a note's creator): that account's
// rule number, or one without a fid when it has no user row, which does not stop the save.
std::string creatorId(const std::string& creator) {
    // The account is looked up first because newId would refuse the whole save when it fails, and
    // an author without a user row must not cause that.
    if (!QorSqliteTool::getUserByAccount(creator)) return std::to_string(QorVar::getRuleNum(std::nullopt));
    return newId(creator);
}

// The link of a child row to its parent, stamped with the save's time.
void addLink(StatementBatch& batch, const char* parentTable, const std::optional<std::string>& parentGuid,
             const char* childTable, const std::optional<std::string>& childGuid, const DateTime& now) {
    guid_rel link;
    link.table0 = parentTable;
    link.guid0 = parentGuid;
    link.table1 = childTable;
    link.guid1 = childGuid;
    link.edit_dt = now;
    link.local_status = 1;
    batch.insertTexts(link, "table0,guid0,table1,guid1,edit_dt,local_status");
}

// The same stamped with the database's local time.
void addLinkDbNow(StatementBatch& batch, const char* parentTable, const std::optional<std::string>& parentGuid,
                  const char* childTable, const std::optional<std::string>& childGuid) {
    // The time is part of the SQL text here, so the values are bound by hand. A missing qorguid is
    // stored as empty text.
    batch.add(std::string("insert into guid_rel (table0,guid0,table1,guid1,edit_dt,local_status) "
                          "values(@table0,@guid0,@table1,@guid1,") +
                  kDbNow + ",1)",
              {{"@table0", parentTable},
               {"@guid0", parentGuid.value_or("")},
               {"@table1", childTable},
               {"@guid1", childGuid.value_or("")}});
}

// One driver mark equal to 1 is enough. An empty mark does not equal 1, so an item without marks
// is not defective.
bool countsAsDefective(const inspection_object& o) { return o.driver0 == 1 || o.driver1 == 1 || o.driver2 == 1; }

// The notes of items with a live row, each linked to its item row; then the fix-up of the
// text 'null' in delete_dt, which rows of other writers may hold. Note times are written as
// given, to the second (none as NULL). Without a user each note's id is made for its author.
void queueNotes(StatementBatch& batch, const std::vector<inspection_notes>& notes,
                const std::vector<inspection_object>& liveItems, const std::string& username, bool withPhotos,
                bool dbNowLinks, const DateTime& now, const std::string& operation) {
    for (const inspection_notes& note : notes) {
        // The match is by item id against the rows that will be live after the save. A note whose
        // item is not among them is logged and skipped, and the save goes on without it.
        const std::optional<inspection_object> item = getinspobjectid(liveItems, note.itemid);
        if (!item) {
            FileTool::FileLog(operation + ": a note was left out, its item " +
                                  (note.itemid ? std::to_string(*note.itemid) : std::string("(none)")) +
                                  " has no live row in the report",
                              LogLevel::Warn);
            continue;
        }
        inspection_notes row = ModelCopy::CopyModel(note);
        // An empty username is the signal to make the id for the note's own author; otherwise the
        // saving user's rule number is used for all notes.
        row.id = username.empty() ? creatorId(note.create_by.value_or("")) : newId(username);
        row.inspobjectid = item->inspobjectid;
        row.create_dt = toSecond(note.create_dt);
        row.edit_dt = toSecond(note.edit_dt);
        row.forwardto = 1;
        row.qorguid = QorVar::NewGuid();
        row.local_status = 1;
        std::string_view columns = kNoteColumns;
        // Cuts at the last comma, which leaves out photos and keeps the fourteen columns before
        // it.
        if (!withPhotos) columns = columns.substr(0, columns.rfind(','));
        batch.insertTexts(row, columns);
        if (dbNowLinks)
            addLinkDbNow(batch, "inspection_object", item->qorguid, "inspection_notes", row.qorguid);
        else
            addLink(batch, "inspection_object", item->qorguid, "inspection_notes", row.qorguid, now);
    }
    // Covers the whole table, not just the notes of this report, and is queued even when there are
    // no notes.
    batch.add("update inspection_notes set delete_dt=null where delete_dt='null'");
}

std::optional<inspection_object> storedItemByGuid(const std::optional<std::string>& qorguid) {
    // An item that has never been stored carries no qorguid; answering none here makes the caller
    // insert it.
    if (!qorguid || qorguid->empty()) return std::nullopt;
    if (getCountTable("inspection_object", "qorguid=@qorguid", {{"@qorguid", *qorguid}}) == 0) return std::nullopt;
    return SelectDataFromSqliteDB<inspection_object>("select * from inspection_object where qorguid=@qorguid limit 1",
                                                     "qor99_5", {}, {{"@qorguid", *qorguid}});
}

// The vehicle_summary correction of a changed reading: the fix is the report's reading minus
// the summary's own (distance or engine hours).
void queueSummaryFix(StatementBatch& batch, const char* fixColumn, const char* ownColumn,
                     const std::optional<double>& reading, const inspection_report& report,
                     std::optional<double> old_odometer, std::optional<double> old_hour, const DateTime& now) {
    // The column names are joined into the SQL and must be fixed text from the code, never input.
    // With a reading of 120500 and an own distance of 120000 the fix becomes 500, so that distance
    // plus fix gives the reading. A unit without a summary row is left alone, as the update then
    // matches nothing.
    batch.add(std::string("update vehicle_summary set ") + fixColumn + "=@reading-" + ownColumn +
                  ",edit_dt=@edit_dt,local_status=2,previous_odometer=@previous_odometer,"
                  "previous_hour=@previous_hour,edit_by=@edit_by where vehicleid=@vehicleid",
              {{"@reading", reading},
               {"@edit_dt", now},
               {"@previous_odometer", old_odometer},
               {"@previous_hour", old_hour},
               {"@edit_by", report.edit_by.value_or("")},
               {"@vehicleid", report.vehicleid}});
}

}  // namespace

// An empty report id means a new report, any other an update of the stored one. The status
// argument only decides the history line and whether a request is made; the status column is
// written from the report itself. Returns kSaveMajor or kSaveTrue after a successful write and
// kSaveFalse otherwise. The caller's report is changed only after success.
std::string NewInspectionReport(inspection_report& insreport, const std::vector<inspection_object>& inspection_objects,
                                const std::vector<template_object>& lsttmpobj, bool changeodometer, bool changehours,
                                const std::string& username, const std::vector<inspection_notes>& notes,
                                std::optional<int> status, bool ismajor, bool isnodefects,
                                const std::vector<std::optional<int>>& openditems, std::optional<double> old_odometer,
                                std::optional<double> old_hour) {
    try {
        // Taken once, so all rows stamped with it, and the history line, carry the same second.
        const DateTime now = toSecond(DateTime::now());
        const std::string nowText = now.format("yyyy-MM-dd HH:mm:ss");
        const bool completed = status == kCompleted;
        // Built beside the caller's report instead of in it: a failed attempt followed by a retry
        // would otherwise add the line twice.
        const std::string history =
            insreport.change_his.value_or("") + reportHistoryLine(completed, nowText, username);

        // The report as this save leaves it: the rows below are built from it.
        inspection_report report = ModelCopy::CopyModel(insreport);
        report.change_his = history;
        report.edit_by = username;
        report.edit_dt = now;
        report.inspectiontime = toSecond(insreport.inspectiontime);

        StatementBatch batch;
        const bool isNew = insreport.inspectionid.value_or("").empty();
        const bool scan = insreport.reporttype == kScanReport;
        if (isNew) {
            report.inspectionid = newId(username);
            report.inspectionname = QorVar::createInspectionName2(username);
            report.qorguid = QorVar::NewGuid();
            report.create_by = username;
            report.create_dt = now;
            report.local_status = 1;
            if (scan) {
                report.driver = username;
                // The trailers are looked up from the two plates only when a scan report is
                // created; the update lists do not hold the trailer ids.
                report.trailer1id = getTrailerIDFromLicense(insreport.tractorlic1.value_or(""));
                report.trailer2id = getTrailerIDFromLicense(insreport.tractorlic2.value_or(""));
                batch.insertTexts(report, kScanInsertColumns);
            } else {
                batch.insertTexts(report, kReportInsertColumns);
            }
        } else {
            const std::optional<inspection_report> stored = SelectDataFromSqliteDB<inspection_report>(
                "select * from inspection_report where inspectionid=@inspectionid limit 1", "qor99_1", {},
                {{"@inspectionid", insreport.inspectionid}});
            // Without this check the update would match no row, and item rows would be added for a
            // report that does not exist.
            if (!stored) throw SaveRefused("no stored report has the id " + *insreport.inspectionid);
            report.local_status = 2;
            // Name and qorguid come from the stored row, not from the caller's copy, because the
            // links and the request number below are built from them.
            report.inspectionname = stored->inspectionname;
            report.qorguid = stored->qorguid;
            if (scan) {
                std::string columns(kScanUpdateColumns);
                // Leaving the column out when nothing was given keeps the attachment already
                // stored for the scan report.
                if (!insreport.attatchment.value_or("").empty()) columns += ",attatchment";
                batch.updateTexts(report, columns, "inspectionid");
            } else {
                batch.updateTexts(report, kReportUpdateColumns, "inspectionid");
            }
        }
        const std::string inspectionid = *report.inspectionid;
        const std::optional<std::string>& reportGuid = report.qorguid;

        // A stored report without a name gets only its own row updated: no items, notes or
        // request. Inside this block the name can therefore be read without a further check.
        bool withRows = !report.inspectionname.value_or("").empty();
        std::vector<inspection_object> liveItems;
        if (withRows) {
            // The report's item rows: all soft-deleted, then the given ones revived by their
            // qorguid or inserted.
            batch.add("update inspection_object set delete_dt=@now where inspectionid=@inspectionid",
                      {{"@now", now}, {"@inspectionid", inspectionid}});
            // Say A, B and C are stored, and A is given with its qorguid together with a new D.
            // All three are marked deleted, A is revived and D inserted, so B and C stay deleted.
            for (const inspection_object& o : inspection_objects) {
                inspection_object row = ModelCopy::CopyModel(o);
                row.inspectionid = inspectionid;
                row.edit_dt = now;
                if (const std::optional<inspection_object> stored = storedItemByGuid(o.qorguid)) {
                    // The stored row id is kept, so notes already pointing at this item row still
                    // find it.
                    row.inspobjectid = stored->inspobjectid;
                    row.delete_dt.reset();
                    row.edit_by = o.create_by;
                    row.local_status = 2;
                    batch.updateTexts(row, kItemReviveColumns, "qorguid");
                } else {
                    row.inspobjectid = newId(username);
                    row.qorguid = QorVar::NewGuid();
                    row.create_dt = now;
                    row.local_status = 1;
                    batch.insertTexts(row, kItemInsertColumns);
                }
                addLink(batch, "inspection_report", reportGuid, "inspection_object", row.qorguid, now);
                // Collected for the notes and for the request's template id, both of which are
                // handled further down; the row moves into the list, so it must not be used after
                // this.
                liveItems.push_back(std::move(row));
            }

            for (const template_object& t : lsttmpobj) {
                template_object row = ModelCopy::CopyModel(t);
                row.inspectionid = inspectionid;
                row.edit_by = username;
                row.edit_dt = now;
                std::optional<template_object> stored;
                // A template row counts as stored only when its qorguid is found in the database.
                // One with an unknown qorguid is inserted under a fresh one. Template rows that
                // are not given are not touched, unlike item rows.
                if (!t.qorguid.value_or("").empty() &&
                    getCountTable("template_object", "qorguid=@qorguid", {{"@qorguid", t.qorguid}}) > 0)
                    stored = SelectDataFromSqliteDB<template_object>(
                        "select * from template_object where qorguid=@qorguid limit 1", "qor99_5", {},
                        {{"@qorguid", t.qorguid}});
                if (!stored) {
                    // The new qorguid must be set before the link is queued, since the link copies
                    // it.
                    row.qorguid = QorVar::NewGuid();
                    addLink(batch, "inspection_report", reportGuid, "template_object", row.qorguid, now);
                    row.create_by = username;
                    row.create_dt = now;
                    row.local_status = 1;
                    batch.insertTexts(row, kTemplateInsertColumns);
                } else {
                    addLink(batch, "inspection_report", reportGuid, "template_object", stored->qorguid, now);
                    row.delete_dt.reset();
                    row.local_status = 2;
                    batch.updateTexts(row, "edit_by,delete_dt,edit_dt,itemtype,forwardto,inspectionid,local_status",
                                      "templateid,itemid");
                }
            }

            if (changeodometer)
                queueSummaryFix(batch, "fix_distance", "distance", report.odometer, report, old_odometer, old_hour, now);
            if (changehours)
                queueSummaryFix(batch, "fix_hours", "enginehours", report.hour, report, old_odometer, old_hour, now);

            // Has to come after the item loop, which fills liveItems; before it, every note would
            // be left out for want of a live row.
            queueNotes(batch, notes, liveItems, username, true, false, now, "NewInspectionReport");

            // No request is made for a draft or for a report declared free of defects.
            if (completed && !isnodefects) {
                maintenance_request request;
                request.requestid = newId(username);
                request.requestnum = "w" + *report.inspectionname;
                request.vehicleid = report.vehicleid;
                request.vehiclename = report.vehiclename;
                request.inspectionid = inspectionid;
                // The request takes the template of the first item row, or none when the report
                // has no items.
                request.templateid = liveItems.empty() ? std::nullopt : liveItems.front().templateid;
                request.create_by = username;
                request.create_dt = now;
                request.edit_by = username;
                request.edit_dt = now;
                request.itemtype = 1;
                request.reqtype = 0;
                request.status = 0;
                request.local_status = 1;
                request.qorguid = QorVar::NewGuid();
                request.prioritytype = ismajor ? 2 : 1;
                request.workorder = "";
                request.relinspid = "-1";
                // Inserted before it is known whether any item belongs to it. The statements after
                // it then either describe it by its qorguid or mark it deleted.
                batch.insertTexts(request, kRequestColumns);
                addLink(batch, "inspection_report", reportGuid, "maintenance_request", request.qorguid, now);

                bool anyObject = false;
                for (const inspection_object& o : inspection_objects) {
                    if (!countsAsDefective(o)) continue;
                    // Items listed in openditems are passed over. With items 3, 5 and 8 defective
                    // and 5 in the list, only 3 and 8 get an object in the new request.
                    if (std::find(openditems.begin(), openditems.end(), o.itemid) != openditems.end()) continue;
                    request_object object;
                    object.reqobjectid = newId(username);
                    object.requestid = request.requestid;
                    object.itemid = o.itemid;
                    object.create_by = username;
                    object.create_dt = now;
                    object.edit_by = username;
                    object.edit_dt = now;
                    object.local_status = 1;
                    object.qorguid = QorVar::NewGuid();
                    object.status = 0;
                    batch.insertTexts(object, kRequestObjectColumns);
                    addLink(batch, "maintenance_request", request.qorguid, "request_object", object.qorguid, now);
                    // The first object added gives the request its description, the name of that
                    // checklist item; later ones do not change it. An item not found leaves the
                    // description empty.
                    if (!anyObject) {
                        const std::optional<checklist_item> item = SelectDataFromSqliteDB<checklist_item>(
                            "select name from checklist_item where itemid=@itemid limit 1", "qor99_10", {},
                            {{"@itemid", o.itemid}});
                        maintenance_request described;
                        described.qorguid = request.qorguid;
                        described.desc = item ? item->name : std::nullopt;
                        batch.updateTexts(described, "desc", "qorguid");
                    }
                    anyObject = true;
                }
                // When no defective item is left over, the request queued above is soft-deleted in
                // the same transaction, so it is never seen live.
                if (!anyObject) {
                    maintenance_request gone;
                    gone.qorguid = request.qorguid;
                    gone.delete_dt = now;
                    batch.update(gone, "delete_dt", "qorguid");
                } else if (ismajor) {
                    // Reached only when the request has at least one object. A major report whose
                    // defects are all in openditems therefore does not change the vehicle. Taking
                    // the unit out of service also clears its driver.
                    vehicle unit;
                    unit.vehicleid = report.vehicleid;
                    unit.status = kOutOfService;
                    unit.edit_by = username;
                    unit.edit_dt = now;
                    unit.driver = "";
                    unit.local_status = 2;
                    batch.update(unit, "status,edit_by,edit_dt,driver,local_status", "vehicleid");
                }
            }
        }

        // The first and only write. Everything above was merely queued, so a failure here leaves
        // the caller's report without the new history or id.
        if (!updateDataToSqliteDB(batch.sql, "NewInspectionReport", batch.params)) return kSaveFalse;
        insreport.change_his = history;
        // Handed back only once the row exists. Set earlier, the id would make a retry after a
        // failure look like an update, which is refused because no such report is stored.
        if (isNew) insreport.inspectionid = inspectionid;
        return ismajor ? kSaveMajor : kSaveTrue;
    } catch (const std::exception& e) {
        FileTool::FileLog(std::string("NewInspectionReport: the report was not saved: ") + e.what(), LogLevel::Error);
        return kSaveFalse;
    }
}

// Matches items by item id within the report, not by qorguid as NewInspectionReport does. The
// report row itself is only read, for its qorguid. No user is passed in, so ids of new rows are
// made for the creators named in the items and notes.
bool SaveInspectionObjectandNotes(const std::string& inspectionid,
                                  const std::vector<inspection_object>& inspection_objects,
                                  const std::vector<inspection_notes>& notes) {
    try {
        const DateTime now = toSecond(DateTime::now());
        const std::optional<inspection_report> report = SelectDataFromSqliteDB<inspection_report>(
            "select * from inspection_report where inspectionid=@inspectionid limit 1", "qor107_1", {},
            {{"@inspectionid", inspectionid}});
        // An unknown report answers false without a log line of its own.
        if (!report) return false;
        // Soft-deleted rows are read as well, so an item that has only a deleted row is still
        // matched and not inserted a second time.
        const std::vector<inspection_object> storedRows = SelectDatasFromSqliteDB<inspection_object>(
            "select * from inspection_object where inspectionid=@inspectionid", "qor107_3", {},
            {{"@inspectionid", inspectionid}});

        StatementBatch batch;
        // May hold an empty entry for an item without an id; both uses further down have to step
        // over it.
        std::set<std::optional<int32_t>> given;
        // The rows the transaction leaves live: the stored live ones of a given item, then the
        // inserted ones, in that order.
        std::vector<inspection_object> inserted;
        for (const inspection_object& o : inspection_objects) {
            given.insert(o.itemid);
            // Holds pointers into storedRows, which is const and so cannot move its elements while
            // they are in use.
            std::vector<const inspection_object*> matches;
            for (const inspection_object& stored : storedRows)
                if (stored.itemid == o.itemid && o.itemid) matches.push_back(&stored);
            if (!matches.empty()) {
                // Written by report and item id, so one statement changes all stored rows of the
                // item. It leaves delete_dt alone: a soft-deleted row takes the new values but
                // stays deleted.
                batch.add(std::string("update inspection_object set code=@code,userid=@userid,driver0=@driver0,"
                                      "repairer0=@repairer0,driver1=@driver1,repairer1=@repairer1,driver2=@driver2,"
                                      "repairer2=@repairer2,edit_by=@edit_by,templateid=@templateid,edit_dt=") +
                              kDbNow + ",local_status=2 where inspectionid=@inspectionid and itemid=@itemid",
                          {{"@code", o.code.value_or("")},
                           {"@userid", o.userid},
                           {"@driver0", o.driver0},
                           {"@repairer0", o.repairer0},
                           {"@driver1", o.driver1},
                           {"@repairer1", o.repairer1},
                           {"@driver2", o.driver2},
                           {"@repairer2", o.repairer2},
                           {"@edit_by", o.create_by.value_or("")},
                           {"@templateid", o.templateid},
                           {"@inspectionid", inspectionid},
                           {"@itemid", o.itemid}});
                // The update may have reached several rows, so each one gets its own link.
                for (const inspection_object* stored : matches)
                    addLinkDbNow(batch, "inspection_report", report->qorguid, "inspection_object", stored->qorguid);
            } else {
                // Also taken by an item without an id, since two empty ids would compare equal but
                // are not allowed to match above.
                inspection_object row = ModelCopy::CopyModel(o);
                row.inspectionid = inspectionid;
                row.inspobjectid = creatorId(o.create_by.value_or(""));
                row.qorguid = QorVar::NewGuid();
                row.local_status = 1;
                batch.insertTexts(row,
                                  "inspectionid,itemid,code,userid,inspobjectid,driver0,repairer0,driver1,repairer1,"
                                  "driver2,repairer2,create_by,qorguid,templateid,local_status");
                addLinkDbNow(batch, "inspection_report", report->qorguid, "inspection_object", row.qorguid);
                inserted.push_back(std::move(row));
            }
        }

        // The report's rows of items no longer given go.
        SqliteParameters parameters{{"@inspectionid", inspectionid}};
        // Queued after the updates and inserts. When no item id is given at all, the condition
        // below is not added and all rows of the report are marked deleted.
        std::string gone = std::string("update inspection_object set delete_dt=") + kDbNow +
                           ",local_status=2 where inspectionid=@inspectionid";
        // An item without an id names no row; bound, it would make the "not in" test unknown
        // for every row and keep all of them.
        if (std::any_of(given.begin(), given.end(), [](const std::optional<int32_t>& id) { return id.has_value(); })) {
            std::string list;
            int n = 0;
            // For the given items 3 and 7 this builds "@item0,@item1" and binds 3 and 7 to those
            // names, so the ids never enter the SQL text.
            for (const std::optional<int32_t>& itemid : given) {
                if (!itemid) continue;
                const std::string name = "@item" + std::to_string(n++);
                list += (list.empty() ? "" : ",") + name;
                parameters.emplace_back(name, itemid);
            }
            gone += " and itemid not in (" + list + ")";
        }
        batch.add(std::move(gone), std::move(parameters));

        std::vector<inspection_object> liveItems;
        // The delete_dt test is needed because the update above does not revive rows; without it a
        // note could be attached to a deleted item row.
        for (const inspection_object& stored : storedRows)
            if (!stored.delete_dt && stored.itemid && given.count(stored.itemid)) liveItems.push_back(stored);
        liveItems.insert(liveItems.end(), inserted.begin(), inserted.end());
        // The empty username has each note's id made for its author. Photos are left out of the
        // insert, and the links take the database's local time, so the time passed in goes unused.
        queueNotes(batch, notes, liveItems, "", false, true, now, "SaveInspectionObjectandNotes");

        // The batch runs as a whole or not at all, so a false answer means the stored items and
        // notes are as they were.
        return updateDataToSqliteDB(batch.sql, "qor107_2", batch.params);
    } catch (const std::exception& e) {
        FileTool::FileLog(std::string("SaveInspectionObjectandNotes: nothing was saved: ") + e.what(), LogLevel::Error);
        return false;
    }
}

}  // namespace QorSqliteTool
