// The maintenance request queries: a unit's open and noted request items, the request of a
// report, the request numbers printed on a report, today's requests of a driver and the notes
// behind an item's requests.
#include <algorithm>
#include <exception>
#include <utility>

#include "data/DateTime.h"
#include "data/FileTool.h"
#include "data/ItemUseType.h"
#include "data/ReqObjStatus.h"
#include "data/RequestStatus.h"
#include "data/StringUtil.h"
#include "data/SubcodeMMGroup.h"
#include "data/VarnuEnum.h"
#include "data/request_object.h"
#include "operations/QorSqliteTool+Queries.h"

namespace QorSqliteTool {
namespace {

using VarnuEnum::LogLevel;

// The milliseconds are taken off first, so the value stands on a whole second. The text has the
// form SQLite's date() can parse, which getOpenRequestByUser relies on.
std::string nowText() {
    const DateTime now = DateTime::now();
    return now.addMilliseconds(-now.millisecond()).format("yyyy-MM-dd HH:mm:ss");
}

// The live open request items of the unit's open requests (the request's own delete_dt is
// not looked at).
std::string openRequestItemsOf(const std::string& columns) {
    // The column list is pasted into the SQL as it stands, so it must be fixed text using the ro
    // alias, and the caller has to bind @vehicleid. Both getSQLIsOpen() fragments follow directly
    // after "ro." or "mr.", so each must begin with a column name.
    return "select " + columns + " from request_object ro where ro.delete_dt is null and ro." +
           ReqObjStatus::getSQLIsOpen() +
           " and ro.requestid in (select mr.requestid from maintenance_request mr "
           "where mr.vehicleid = @vehicleid and mr." +
           RequestStatus::getSQLIsOpen() + ")";
}

}  // namespace

// Returns the unit's open request items, each with its repair text turned back into a defect text.
// The query leaves dsubcodemm0 and nsc0 as empty text; the loop fills them from the item's
// catalogue merged with what was requested.
std::vector<request_objectEx> getOpenRequestItems(std::optional<int> vehicleid, std::optional<int> templateid) {
    if (!vehicleid) return {};
    std::vector<request_objectEx> rows = SelectDatasFromSqliteDB<request_objectEx>(
        openRequestItemsOf("ro.reqobjectid as reqobjectid, ro.status as status, ro.inspobjectid as inspobjectid, "
                           "ro.requestid as requestid, ro.itemid as itemid, ro.rsubcodemm0 as rsubcodemm0, "
                           "ro.create_by as create_by, ro.create_dt as create_dt, '' as dsubcodemm0, '' as nsc0"),
        "getOpenRequestItems", {}, {{"@vehicleid", vehicleid}});
    // The try block sits inside the loop so that one unreadable text costs only its own row's
    // derived fields. That row is logged and still returned, with the columns the query read.
    for (auto& row : rows) {
        try {
            // A request item without a readable create_dt dates its sub-codes 0, as the sub-code
            // model reads any date it cannot read.
            const std::string dated =
                row.create_dt ? SubcodeMM::convertQORDtToMMDt(row.create_dt->format("yyyyMMddHHmmss")) : "0";
            const std::string requested = SubcodeMMGroup::getDsubcodeFromR(row.rsubcodemm0, dated);
            SubcodeMMGroup group;
            // The catalogue entries are loaded first and the requested ones merged into them. Both
            // results are read after the merge, so they reflect the request and not just the
            // catalogue.
            group.loadFromItemID(row.itemid, ItemUseType::DEFECT, templateid);
            group.mergeDsubcode(SubcodeMMGroup(requested, ItemUseType::DEFECT), false);
            row.nsc0 = group.getNSCFromD(getNSCFromChecklistItemID(row.itemid));
            row.dsubcodemm0 = group.getDsubcodemm();
        } catch (const std::exception& e) {
            FileTool::FileLog("getOpenRequestItems: request item " + row.reqobjectid.value_or("") +
                                  " has an unreadable repair text: " + e.what(),
                              LogLevel::Error);
        }
    }
    return rows;
}

// An item id appears once for each open request item that carries it, so the list can hold
// repeats. Rows without an item id are left out.
std::vector<int> getRequestOpenItemIds(std::optional<int> vehicleid) {
    if (!vehicleid) return {};
    std::vector<int> ids;
    for (const auto& row : SelectDatasFromSqliteDB<request_object>(openRequestItemsOf("ro.itemid as itemid"),
                                                                   "getRequestOpenItemIds", {},
                                                                   {{"@vehicleid", vehicleid}}))
        if (row.itemid) ids.push_back(*row.itemid);
    return ids;
}

std::vector<std::string> getRequestNotedItemIds(std::optional<int> vehicleid, std::optional<int> /*templateid*/) {
    if (!vehicleid) return {};
    std::vector<std::string> ids;
    // Unlike the open-item queries, this one ignores the status of both item and request but does
    // require that the request itself is not deleted. The distinct keeps an item noted in several
    // requests down to one entry.
    for (const auto& row : SelectDatasFromSqliteDB<request_object>(
             "select distinct ro.itemid as itemid from request_object ro where ro.delete_dt is null "
             "and ro.noted = 1 and ro.requestid in (select mr.requestid from maintenance_request mr "
             "where mr.delete_dt is null and mr.vehicleid = @vehicleid)",
             "getRequestNotedItemIds", {}, {{"@vehicleid", vehicleid}}))
        if (row.itemid) ids.push_back(std::to_string(*row.itemid));
    return ids;
}

maintenance_request getRequestInfo(const std::string& inspectionid) {
    // An empty id would meet the requests raised without a report.
    if (StringUtil::Trimmed(inspectionid).empty()) return maintenance_request();
    // The id may match either of two columns, so a request that names the report only in relinspid
    // is found as well. When nothing matches, the caller gets a default-constructed request and
    // not an error.
    std::optional<maintenance_request> request = SelectDataFromSqliteDB<maintenance_request>(
        "select * from maintenance_request where inspectionid = @inspectionid or relinspid = @inspectionid limit 1",
        "getRequestInfo", {}, {{"@inspectionid", inspectionid}});
    return request ? std::move(*request) : maintenance_request();
}

std::string getNSCFromChecklistItemID(std::optional<int> itemid) {
    const std::optional<checklist_item> item = SelectDataFromSqliteDB<checklist_item>(
        "select nsc from checklist_item where itemid = @itemid limit 1", "getNSCFromChecklistItemID", {},
        {{"@itemid", itemid}});
    // An item missing from the catalogue and an item with a null nsc both give empty text, so
    // callers cannot tell the two apart.
    return item ? item->nsc.value_or("") : "";
}

// For each item row and each unit flagged on it, a request raised from that very row is preferred;
// failing that, the latest earlier request for the same item and unit is used. The numbers found
// are joined with spaces.
std::string GetRequestNumByInspObjIds1(const std::vector<std::string>& inspobjectids, std::optional<int> vehicleid,
                                       std::optional<int> trailer1id, std::optional<int> trailer2id,
                                       const std::string& /*inspectionid*/) {
    constexpr const char* kTag = "GetRequestNumByInspObjIds1";
    std::vector<std::string> numbers;
    const auto add = [&numbers](const std::optional<std::string>& number) {
        if (!number || number->empty()) return false;
        // A number reached through several items or units is kept once, at the place where it was
        // first seen.
        if (std::find(numbers.begin(), numbers.end(), *number) == numbers.end()) numbers.push_back(*number);
        return true;
    };
    // An exception ends the scan, but the numbers gathered before it are still joined and
    // returned.
    try {
        for (const std::string& inspobjectid : inspobjectids) {
            const std::optional<inspection_object> row = SelectDataFromSqliteDB<inspection_object>(
                "select driver0, driver1, driver2, create_dt, itemid from inspection_object "
                "where inspobjectid = @inspobjectid limit 1",
                kTag, {}, {{"@inspobjectid", inspobjectid}});
            if (!row) {
                FileTool::FileLog(std::string(kTag) + ": no item row " + inspobjectid + "; the scan ends here",
                                  LogLevel::Debug);
                break;
            }
            // A unit is given when its id is above 0 (reports write -1 for no trailer).
            std::vector<int> units;
            // A null flag or id counts as 0. With driver0 = 1, driver1 = 0, driver2 = 1 and the
            // ids 12, 7 and -1, only unit 12 is looked up: the first trailer is not flagged and
            // the second has no id.
            if (row->driver0.value_or(0) > 0 && vehicleid.value_or(0) > 0) units.push_back(*vehicleid);
            if (row->driver1.value_or(0) > 0 && trailer1id.value_or(0) > 0) units.push_back(*trailer1id);
            if (row->driver2.value_or(0) > 0 && trailer2id.value_or(0) > 0) units.push_back(*trailer2id);
            for (const int unit : units) {
                const std::optional<maintenance_request> direct = SelectDataFromSqliteDB<maintenance_request>(
                    "select distinct mr.requestnum as requestnum from maintenance_request mr "
                    "join request_object ro on ro.requestid = mr.requestid "
                    "where mr.vehicleid = @vehicleid and ro.inspobjectid = @inspobjectid limit 1",
                    kTag, {}, {{"@vehicleid", unit}, {"@inspobjectid", inspobjectid}});
                // A directly linked request settles this unit even when its number is empty, so
                // the search for an earlier request is then skipped.
                if (direct) {
                    add(direct->requestnum);
                    continue;
                }
                // The fallback compares both the item id and the creation time, so a row lacking
                // either contributes nothing for this unit.
                if (!row->create_dt || !row->itemid) continue;
                // Requests created after the item row are excluded, and the newest request item
                // among the rest wins. For a row created at 10:00 and requests raised with their
                // items at 08:00, 09:00 and 11:00, the 09:00 one is taken.
                const std::optional<maintenance_request> earlier = SelectDataFromSqliteDB<maintenance_request>(
                    "select mr.requestnum as requestnum from request_object ro "
                    "join maintenance_request mr on mr.requestid = ro.requestid "
                    "where ro.delete_dt is null and ro.itemid = @itemid and mr.vehicleid = @vehicleid "
                    "and mr.create_dt <= @created order by ro.create_dt desc limit 1",
                    kTag, {},
                    {{"@itemid", row->itemid},
                     {"@vehicleid", unit},
                     {"@created", row->create_dt->format("yyyy-MM-dd HH:mm:ss")}});
                if (earlier) add(earlier->requestnum);
            }
        }
    } catch (const std::exception& e) {
        FileTool::FileLog(std::string(kTag) + ": " + e.what(), LogLevel::Error);
    }
    std::string joined;
    // The separator goes before every number but the first, so "A1" and "B2" give "A1 B2", and an
    // empty list gives empty text.
    for (size_t i = 0; i < numbers.size(); ++i) joined += (i ? " " : "") + numbers[i];
    return joined;
}

std::vector<maintenance_request> getOpenRequestByUser(std::optional<int> vehicleid, const std::string& account) {
    // Both sides are cut to the calendar day, so a request from 08:00 still matches at 17:00,
    // while one from 23:59 stops matching at midnight.
    return SelectDatasFromSqliteDB<maintenance_request>(
        "select * from maintenance_request where delete_dt is null and create_by = @account "
        "and vehicleid = @vehicleid and date(create_dt) = date(@now) and " +
            RequestStatus::getSQLIsOpen(),
        "getOpenRequest", {}, {{"@account", account}, {"@vehicleid", vehicleid}, {"@now", nowText()}});
}

// Collects the notes of the inspection item rows behind the unit's requests for one item. A
// non-empty inspobjectid leaves out that row's own notes, so a caller can show it beside the
// others without repeating them.
std::vector<inspection_notesEx> getRequestandReportNotesById(std::optional<int> vehicleid, std::optional<int> itemid,
                                                             const std::string& inspobjectid) {
    if (!vehicleid) return {};
    SqliteParameters parameters{{"@vehicleid", vehicleid}, {"@itemid", itemid}};
    std::string sql =
        "select distinct ro.* from request_object ro where ro.delete_dt is null and ro.itemid = @itemid "
        "and ro.requestid in (select mr.requestid from maintenance_request mr "
        "where mr.delete_dt is null and mr.vehicleid = @vehicleid)";
    if (!inspobjectid.empty()) {
        // In SQL a null compared with <> is not true, so this condition also drops request items
        // that have no inspobjectid. The parameter is added together with the condition, which
        // keeps placeholders and bound values in step.
        sql += " and ro.inspobjectid <> @inspobjectid";
        parameters.emplace_back("@inspobjectid", inspobjectid);
    }
    std::vector<inspection_notesEx> notes;
    for (const auto& row : SelectDatasFromSqliteDB<request_object>(sql, "getRequestNotedItemIds", {}, parameters)) {
        // Request items with a null status, or with one other than these two, contribute no notes.
        if (!row.status || (*row.status != ReqObjStatus::OPEN && *row.status != ReqObjStatus::CLOSED_NOTED)) continue;
        for (auto& note : initInspectionNotes(row.inspobjectid.value_or(""), std::nullopt, vehicleid, itemid))
            notes.push_back(std::move(note));
    }
    return notes;
}

}  // namespace QorSqliteTool
