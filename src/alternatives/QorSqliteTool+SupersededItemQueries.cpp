// Earlier composite reads of checklist items, reports and help notes. The note colour of an
// item is the template type + 1 when the unit's request object of that item is noted, else 0.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "alternatives/QorSqliteTool+SupersededReads.h"
#include "data/IdKey.h"
#include "data/SqliteDataReader.h"
#include "data/StringUtil.h"
#include "operations/QorSqliteTool+Queries.h"

namespace QorSqliteTool {
namespace {

// Binds an id that WholeNumberOf accepts as a number and any other text unchanged. SQLite treats
// the number 12 and the text '12' as different values wherever no column type converts one of
// them, so the form of the bound value can decide whether a row matches.
SqlValue idValue(const std::string& id) {
    if (const auto number = WholeNumberOf(id)) return *number;
    return id;
}

// Blank text and "-1" both stand for no report. The text is trimmed first, so " -1 " counts as
// well.
bool noReport(const std::string& inspectionid) {
    const std::string_view id = StringUtil::Trimmed(inspectionid);
    return id.empty() || id == "-1";
}

// The noted request object of the item in the unit's newest live request (by edit time).
constexpr const char* kCurrentRequestNote =
    "left join request_object d on d.itemid = c.itemid and d.delete_dt is null and d.requestid = "
    "(select m.requestid from maintenance_request m where m.vehicleid = {unit} and m.delete_dt is null "
    "order by m.edit_dt desc limit 1) ";
// Needs the aliases d (request object) and t (template object) in the query around it. An itemtype
// of 2 on a noted object gives 3, while a null itemtype gives 0 through coalesce. An item without
// a request object has a null d.noted from the left join and falls to the else branch, also 0.
constexpr const char* kNotesColour =
    "case when d.noted = 1 then coalesce(t.itemtype + 1, 0) else 0 end as notescolor ";

// Puts an SQL expression for the unit into the join: a parameter name such as "@vehicleid", or a
// column such as "r.vehicleid", which ties the inner select to the outer row. The text becomes
// part of the statement itself, so pass SQL written in the code here and bind values separately.
// The 6 is the length of "{unit}"; a join text without that mark would make replace throw
// std::out_of_range.
std::string currentRequestNote(const std::string& unit) {
    std::string text = kCurrentRequestNote;
    text.replace(text.find("{unit}"), 6, unit);
    return text;
}

// The notes of the query, each followed by "\r\n"; whether the query gave any row at all.
bool appendNotes(const std::string& sql, const std::string& tag, const SqliteParameters& parameters,
                 std::string& notes) {
    // Set by the first row, even one whose note is null or empty. A caller can thus tell "no rows"
    // from "rows without text", which the notes string alone does not show.
    bool any = false;
    SelectDatasFromSqliteDB(
        sql, tag,
        [&](SqliteDataReader* reader) {
            if (!reader) return;
            while (reader->Read()) {
                any = true;
                if (reader->IsDBNull(0)) continue;
                const std::string note = reader->GetString(0);
                if (!note.empty()) notes += note + "\r\n";
            }
        },
        parameters);
    return any;
}

}  // namespace

// Lists the items of one template for a unit, with no report involved, hence the fixed
// inspobjectid of '-1'. The join to v_vehicletemplate yields rows only when that view pairs the
// template with the unit. The colour join takes its unit from the same @vehicleid parameter as the
// where clause.
std::vector<inspectionobjectEx2> getTractorTruck1(const std::string& vehicleid, const std::string& templateid) {
    return SelectDatasFromSqliteDB<inspectionobjectEx2>(
        "select distinct c.itemid as itemid, c.name as name, c.nsc as nsc, c.trailer as trailer, t.options as options, "
        "t.templateid as templateid, t.itemtype as itemtype, vt.vehicleid as vehicleid, '-1' as inspobjectid, " +
            std::string(kNotesColour) +
            "from checklist_item c join template_object t on t.itemid = c.itemid and t.delete_dt is null "
            "join v_vehicletemplate vt on vt.templateid = t.templateid " +
            currentRequestNote("@vehicleid") + "where vt.vehicleid = @vehicleid and t.templateid = @templateid",
        "qor97", {}, {{"@vehicleid", idValue(vehicleid)}, {"@templateid", idValue(templateid)}});
}

// Has three outcomes: an empty list without a unit, no value at all without a report, and
// otherwise the merged rows. The unit is tested first, so a call lacking both gets the empty list.
// Callers have to check the optional before using the list.
std::optional<std::vector<inspectionobjectEx2>> getTractorTruckForCustom(std::optional<int> vehicleid,
                                                                         std::optional<int> templateid,
                                                                         const std::string& inspectionid) {
    if (!vehicleid) return std::vector<inspectionobjectEx2>{};
    if (noReport(inspectionid)) return std::nullopt;
    // Unlike the shared colour join, the subquery d takes objects of status 3 from all live
    // requests of the unit, not just the newest one. An item held by several such requests
    // therefore comes back once per object, and the loop below folds these rows together. The
    // check, repairer and sub-code columns are constants, as the rows come from the template and
    // not from saved answers.
    std::vector<inspectionobjectEx2> rows = SelectDatasFromSqliteDB<inspectionobjectEx2>(
        "select c.itemid as itemid, c.name as name, c.nsc as nsc, c.trailer as trailer, t.options as options, "
        "t.templateid as templateid, t.itemtype as itemtype, t.forwardto as forwardto, '-1' as inspobjectid, "
        "'-1' as inspectionid, 0 as check1, 0 as check2, 0 as repairer0, 0 as repairer1, 0 as repairer2, "
        "c.nsc as nc0, c.nsc as nc1, c.nsc as nc2, '' as dsubcodemm0, '' as dsubcodemm1, '' as dsubcodemm2, "
        "'' as rsubcodemm0, '' as rsubcodemm1, '' as rsubcodemm2, null as create_dt, "
        "case when d.noted = 1 then coalesce(t.itemtype + 1, 0) else 0 end as notescolor, "
        "case when d.noted is null or d.noted = 0 then 0 else 1 end as noted "
        "from checklist_item c join template_object t on t.itemid = c.itemid "
        "join v_vehicletemplate vt on vt.templateid = t.templateid "
        "left join (select ro.itemid as itemid, ro.noted as noted from request_object ro where ro.delete_dt is null "
        "and ro.status = 3 and ro.requestid in (select mr.requestid from maintenance_request mr "
        "where mr.delete_dt is null and mr.vehicleid = @vehicleid)) d on d.itemid = c.itemid "
        "where t.delete_dt is null and vt.vehicleid = @vehicleid and t.templateid = @templateid "
        "and t.inspectionid = @inspectionid",
        "getTractorTruckForCustom", {},
        {{"@vehicleid", vehicleid}, {"@templateid", templateid}, {"@inspectionid", idValue(inspectionid)}});
    std::vector<inspectionobjectEx2> result;
    // Maps an itemid to the index of its row in result, so a later row of the same item can
    // replace the earlier one without changing the order of the list.
    std::map<int, size_t> placeOfItem;
    for (auto& row : rows) {
        // result.size() is the index the row will get if it is pushed next; emplace leaves an
        // existing entry alone and reports added as false. Rows without an itemid share the key
        // -1. For the rows item 7 colour 0, item 9 colour 0, item 7 colour 2, the result is item 7
        // colour 2, then item 9 colour 0. On equal colours the first row stays.
        const auto [place, added] = placeOfItem.emplace(row.itemid.value_or(-1), result.size());
        if (added) result.push_back(std::move(row));
        else if (row.notescolor > result[place->second].notescolor) result[place->second] = std::move(row);
    }
    return result;
}

// Reads the stored item rows of a report with the note colour of the report's unit, taken from
// r.vehicleid. template_object is joined without a test of delete_dt, so an item whose template
// row was soft-deleted later still shows in the report. The inner joins leave out an item row that
// has no report, checklist item or template row.
std::vector<inspectionobjectEx2> getTractorTruckByReportEx(const std::string& inspectionid) {
    return SelectDatasFromSqliteDB<inspectionobjectEx2>(
        "select c.itemid as itemid, c.name as name, c.nsc as nsc, c.trailer as trailer, t.options as options, "
        "t.templateid as templateid, t.itemtype as itemtype, o.status as status, o.code as code, "
        "o.inspobjectid as inspobjectid, o.driver0 as driver0, o.driver1 as driver1, o.driver2 as driver2, "
        "o.repairer0 as repairer0, o.repairer1 as repairer1, o.repairer2 as repairer2, o.edit_dt as edit_dt, " +
            std::string(kNotesColour) +
            "from inspection_object o join checklist_item c on c.itemid = o.itemid "
            "join inspection_report r on r.inspectionid = o.inspectionid "
            "join template_object t on t.templateid = o.templateid and t.itemid = o.itemid " +
            currentRequestNote("r.vehicleid") + "where o.inspectionid = @inspectionid and o.delete_dt is null",
        "qor77", {}, {{"@inspectionid", inspectionid}});
}

// This overload reads the full answers and repair texts, takes options from the checklist item,
// and gives no note colour. The template side is a left join on itemid alone: an item without a
// live template row stays, with templateid 0, and an item found in two of the report's templates
// gives one row for each. The inner join on the category drops items whose category does not
// exist.
std::vector<inspectionobjectEx2> getTractorTruckByReportEx(const std::string& inspectionid,
                                                           const std::string& requestId) {
    SqliteParameters parameters{{"@inspectionid", inspectionid}};
    std::string sql =
        "select distinct o.itemid as itemid, c.name as name, c.nsc as nsc, c.trailer as trailer, c.options as options, "
        "o.status as status, o.code as code, o.inspobjectid as inspobjectid, o.driver0 as driver0, "
        "o.driver1 as driver1, o.driver2 as driver2, o.repairer0 as repairer0, o.repairer1 as repairer1, "
        "o.repairer2 as repairer2, o.check1 as check1, o.check2 as check2, ifnull(o.nc0, '') as nc0, "
        "ifnull(o.nc1, '') as nc1, ifnull(o.nc2, '') as nc2, o.dsubcodemm0 as dsubcodemm0, "
        "o.dsubcodemm1 as dsubcodemm1, o.dsubcodemm2 as dsubcodemm2, o.rsubcodemm0 as rsubcodemm0, "
        "o.rsubcodemm1 as rsubcodemm1, o.rsubcodemm2 as rsubcodemm2, o.create_dt as create_dt, "
        "ifnull(tt.templateid, 0) as templateid, tt.subcodemm as subcodemm "
        "from inspection_object o join checklist_item c on c.itemid = o.itemid "
        "join checklist_item_category k on k.id = c.categoryid "
        "left join (select distinct itemid, subcodemm, templateid, options from template_object "
        "where delete_dt is null and templateid in (select templateid from inspection_object "
        "where inspectionid = @inspectionid)) tt on tt.itemid = o.itemid "
        "where o.inspectionid = @inspectionid and o.delete_dt is null";
    // Only a request id that is a whole number above 0 filters; any other text filters nothing.
    if (const auto request = WholeNumberOf(requestId); request && *request > 0) {
        // Continues the where clause, so it has to stay the last piece of the statement. It keeps
        // the items that have a live object in the given request; "15" filters, while "", "0" and
        // "-1" leave the whole report.
        sql += " and o.itemid in (select q.itemid from request_object q where q.requestid = @requestid "
               "and q.delete_dt is null)";
        // Added together with its condition, so the statement and its parameters name the same
        // things.
        parameters.emplace_back("@requestid", *request);
    }
    return SelectDatasFromSqliteDB<inspectionobjectEx2>(sql, "qor77", {}, parameters);
}

// Turns the comma list into separate trimmed ids and drops blank pieces, so "12, ,15" becomes "12"
// and "15", then leaves the reading to getTractorTruckByReportsExForTrip.
std::vector<inspectionobjectEx2> getTractorTruckByReportExForTrip1(const std::string& inspectionids) {
    std::vector<std::string> ids;
    for (const std::string& id : StringUtil::Split(inspectionids, ','))
        if (!StringUtil::Trimmed(id).empty()) ids.emplace_back(StringUtil::Trimmed(id));
    return getTractorTruckByReportsExForTrip(ids);
}

// Each filter is optional: an empty argument adds neither a condition nor a parameter. The left
// join keeps reports whose unit is absent from v_vehicleinfo1, with null category and group.
std::vector<inspectionreportEx> getInspectionReport(const std::string& vehiclename, const std::string& driver,
                                                    const std::string& datefrom, const std::string& dateend) {
    SqliteParameters parameters;
    std::string sql =
        "select distinct r.*, v.category as category, v.driver as driver, v.groupname as \"group\" "
        "from inspection_report r left join v_vehicleinfo1 v on v.vehicleid = r.vehicleid where r.delete_dt is null";
    // Contained, ignoring case; instr keeps "%" and "_" in the typed text as what they are.
    if (const std::string_view name = StringUtil::Trimmed(vehiclename); !name.empty()) {
        sql += " and instr(upper(r.vehiclename), upper(@vehiclename)) > 0";
        parameters.emplace_back("@vehiclename", std::string(name));
    }
    // Tests the driver stored on the report, not the unit's driver from the joined view. A text of
    // blanks alone counts as no filter.
    if (const std::string_view who = StringUtil::Trimmed(driver); !who.empty()) {
        sql += " and instr(upper(r.driver), upper(@driver)) > 0";
        parameters.emplace_back("@driver", std::string(who));
    }
    // The start time of the day is appended here, so the argument has to be a date without a time.
    // The comparison is inclusive.
    if (!datefrom.empty()) {
        sql += " and r.create_dt >= @datefrom";
        parameters.emplace_back("@datefrom", datefrom + " 00:00:00");
    }
    if (!dateend.empty()) {
        sql += " and r.create_dt <= @dateend";
        parameters.emplace_back("@dateend", dateend + " 00:00:00");
    }
    sql += " order by r.create_dt desc";
    return SelectDatasFromSqliteDB<inspectionreportEx>(sql, "qor89", {}, parameters);
}

std::vector<inspectionreportEx2> getInspectionReport1(const std::string& vehicleid, const std::string& timetype) {
    // The live list gives each report's repair state by the same rule (no defects: none; a defect
    // without links or with an open request object: pending; then confirmed or not).
    return getInspectionReport2(vehicleid, timetype);
}

// Works in two stages: one query finds the items with a live object of status 0 or 3 in a live
// request of the unit whose status is not 6, then up to three queries per item collect its notes.
// The empty notes column of the first query is filled by the second stage.
std::vector<triphelp> getItemHelpListAll2(std::optional<int> vehicleid, const std::string& categoryid,
                                          const std::string& notetypeid) {
    SqliteParameters parameters{{"@vehicleid", vehicleid}};
    std::string sql =
        "select c.itemid as itemid, c.name as name, c.categoryid as categoryid, c.nsc as nsc, "
        "c.create_dt as create_dt, k.name as categoryname, '' as notes, '' as notetypename "
        "from checklist_item c join checklist_item_category k on k.id = c.categoryid "
        "where c.itemid in (select q.itemid from request_object q join maintenance_request m "
        "on m.requestid = q.requestid where q.delete_dt is null and q.status in (0, 3) and m.delete_dt is null "
        "and m.vehicleid = @vehicleid and m.status <> 6)";
    // The note type is compared with the type of the checklist item, not with a column of the
    // notes.
    if (!notetypeid.empty()) {
        sql += " and c.type = @notetype";
        parameters.emplace_back("@notetype", idValue(notetypeid));
    }
    if (!categoryid.empty()) {
        sql += " and c.categoryid = @categoryid";
        parameters.emplace_back("@categoryid", idValue(categoryid));
    }
    sql += " order by c.itemid";
    std::vector<triphelp> lines = SelectDatasFromSqliteDB<triphelp>(sql, "qor74_2", {}, parameters);
    for (triphelp& line : lines) {
        const SqliteParameters item{{"@itemid", line.itemid}, {"@vehicleid", vehicleid}};
        std::string notes;
        // Help written for the unit's own category comes first. A single row here, even one with
        // an empty note, returns true and so keeps the 'Default' help out.
        const bool ownHelp = appendNotes(
            "select notes from item_help where itemid = @itemid and delete_dt is null and groupname in "
            "(select name from v_vchiclecategory where vehicleid = @vehicleid)",
            "qor74_2", item, notes);
        if (!ownHelp)
            appendNotes("select notes from item_help where itemid = @itemid and delete_dt is null and "
                        "groupname = 'Default'",
                        "qor74_2", item, notes);
        // Runs whichever help was found, so request notes follow the help text in the same string.
        // Its result is ignored because nothing depends on whether such notes exist.
        appendNotes("select n.notes from maintenance_notes n join maintenance_request m on m.requestid = n.requestid "
                    "where n.itemid = @itemid and n.delete_dt is null and m.delete_dt is null "
                    "and m.vehicleid = @vehicleid and m.status <> 6",
                    "qor74_2", item, notes);
        // Each note ends with "\r\n", the last one included; an item without notes gets the empty
        // text.
        line.notes = notes;
    }
    return lines;
}

// Merges help texts, maintenance notes and driver notes into one list, newest first, then adds the
// display names in memory. The departments and item categories are read once before the loop,
// which spares a query per line.
std::vector<triphelp> getItemHelpListAll1(const std::string& vehicleid, const std::string& notetype,
                                          const std::string& categoryFilter) {
    const std::vector<category> departments = getDepartment(vehicleid);
    const std::vector<checklist_item_category> itemCategories = getItemCategory();
    // Stays -1 when the unit has no category row or a null one. The condition "groupid in
    // (@unitcategory, -1)" then selects just the help of group -1, which units with a category
    // receive too.
    int64_t unitCategory = -1;
    SelectDatasFromSqliteDB(
        "select categoryid from vehicle_category where vehicleid = @vehicleid limit 1", "qor74_1",
        [&unitCategory](SqliteDataReader* reader) {
            if (reader && reader->Read() && !reader->IsDBNull(0)) unitCategory = reader->GetInt64(0);
        },
        {{"@vehicleid", idValue(vehicleid)}});

    // The three selects sit inside an outer one so that a filter added later applies to all of
    // them, and "where 1 = 1" lets each filter start with " and". Plain union also removes rows
    // equal in every column, so the same note stored in both note tables with the same time
    // appears once.
    SqliteParameters parameters{{"@vehicleid", idValue(vehicleid)}, {"@unitcategory", unitCategory}};
    std::string sql =
        "select * from ("
        "select h.notes as notes, h.create_dt as create_dt, h.groupid as notetype, c.name as name, c.nsc as nsc, "
        "c.categoryid as categoryid from item_help h left join checklist_item c on c.itemid = h.itemid "
        "where h.groupid in (@unitcategory, -1) and h.delete_dt is null "
        "union select n.notes, n.create_dt, 0, c.name, c.nsc, c.categoryid from maintenance_notes n "
        "left join checklist_item c on c.itemid = n.itemid where n.vehicleid = @vehicleid and n.notetype = 1 "
        "and n.delete_dt is null "
        "union select n.notes, n.create_dt, 0, c.name, c.nsc, c.categoryid from inspection_notes n "
        "left join checklist_item c on c.itemid = n.itemid where n.vehicleid = @vehicleid and n.notetype = 1 "
        "and n.delete_dt is null) where 1 = 1";
    // Both note selects give notetype as the number 0, which a bound text '0' need not equal;
    // idValue turns the argument into a number first. Passing "0" therefore keeps the notes, and a
    // department id keeps that group's help.
    if (!notetype.empty()) {
        sql += " and notetype = @notetype";
        parameters.emplace_back("@notetype", idValue(notetype));
    }
    // Lines whose checklist item was not found have a null categoryid and drop out as soon as this
    // filter is set.
    if (!categoryFilter.empty()) {
        sql += " and categoryid = @category";
        parameters.emplace_back("@category", idValue(categoryFilter));
    }
    sql += " order by create_dt desc";
    std::vector<triphelp> lines = SelectDatasFromSqliteDB<triphelp>(sql, "qor74_2", {}, parameters);
    for (triphelp& line : lines) {
        // The order of the three steps matters: a department with the same id names the line
        // first, then 0 becomes "Driver", and what is still unnamed becomes "Help". A help text of
        // group -1 with no department of that id thus ends as "Help". The loop does not stop at a
        // match, so the last department with an equal id wins.
        for (const category& department : departments)
            if (department.id && line.notetype && *department.id == *line.notetype) line.notetypename = department.name;
        if (!line.notetypename && line.notetype == 0) line.notetypename = "Driver";
        if (!line.notetypename) line.notetypename = "Help";
        // There is no fallback here: a line without a category, or with one not in the list, keeps
        // the categoryname it was read with.
        for (const checklist_item_category& itemCategory : itemCategories)
            if (itemCategory.id && line.categoryid && *itemCategory.id == *line.categoryid)
                line.categoryname = itemCategory.name;
    }
    return lines;
}

}  // namespace QorSqliteTool
