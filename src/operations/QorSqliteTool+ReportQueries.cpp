// The report queries: report lists with their time filters and repair state, single reports,
// item rows, the new checklist of a template, additional drivers, and the item notes.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <map>
#include <set>
#include <utility>

#include "data/DateTime.h"
#include "data/FileTool.h"
#include "data/IdKey.h"
#include "data/ItemType.h"
#include "data/ItemUseType.h"
#include "data/ModelCopy.h"
#include "data/ReqObjStatus.h"
#include "data/StringUtil.h"
#include "data/SubcodeMMGroup.h"
#include "data/ValueText.h"
#include "data/VarnuEnum.h"
#include "data/insp_req_obj_link.h"
#include "data/request_object.h"
#include "operations/QorSqliteTool+Queries.h"

namespace QorSqliteTool {
namespace {

using VarnuEnum::LogLevel;

// SQLite allows far more, but a report list over every unit can name thousands of ids.
constexpr size_t kIdsPerStatement = 500;

// SQLite's date() reads this "yyyy-MM-dd HH:mm:ss" shape. The queries bind the text as @now, so
// their day limits follow the clock that DateTime::now reads, not SQLite's own 'now'.
std::string nowText() {
    const DateTime now = DateTime::now();
    return now.addMilliseconds(-now.millisecond()).format("yyyy-MM-dd HH:mm:ss");
}

// An id as it is bound: a whole number as a number, anything else as its text.
SqlValue idValue(const std::string& id) {
    // The type matters because SQLite never finds a number equal to a text unless the column's
    // affinity converts one of them. Binding "6001" as 6001 suits integer id columns, and an id
    // that is no whole number still goes through as text.
    if (const auto number = WholeNumberOf(id)) return *number;
    return id;
}

// The condition of a time filter code on a date-time column; "" for none. @now is added to
// the parameters when the condition uses it.
std::string timeCondition(const std::string& column, const std::string& code, bool trailerList,
                          SqliteParameters& parameters) {
    const std::optional<int64_t> number = WholeNumberOf(code);
    // A code that is no whole number means no filter, so the caller lists reports of any date and
    // does not get an empty list.
    if (!number) return "";
    std::string condition;
    // Each condition compares whole days and sets no upper limit except for today. With now at
    // 2024-03-15 10:00, the seven-day filter starts at 2024-03-08 00:00, so it spans eight
    // calendar dates counting today. A row whose column is null fails each of these conditions.
    switch (*number) {
        case TimeFilter::kToday: condition = "date(" + column + ") = date(@now)"; break;
        case TimeFilter::kLastSevenDays: condition = "date(" + column + ") >= date(@now, '-7 day')"; break;
        case TimeFilter::kLastMonth:
            // The trailer list counts a fixed 28 days, the other lists one calendar month. From
            // 2024-03-15 that gives 2024-02-16 against 2024-02-15. SQLite rolls a day that does
            // not exist forward: one month before 2024-03-31 becomes 2024-03-02.
            condition = "date(" + column + ") >= date(@now, " + (trailerList ? "'-28 day'" : "'-1 months'") + ")";
            break;
        case TimeFilter::kLastFourteenDays: condition = "date(" + column + ") >= date(@now, '-14 day')"; break;
        // An unknown code leaves before @now is added, so the parameters keep matching the names
        // in the statement.
        default: return "";
    }
    // The cases above that reach this point all name @now, so it is added once here. The caller
    // must not have added its own @now to the same list.
    parameters.emplace_back("@now", nowText());
    return condition;
}

// "@p0,@p1,..." for the ids, each bound by idValue.
std::string bindIds(const std::vector<std::string>& ids, const std::string& prefix, SqliteParameters& parameters) {
    // With the prefix "id", the ids "12" and "A7" give "@id0,@id1", bound as the number 12 and the
    // text "A7". Numbering restarts at 0 on each call, so two calls that fill one parameter list
    // need different prefixes.
    std::string names;
    for (size_t i = 0; i < ids.size(); ++i) {
        const std::string name = "@" + prefix + std::to_string(i);
        if (i) names += ",";
        names += name;
        parameters.emplace_back(name, idValue(ids[i]));
    }
    return names;
}

// Runs the query once per slice of the ids, its "{ids}" replaced by the slice's parameters.
template <class T>
std::vector<T> selectByIds(const std::string& sql, const std::string& tag, const std::vector<std::string>& ids) {
    // Rows are appended slice by slice, so an "order by" in the query would sort only within a
    // slice. An id repeated in two slices brings its rows twice.
    std::vector<T> rows;
    // 1200 ids run as three statements of 500, 500 and 200. Without ids the loop does not run and
    // no query is sent.
    for (size_t start = 0; start < ids.size(); start += kIdsPerStatement) {
        const std::vector<std::string> slice(ids.begin() + static_cast<std::ptrdiff_t>(start),
                                             ids.begin() + static_cast<std::ptrdiff_t>(
                                                               std::min(ids.size(), start + kIdsPerStatement)));
        // The parameters start empty for each slice, because the names begin again at @id0.
        SqliteParameters parameters;
        const std::string names = bindIds(slice, "id", parameters);
        std::string text = sql;
        // The query may hold "{ids}" more than once; the named parameters are bound once and serve
        // each place. The search goes on behind the inserted names, so replaced text is not
        // scanned again.
        for (size_t at = text.find("{ids}"); at != std::string::npos; at = text.find("{ids}", at + names.size()))
            text.replace(at, 5, names);
        std::vector<T> part = SelectDatasFromSqliteDB<T>(text, tag, {}, parameters);
        for (T& row : part) rows.push_back(std::move(row));
    }
    return rows;
}

// ---- Repair state ------------------------------------------------------------------------

// A link as the repair state reads it, both ids as the stored text.
struct LinkRow {
    // A null id column leaves these texts empty, which requestObjectStatus skips as blank.
    std::string inspobjectid;
    std::string reqobjectid;
    // True when confirmed_by holds a text; the confirm_repair column is not consulted.
    // confirmRepairLinks writes both, and it is the account it stores in confirmed_by that turns a
    // link confirmed here.
    bool confirmed = false;
};

// The links of the item rows, their ids read as text whatever the column holds.
std::vector<LinkRow> linksOf(const std::vector<std::string>& inspobjectids) {
    std::vector<LinkRow> links;
    // This slices like selectByIds but reads the columns by hand, since LinkRow is filled from the
    // casts and not from a model. No ids means no query and no links.
    for (size_t start = 0; start < inspobjectids.size(); start += kIdsPerStatement) {
        const std::vector<std::string> slice(
            inspobjectids.begin() + static_cast<std::ptrdiff_t>(start),
            inspobjectids.begin() + static_cast<std::ptrdiff_t>(std::min(inspobjectids.size(), start + kIdsPerStatement)));
        SqliteParameters parameters;
        // The order of the columns is fixed by the reader below, which takes them by position: 0
        // is the item row, 1 the request item, 2 the confirming account.
        const std::string sql =
            "select cast(inspobjectid as text) as inspobjectid, cast(reqobjectid as text) as reqobjectid, "
            "confirmed_by from insp_req_obj_link where inspobjectid in (" +
            bindIds(slice, "id", parameters) + ")";
        SelectDatasFromSqliteDB(
            sql, "insp_req_obj_link",
            [&links](SqliteDataReader* reader) {
                // Without a reader this slice adds no links, and the loop carries on with the next
                // one.
                if (!reader) return;
                while (reader->Read()) {
                    LinkRow link;
                    if (!reader->IsDBNull(0)) link.inspobjectid = reader->GetString(0);
                    if (!reader->IsDBNull(1)) link.reqobjectid = reader->GetString(1);
                    // Null and empty text both count as not confirmed. The null test comes first
                    // so that GetString is not called on a null column.
                    link.confirmed = !reader->IsDBNull(2) && !reader->GetString(2).empty();
                    links.push_back(std::move(link));
                }
            },
            parameters);
    }
    return links;
}

// The status of the request items the links name (an item not stored locally is absent).
std::map<IdKey, std::optional<int>> requestObjectStatus(const std::vector<LinkRow>& links) {
    std::vector<std::string> ids;
    // Holds the keys already asked for. It removes duplicates from the ids here and later filters
    // the rows that come back.
    std::set<IdKey> wanted;
    for (const LinkRow& link : links) {
        // A link without a request item has nothing to look up. It still counts as a link in
        // repairState, where its missing status reads as not open.
        if (StringUtil::Trimmed(link.reqobjectid).empty()) continue;
        // Several links may name one request item, even in different spellings. The first spelling
        // to give a new key goes into the query and the later ones are dropped.
        if (wanted.insert(IdKey::of(link.reqobjectid)).second) ids.push_back(link.reqobjectid);
    }
    std::map<IdKey, std::optional<int>> status;
    if (ids.empty()) return status;
    // A number also finds a text that writes it differently ("06001", " 6001"); the keys sort
    // out what really matches.
    const std::vector<request_object> rows = selectByIds<request_object>(
        "select reqobjectid, status from request_object where reqobjectid in ({ids}) "
        "or cast(trim(reqobjectid) as integer) in ({ids})",
        "request_object", ids);
    for (const request_object& row : rows) {
        // A row without an id cannot be matched to a link.
        if (!row.reqobjectid) continue;
        const IdKey key = IdKey::of(*row.reqobjectid);
        // Drops what only the loose cast brought in, such as a text that merely begins with a
        // wanted number.
        if (!wanted.count(key)) continue;
        // The first row of a key sets its status. Further rows, whether true duplicates or the
        // same row found through another slice, change it only by the rule below.
        auto [it, added] = status.emplace(key, row.status);
        // Two stored rows of one id: an open one keeps the report pending.
        if (!added && row.status && ReqObjStatus::isOpen(*row.status)) it->second = row.status;
    }
    return status;
}

// The repair-state rule over one report's defective item rows.
RepaireStatus repairState(const std::vector<std::string>& defectRowIds, const std::vector<LinkRow>& links,
                          const std::map<IdKey, std::optional<int>>& requestStatus) {
    // A report without defective rows has no repair state at all, which is different from having
    // defects that nobody has linked yet.
    if (defectRowIds.empty()) return RepaireStatus::None;
    std::set<IdKey> rows;
    // Keys are compared instead of raw texts because the link and the item row may write the same
    // id differently.
    for (const std::string& id : defectRowIds) rows.insert(IdKey::of(id));
    bool linked = false;
    bool open = false;
    bool unconfirmed = false;
    for (const LinkRow& link : links) {
        // The list query passes the links of all its reports at once, so links of other reports
        // have to be skipped here.
        if (!rows.count(IdKey::of(link.inspobjectid))) continue;
        linked = true;
        if (!link.confirmed) unconfirmed = true;
        // A request item that is not stored locally, or has no status, does not hold the report
        // back; only a known open status sets the flag.
        const auto found = requestStatus.find(IdKey::of(link.reqobjectid));
        if (found != requestStatus.end() && found->second && ReqObjStatus::isOpen(*found->second)) open = true;
    }
    // The order decides: an open request wins over confirmations, so a report whose links are all
    // confirmed stays pending while one request is open. With no open request, two links of which
    // one is unconfirmed give ConfirmRepaire, and two confirmed ones give Repaired.
    if (!linked || open) return RepaireStatus::Pending;
    return unconfirmed ? RepaireStatus::ConfirmRepaire : RepaireStatus::Repaired;
}

// ---- Item rows -----------------------------------------------------------------------------

// The item type of a report's item row: the strongest checked sub-code of the three units,
// else the template's type, else -1.
void foldItemType(inspectionobjectEx2& row) {
    // -1 stands for no type found, both before the call and when it throws.
    int folded = -1;
    try {
        // The sub-code texts come from the database and may not parse. The exception is caught for
        // this row alone, so one bad text does not cost the caller the rest of the list.
        folded = SubcodeMMGroup::consolidateItemType(-1, row.dsubcodemm0, row.dsubcodemm1, row.dsubcodemm2, true);
    } catch (const std::exception& e) {
        FileTool::FileLog("getTractorTruckByReportExForTrip: unreadable defect text on item row " +
                              row.inspobjectid.value_or("") + ": " + e.what(),
                          LogLevel::Error);
    }
    // The type from the template stays when the sub-codes give nothing. Otherwise the folded value
    // is stored, which is -1 when the template has no type either.
    if (folded == -1 && row.itemtype) return;
    row.itemtype = folded;
}

// The left join keeps reports whose vehicle is absent from the view. The text ends in a space, so
// callers can append their "where" directly. "group" is quoted because it is an SQL keyword.
constexpr const char* kReportListSelect =
    "select distinct r.*, v.category as category, v.driver as driver, v.groupname as \"group\" "
    "from inspection_report r left join v_vehicleinfo1 v on v.vehicleid = r.vehicleid ";

}  // namespace

// ---- Single reports ------------------------------------------------------------------------

std::optional<inspection_report> getLastReportInfo(const std::string& vehicleid, const std::string& /*account*/) {
    // Picks by creation time and from any day, unlike getLastReportInfoByAccount, which sorts by
    // edit time and looks at today only. The account is not used. Without a match the result is
    // empty.
    return SelectDataFromSqliteDB<inspection_report>(
        "select * from inspection_report where vehicleid = @vehicleid and delete_dt is null and status = 2 "
        "order by create_dt desc limit 1",
        "getLastReportInfo", {}, {{"@vehicleid", idValue(vehicleid)}});
}

// Narrows to reports this account created today. The account must match as written; there is no
// upper() here as in getInspectionReportForTrailer.
std::optional<inspection_report> getLastReportInfoByAccount(const std::string& vehicleid, const std::string& account) {
    return SelectDataFromSqliteDB<inspection_report>(
        "select * from inspection_report where vehicleid = @vehicleid and delete_dt is null and status = 2 "
        "and create_by = @account and date(create_dt) = date(@now) order by edit_dt desc limit 1",
        "getLastReportInfo", {},
        {{"@vehicleid", idValue(vehicleid)}, {"@account", account}, {"@now", nowText()}});
}

// Deleted reports are found too, since delete_dt is not tested. The repair result is worked out
// from the item rows on each call and replaces whatever the row held.
inspection_report getReportInfo(const std::string& inspectionid) {
    std::optional<inspection_report> report = SelectDataFromSqliteDB<inspection_report>(
        "select * from inspection_report where inspectionid = @inspectionid limit 1", "qor78", {},
        {{"@inspectionid", inspectionid}});
    // The caller gets a default report, not an empty optional, so a missing report shows only by
    // its unset fields.
    if (!report) return inspection_report();
    const SqliteParameters parameters{{"@inspectionid", inspectionid}};
    // Counts item rows where a unit has a driver defect that the repairer of the same unit has not
    // ticked. A repair on unit 1 does not settle a defect on unit 0.
    const int open = getCountTable("inspection_object",
                                   "inspectionid = @inspectionid and ((driver0 = 1 and repairer0 <> 1) or "
                                   "(driver1 = 1 and repairer1 <> 1) or (driver2 = 1 and repairer2 <> 1))",
                                   parameters);
    const int defects = getCountTable(
        "inspection_object", "inspectionid = @inspectionid and (driver0 = 1 or driver1 = 1 or driver2 = 1)",
        parameters);
    // 0 means something is still open, 1 that all defects are repaired, 2 that there were none.
    // Three defective rows with one open give 0; with none open they give 1.
    report->repairresult = open > 0 ? 0 : (defects == 0 ? 2 : 1);
    return std::move(*report);
}

std::optional<inspection_report2> initInspectionById(const std::string& inspectionid) {
    // The template id is taken from the oldest item row that is not deleted and has a positive
    // template. A subquery does this without multiplying the report by its item rows; it yields
    // null when no such row exists.
    std::optional<inspection_report2> report = SelectDataFromSqliteDB<inspection_report2>(
        "select r.*, (select o.templateid from inspection_object o where o.inspectionid = r.inspectionid "
        "and o.delete_dt is null and o.templateid > 0 order by o.create_dt asc limit 1) as templateid "
        "from inspection_report r where r.inspectionid = @inspectionid and r.delete_dt is null "
        "order by r.create_dt desc limit 1",
        "qor91", {}, {{"@inspectionid", inspectionid}});
    return report;
}

std::optional<inspection_object> getReportObjectInfoByInspectionid(const std::string& inspectionid) {
    // There is no ordering, so which of several item rows comes back is up to SQLite. Callers
    // should use only what is the same across the rows of a report.
    return SelectDataFromSqliteDB<inspection_object>(
        "select * from inspection_object where inspectionid = @inspectionid limit 1", "qor7101", {},
        {{"@inspectionid", inspectionid}});
}

std::vector<inspection_object> getInspectionItem(const std::string& inspectionid, std::optional<int> itemid) {
    return SelectDatasFromSqliteDB<inspection_object>(
        "select * from inspection_object where inspectionid = @inspectionid and itemid = @itemid",
        "getInspectionItem", {}, {{"@inspectionid", inspectionid}, {"@itemid", itemid}});
}

std::optional<vehicle> initVehicleById(const std::string& vehicleid) {
    if (vehicleid.empty()) return std::nullopt;
    return SelectDataFromSqliteDB<vehicle>(
        "select * from vehicle where vehicleid = @vehicleid and delete_dt is null order by create_dt desc limit 1",
        "qor95_2", {}, {{"@vehicleid", idValue(vehicleid)}});
}

std::optional<std::vector<inspection_template>> initTemplate(const std::string& vehicleid) {
    // No vehicle gives no value at all, while a vehicle without templates gives an empty list.
    // Callers can tell the two apart.
    if (vehicleid.empty()) return std::nullopt;
    return SelectDatasFromSqliteDB<inspection_template>(
        "select t.templateid as templateid, t.name as name, t.cancheckout as cancheckout, t.options as options "
        "from inspection_template t join v_vehicletemplate vt on vt.templateid = t.templateid "
        "where t.delete_dt is null and vt.vehicleid = @vehicleid order by t.templateid",
        "qor96", {}, {{"@vehicleid", idValue(vehicleid)}});
}

// ---- Report lists ------------------------------------------------------------------------------

std::vector<inspectionreportEx> getInspectionReport(const std::string& vehicleid, const std::string& timeFilter) {
    SqliteParameters parameters;
    std::string sql = std::string(kReportListSelect) + "where r.delete_dt is null";
    // An empty vehicle id lists the reports of all vehicles.
    if (!vehicleid.empty()) {
        sql += " and r.vehicleid = @vehicleid";
        parameters.emplace_back("@vehicleid", idValue(vehicleid));
    }
    // The time filter looks at the edit time while the list is sorted by creation time, so an old
    // report edited today passes the filter for today yet stands far down. The "r." ties the
    // column to the report in the joined query.
    const std::string time = timeCondition("r.edit_dt", timeFilter, false, parameters);
    if (!time.empty()) sql += " and " + time;
    sql += " order by r.create_dt desc";
    return SelectDatasFromSqliteDB<inspectionreportEx>(sql, "qor88", {}, parameters);
}

std::vector<inspectionobjectEx2> getdInspectionObjectsByReportIds(const std::vector<std::string>& inspectionids) {
    if (inspectionids.empty()) return {};
    // Only the two ids are selected, so the other fields of these rows are not filled and must not
    // be read.
    return selectByIds<inspectionobjectEx2>(
        "select inspectionid, inspobjectid from inspection_object where delete_dt is null "
        "and (driver0 = 1 or driver1 = 1 or driver2 = 1) and inspectionid in ({ids})",
        "getdInspectionObjectsByReportIds", inspectionids);
}

std::vector<inspectionreportEx2> getInspectionReport2(const std::string& vehicleid, const std::string& timeFilter) {
    const std::vector<inspectionreportEx> reports = getInspectionReport(vehicleid, timeFilter);
    std::vector<inspectionreportEx2> result;
    if (reports.empty()) return result;

    // Report ids as bound: the text as stored (report ids are text on both sides).
    std::vector<std::string> reportIds;
    // A report without an id has no item rows to ask for. It stays in the result and ends with the
    // state None.
    for (const auto& report : reports)
        if (report.inspectionid) reportIds.push_back(*report.inspectionid);
    std::vector<inspectionobjectEx2> defects;
    if (!reportIds.empty()) defects = getdInspectionObjectsByReportIds(reportIds);
    // Groups the defective rows by the report id exactly as stored, and the flat list beside it
    // feeds the link query.
    std::map<std::string, std::vector<std::string>> defectRowsOfReport;
    std::vector<std::string> defectRowIds;
    for (const auto& row : defects) {
        if (!row.inspectionid || !row.inspobjectid) continue;
        defectRowsOfReport[*row.inspectionid].push_back(*row.inspobjectid);
        defectRowIds.push_back(*row.inspobjectid);
    }
    // Links and request states are read once for all reports together; repairState then picks out
    // each report's own. Asking per report would repeat both queries for each line of the list.
    const std::vector<LinkRow> links = linksOf(defectRowIds);
    const auto requestStatus = requestObjectStatus(links);

    result.reserve(reports.size());
    for (const auto& report : reports) {
        inspectionreportEx2 row;
        ModelCopy::CopyProperty(report, row, true);
        const auto found = defectRowsOfReport.find(report.inspectionid.value_or(""));
        const std::vector<std::string> none;
        row.repaireStatus = repairState(found == defectRowsOfReport.end() ? none : found->second, links, requestStatus);
        result.push_back(std::move(row));
    }
    return result;
}

// Builds the same row as getInspectionReport2 for one report, but does not exclude a deleted one.
// If the report is not found, the result is a default row.
inspectionreportEx2 getInspectionReportEx2(const std::string& inspectionid) {
    const std::optional<inspectionreportEx> report = SelectDataFromSqliteDB<inspectionreportEx>(
        std::string(kReportListSelect) + "where r.inspectionid = @inspectionid limit 1", "getInspectionReportEx", {},
        {{"@inspectionid", inspectionid}});
    inspectionreportEx2 result;
    if (!report) return result;
    ModelCopy::CopyProperty(*report, result, true);
    std::vector<std::string> defectRowIds;
    // The item rows come from the joined trip query, so a row counts here only if its checklist
    // item exists. The list variant reads inspection_object alone.
    for (const auto& row : getTractorTruckByReportExForTrip(inspectionid)) {
        // The same test as in getdInspectionObjectsByReportIds: a row is defective when the driver
        // flag of at least one unit is 1.
        if (row.driver0 != 1 && row.driver1 != 1 && row.driver2 != 1) continue;
        if (row.inspobjectid) defectRowIds.push_back(*row.inspobjectid);
    }
    const std::vector<LinkRow> links = linksOf(defectRowIds);
    result.repaireStatus = repairState(defectRowIds, links, requestObjectStatus(links));
    return result;
}

std::vector<inspection_report> getInspectionReportForTrailer(const std::string& account,
                                                             const std::string& timeFilter) {
    SqliteParameters parameters{{"@account", account}};
    // Matches the driver without regard to case and takes only reports with at least one trailer.
    std::string sql =
        "select * from inspection_report where delete_dt is null and upper(driver) = upper(@account) "
        "and (trailer1id > 0 or trailer2id > 0)";
    // The true selects the 28-day reading of the last-month filter.
    const std::string time = timeCondition("edit_dt", timeFilter, true, parameters);
    if (!time.empty()) sql += " and " + time;
    sql += " order by create_dt desc";
    return SelectDatasFromSqliteDB<inspection_report>(sql, "qor88", {}, parameters);
}

// ---- Item rows of a report and the new checklist ----------------------------------------------

std::vector<inspectionobjectEx2> getTractorTruckByReportExForTrip(const std::string& inspectionid) {
    return getTractorTruckByReportsExForTrip({inspectionid});
}

// All ids go into one statement, not into slices, so that the list order holds across the reports.
std::vector<inspectionobjectEx2> getTractorTruckByReportsExForTrip(const std::vector<std::string>& inspectionids) {
    if (inspectionids.empty()) return {};
    SqliteParameters parameters;
    std::string ids;
    for (size_t i = 0; i < inspectionids.size(); ++i) {
        const std::string name = "@inspectionid" + std::to_string(i);
        ids += (i ? "," : "") + name;
        parameters.emplace_back(name, inspectionids[i]);
    }
    // The left join keeps item rows whose template entry is gone. Their options, itemtype and list
    // order are null, and SQLite sorts nulls first, so these rows lead the list.
    std::vector<inspectionobjectEx2> rows = SelectDatasFromSqliteDB<inspectionobjectEx2>(
        "select distinct c.itemid as itemid, c.name as name, c.nsc as nsc, c.trailer as trailer, "
        "t.options as options, t.itemtype as itemtype, o.status as status, o.code as code, "
        "o.inspobjectid as inspobjectid, o.templateid as templateid, o.driver0 as driver0, o.driver1 as driver1, "
        "o.driver2 as driver2, o.check1 as check1, o.check2 as check2, o.nc0 as nc0, o.nc1 as nc1, o.nc2 as nc2, "
        "o.dsubcodemm0 as dsubcodemm0, o.dsubcodemm1 as dsubcodemm1, o.dsubcodemm2 as dsubcodemm2, "
        "o.rsubcodemm0 as rsubcodemm0, o.rsubcodemm1 as rsubcodemm1, o.rsubcodemm2 as rsubcodemm2, "
        "o.create_dt as create_dt, o.forwardto as forwardto, o.repairer0 as repairer0, o.repairer1 as repairer1, "
        "o.repairer2 as repairer2, o.inspectionid as inspectionid, o.edit_dt as edit_dt, 0 as local_status "
        "from checklist_item c, inspection_object o, inspection_report r "
        "left join template_object t on t.templateid = o.templateid and t.itemid = o.itemid "
        "where o.delete_dt is null and c.itemid = o.itemid and r.inspectionid = o.inspectionid "
        "and o.inspectionid in (" + ids + ") order by t.listorder asc",
        "getTractorTruckByReportExForTrip", {}, parameters);
    // foldItemType needs the template's itemtype that the query has just filled, as its fallback.
    for (auto& row : rows) {
        row.FixedOptions();
        foldItemType(row);
    }
    return rows;
}

std::vector<inspectionobjectEx2> getTractorTruck(std::optional<int> vehicleid, std::optional<int> templateid,
                                                 const std::string& inspectionid) {
    if (!vehicleid) return {};
    SqliteParameters parameters{{"@vehicleid", vehicleid}, {"@templateid", templateid}};
    // These rows describe a checklist not yet filled in: both ids are '-1', the units start from
    // the item's nsc value and the sub-codes are empty. The derived table d marks items with a
    // noted request for this vehicle. When noted is 1, notescolor is itemtype + 1, so type 2 gives
    // 3, and a missing type gives 0.
    std::string sql =
        "select distinct c.itemid as itemid, c.name as name, c.nsc as nsc, c.trailer as trailer, "
        "t.options as options, t.templateid as templateid, t.itemtype as itemtype, t.forwardto as forwardto, "
        "'-1' as inspobjectid, '-1' as inspectionid, 0 as check1, 0 as check2, "
        "0 as repairer0, 0 as repairer1, 0 as repairer2, c.nsc as nc0, c.nsc as nc1, c.nsc as nc2, "
        "'' as dsubcodemm0, '' as dsubcodemm1, '' as dsubcodemm2, "
        "'' as rsubcodemm0, '' as rsubcodemm1, '' as rsubcodemm2, null as create_dt, null as edit_dt, "
        "case when d.noted is null or d.noted = 0 then 0 when d.noted = 1 then coalesce(t.itemtype + 1, 0) "
        "else 0 end as notescolor, "
        "case when d.noted is null or d.noted = 0 then 0 else 1 end as noted "
        "from checklist_item c "
        "left join template_object t on t.itemid = c.itemid "
        "left join v_vehicletemplate vt on vt.templateid = t.templateid "
        "left join (select ro.itemid as itemid, ro.noted as noted from request_object ro "
        "where ro.delete_dt is null and ro.status = 3 and ro.requestid in (select mr.requestid from "
        "maintenance_request mr where mr.delete_dt is null and mr.vehicleid = @vehicleid)) d on d.itemid = c.itemid "
        "where t.delete_dt is null and vt.vehicleid = @vehicleid and t.templateid = @templateid";
    // Only a whole number from 0 up narrows the query. The '-1' that new rows carry as their
    // inspectionid therefore adds no condition.
    if (const auto report = WholeNumberOf(inspectionid); !inspectionid.empty() && report && *report >= 0) {
        sql += " and t.inspectionid = @inspectionid";
        parameters.emplace_back("@inspectionid", inspectionid);
    }
    sql += " order by t.listorder asc";
    std::vector<inspectionobjectEx2> rows =
        SelectDatasFromSqliteDB<inspectionobjectEx2>(sql, "getTractorTruck", {}, parameters);

    std::vector<inspectionobjectEx2> result;
    // Maps an item id to its index in the result. An item can come back several times, because
    // each matching request item joins as a row of its own.
    std::map<int, size_t> placeOfItem;
    for (auto& row : rows) {
        row.FixedOptions();
        SubcodeMMGroup group;
        // Replaces the empty dsubcodemm0 of the select with the defect sub-codes loaded for this
        // item and template.
        group.loadFromItemID(row.itemid, ItemUseType::DEFECT, row.templateid);
        row.dsubcodemm0 = group.getDsubcodemm();
        const int item = row.itemid.value_or(-1);
        // The stored index is the size before the push, which is exactly where a new row lands.
        // Rows without an item id share the key -1 and so fold into one.
        const auto [place, added] = placeOfItem.emplace(item, result.size());
        // The first row fixes the place and so keeps the template's order. A later one takes that
        // same place only with a higher notescolor: 0 and then 3 leaves the second row, and on a
        // tie the first stays.
        if (added) result.push_back(std::move(row));
        else if (row.notescolor > result[place->second].notescolor) result[place->second] = std::move(row);
    }
    return result;
}

// ---- Additional drivers -------------------------------------------------------------------------

std::optional<t_report_additional_info> getAdditionalInfoByReportId(const std::string& inspectionid) {
    // If a report has several of these rows, the one edited last counts.
    return SelectDataFromSqliteDB<t_report_additional_info>(
        "select * from t_report_additional_info where inspectionid = @inspectionid order by edit_dt desc limit 1",
        "getUsersByReportId", {}, {{"@inspectionid", inspectionid}});
}

std::vector<t_user> getUsersByReportAdditionalInfo(const std::optional<t_report_additional_info>& info) {
    if (!info) return {};
    std::vector<std::string> accounts;
    for (const std::string& account : info->signDriverAccountsList())
        if (!account.empty()) accounts.push_back(account);
    // Stops before an empty "in ()" query when the list held only empty entries.
    if (accounts.empty()) return {};

    SqliteParameters parameters;
    std::string names;
    for (size_t i = 0; i < accounts.size(); ++i) {
        const std::string name = "@account" + std::to_string(i);
        // Both sides are lowered in SQL, and the match below ignores case too, so an account finds
        // its user however either one is written.
        names += (i ? ",lower(" : "lower(") + name + ")";
        parameters.emplace_back(name, accounts[i]);
    }
    const std::vector<t_user> users =
        SelectDatasFromSqliteDB<t_user>("select * from t_user where lower(faccount) in (" + names + ")", "qor79", {},
                                        parameters);
    // Rebuilt in the order of the signed accounts, since the query promises none. Accounts without
    // a stored user are left out, and one listed twice appears twice.
    std::vector<t_user> result;
    for (const std::string& account : accounts) {
        const auto found = std::find_if(users.begin(), users.end(), [&account](const t_user& user) {
            return user.faccount && ValueText::equalsIgnoreCase(*user.faccount, account);
        });
        if (found != users.end()) result.push_back(*found);
    }
    return result;
}

std::vector<t_user> getUsersByReportId(const std::string& inspectionid) {
    return getUsersByReportAdditionalInfo(getAdditionalInfoByReportId(inspectionid));
}

// ---- Item notes --------------------------------------------------------------------------------

std::vector<inspection_notesEx> initInspectionNotes(const std::string& inspobjectid, std::optional<int> /*templateid*/,
                                                    std::optional<int> vehicleid, std::optional<int> itemid) {
    // Notes hang on a saved item row, so without an item or a row id there is nothing to read.
    if (!itemid || *itemid < 0 || inspobjectid.empty()) return {};
    return SelectDatasFromSqliteDB<inspection_notesEx>(
        "select * from v_notes_history2 where itemid = @itemid and vehicleid = @vehicleid "
        "and inspobjectid = @inspobjectid order by create_dt desc",
        "initInspectionNotes qor106", {},
        {{"@itemid", itemid}, {"@vehicleid", vehicleid}, {"@inspobjectid", inspobjectid}});
}

std::vector<inspection_notesEx> initInspectionNotesHistory(std::optional<int> vehicleid, std::optional<int> itemid) {
    // Rows whose text is the placeholder are filtered out. So are rows with null notes, because
    // "<>" against null is not true in SQL.
    SqliteParameters parameters{{"@vehicleid", vehicleid}, {"@placeholder", std::string(kNotesPlaceholder)}};
    std::string sql;
    // With an item the history comes from one view, without it from another that is filtered by
    // vehicle alone. @itemid is added only in the branch whose statement names it.
    if (itemid) {
        sql = "select * from v_notes_history2 where itemid = @itemid and vehicleid = @vehicleid";
        parameters.emplace_back("@itemid", itemid);
    } else {
        sql = "select * from v_notes_history3 where vehicleid = @vehicleid";
    }
    // Both branches end inside a "where", so this condition can follow either.
    sql += " and notes <> @placeholder order by create_dt desc";
    return SelectDatasFromSqliteDB<inspection_notesEx>(sql, "initInspectionNotesHistory qor106", {}, parameters);
}

bool hasInspectionNotes(const std::string& inspectionid, std::optional<int> vehicleid, std::optional<int> itemid) {
    SqliteParameters parameters{{"@itemid", itemid}, {"@vehicleid", vehicleid}};
    // The subquery limits the notes to existing item rows. With a report id these are the rows of
    // that report; with an empty one, the rows of any report.
    std::string rows = "select o.inspobjectid from inspection_object o";
    if (!inspectionid.empty()) {
        rows += " where o.inspectionid = @inspectionid";
        parameters.emplace_back("@inspectionid", inspectionid);
    }
    // Deleted notes do not count. Placeholder texts do, unlike in initInspectionNotesHistory, so
    // this can be true while the history shows nothing.
    return getCountTable("inspection_notes",
                         "delete_dt is null and itemid = @itemid and vehicleid = @vehicleid and inspobjectid in (" +
                             rows + ")",
                         parameters) > 0;
}

}  // namespace QorSqliteTool
