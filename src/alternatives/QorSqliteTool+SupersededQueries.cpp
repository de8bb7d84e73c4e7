// Earlier single-statement reads, the database maintenance operations and the bookkeeping
// probes of the superseded synchronisation.
#include <exception>
#include <string>
#include <vector>

#include "alternatives/QorSqliteTool+SupersededReads.h"
#include "data/DateTime.h"
#include "data/FileTool.h"
#include "data/IdKey.h"
#include "data/QorVar.h"
#include "data/ValueText.h"
#include "data/SqliteDataReader.h"
#include "data/SqliteHelper.h"
#include "data/StringUtil.h"
#include "data/VarnuEnum.h"

#include <sqlite3.h>

namespace QorSqliteTool {
namespace {

using VarnuEnum::LogLevel;

// Runs fixed SQL against the local database, with the callers' values bound as parameters, and
// hands rows back as model lists, one optional model or a value picked up by a reader callback.
// Such a callback writes into a local captured by reference, so the local's starting value is the
// answer when no row arrives. OpenConnection and ZipDataBase act on the one shared connection and
// look at QorVar::isAsyncing before closing it. Cut-off times use this fixed-width format, largest
// unit first, so that comparing them as text orders them by time.
constexpr const char* kTimeFormat = "yyyy-MM-dd HH:mm:ss";

// An id as the caller passes it: bound as the number it reads as, else as its text.
SqlValue idValue(const std::string& id) {
    // SQLite holds the integer 12 and the text '12' to be different unless a column's affinity
    // converts one of them, so an id that reads as a number must be bound as one to match in views
    // and expressions too.
    if (const auto number = WholeNumberOf(id)) return *number;
    return id;
}

// The time of day is kept: with days = 2 on the 10th at 08:00:00 the cut-off is the 8th at
// 08:00:00, not midnight.
std::string cutOff(int days) { return DateTime::now().addDays(-days).format(kTimeFormat); }

// Not waiting for upload.
std::string uploaded(const std::string& alias) { return "coalesce(" + alias + ".local_status, 0) <= 0"; }

}  // namespace

// ---- Small reads and probes -------------------------------------------------------------------

std::vector<category> getDepartment(const std::string& vehicleid) {
    // A unit may have several rows in vehicle_category; the limit takes one category without any
    // set order. A unit without a category gives an empty list.
    return SelectDatasFromSqliteDB<category>(
        "select * from category where id in (select categoryid from vehicle_category where vehicleid = @vehicleid) "
        "limit 1",
        "qor72", {}, {{"@vehicleid", idValue(vehicleid)}});
}

std::vector<checklist_item_category> getItemCategory() {
    return SelectDatasFromSqliteDB<checklist_item_category>("select * from checklist_item_category", "qor73");
}

std::vector<checklist_item_category> initItemCategory1() {
    return SelectDatasFromSqliteDB<checklist_item_category>("select * from checklist_item_category order by name asc",
                                                            "qor102");
}

std::vector<checklist_item> getCheckListItem() {
    // There is no delete_dt condition here, so soft-deleted items are listed too, unlike in
    // initLic and getUsers1.
    return SelectDatasFromSqliteDB<checklist_item>("select * from checklist_item order by create_dt desc", "qor71");
}

std::vector<trailer> initLic() {
    return SelectDatasFromSqliteDB<trailer>("select * from trailer where delete_dt is null order by trailerlic asc",
                                            "qor94");
}

std::vector<config> getConfigs() {
    return SelectDatasFromSqliteDB<config>("select * from config limit 1", "getLocalDownloadTables");
}

std::vector<t_user> getUsers1() {
    return SelectDatasFromSqliteDB<t_user>("select * from t_user where delete_dt is null order by faccount",
                                           "getUsers");
}

bool hasOtherNotes(const std::string& inspobjectid, const std::string& vehicleid, const std::string& itemid) {
    // All three ids must match on the same note. The item row's id is bound as text just as given,
    // while the other two go through idValue.
    return getCountTable("v_notes_history", "itemid = @itemid and vehicleid = @vehicleid and inspobjectid = @inspobjectid",
                         {{"@itemid", idValue(itemid)},
                          {"@vehicleid", idValue(vehicleid)},
                          {"@inspobjectid", inspobjectid}}) > 0;
}

bool hasNewNotes(const std::string& inspobjectid, const std::string& itemid) {
    bool found = false;
    // datetime() brings both sides to the same form before they are compared. The test is strict:
    // a note written in the very second of the row's edit is not new. A missing row or edit time
    // makes the comparison NULL, so no row comes back and found stays false.
    SelectDatasFromSqliteDB(
        "select 1 from v_notes_history n where n.itemid = @itemid and datetime(n.create_dt) > "
        "(select datetime(o.edit_dt) from inspection_object o where o.inspobjectid = @inspobjectid "
        "and o.itemid = @itemid limit 1) limit 1",
        "hasNewNotes", [&found](SqliteDataReader* reader) { found = reader && reader->Read(); },
        {{"@itemid", idValue(itemid)}, {"@inspobjectid", inspobjectid}});
    return found;
}

std::optional<checklist_item_subcodes> getItemSubcodeInfo(const std::string& subcodeid) {
    return SelectDataFromSqliteDB<checklist_item_subcodes>(
        "select * from checklist_item_subcodes where subcodeid = @subcodeid and delete_dt is null "
        "order by subcode asc limit 1",
        "getItemSubcodeInfo", {}, {{"@subcodeid", idValue(subcodeid)}});
}

std::optional<std::string> getSubcode(const std::string& subcodeid) {
    std::optional<std::string> code;
    SelectDatasFromSqliteDB(
        "select subcode from checklist_item_subcodes where subcodeid = @subcodeid limit 1", "getSubcode",
        [&code](SqliteDataReader* reader) {
            // A missing row and a row whose code is NULL both leave the result empty; the null
            // test has to come before the column is read.
            if (reader && reader->Read() && !reader->IsDBNull(0)) code = reader->GetString(0);
        },
        {{"@subcodeid", idValue(subcodeid)}});
    return code;
}

std::vector<checkout_history> getCheckoutHistory(const std::string& account) {
    return SelectDatasFromSqliteDB<checkout_history>(
        "select * from checkout_history where edit_by = @account and edit_dt > @cutoff and checkout_time is not null "
        "group by vehicleid order by edit_dt desc",
        "getCheckoutHistory", {}, {{"@account", account}, {"@cutoff", cutOff(60)}});
}

// date() drops the time of day, so a booking from the 1st at 18:00 to the 3rd at 08:00 counts on
// all three days. A booking without a start or an end fails the comparison and is left out. A unit
// with two matching bookings is listed twice.
std::vector<booking> getBookingVehicles1() {
    // Today is the app clock's local day, bound: SQLite's own 'now' is UTC.
    return SelectDatasFromSqliteDB<booking>(
        "select vehicleid from booking where delete_dt is null and date(fromdatetime) <= @today "
        "and date(enddatetime) >= @today order by id desc",
        "getBookingVehicles", {}, {{"@today", DateTime::now().format("yyyy-MM-dd")}});
}

std::optional<checklist_itemEx2> loadItemForNonSubcode(std::optional<int> itemid, std::optional<int> templateid) {
    // The type comes from a subquery rather than a join, so an item the template lacks still gives
    // its row, with toitemtype NULL.
    return SelectDataFromSqliteDB<checklist_itemEx2>(
        "select c.*, (select t.itemtype from template_object t where t.templateid = @templateid "
        "and t.itemid = c.itemid limit 1) as toitemtype "
        "from checklist_item c where c.itemid = @itemid and c.delete_dt is null limit 1",
        "loadFromItemIDForNonSubcode", {}, {{"@itemid", itemid}, {"@templateid", templateid}});
}

std::string getAttachmentsPathByContext() { return getAttachmentsPath(); }

// ---- Maintenance ------------------------------------------------------------------------------

bool EqualViewColumnType(const std::string& tablename, const std::string& column, const std::string& type) {
    bool equal = false;
    // With "limit 0" the statement still describes its columns but reads no rows, so the check
    // costs the same on a large table.
    SelectDatasFromSqliteDB(
        "select * from " + SqlText::quotedName(tablename) + " limit 0", "HasViewColumn",
        [&](SqliteDataReader* reader) {
            if (!reader) return;
            for (int i = 0; i < reader->FieldCount(); ++i) {
                if (StringUtil::Trimmed(reader->GetName(i)) != column) continue;
                // SQLite gives no declared type for a view column that is an expression, which
                // makes the answer false. The whole declaration is compared: "varchar(20)" equals
                // "VARCHAR(20)" but not "VARCHAR".
                const char* declared = sqlite3_column_decltype(reader->statement(), i);
                equal = declared && ValueText::equalsIgnoreCase(declared, type);
                return;
            }
        });
    return equal;
}

bool OpenConnection() {
    if (QorVar::isAsyncing) {
        FileTool::FileLog("OpenConnection refused: a synchronisation holds the shared connection", LogLevel::Warn);
        return false;
    }
    // The lock covers both the closing and the replacement, so no other holder of this lock sees
    // the closed helper in between.
    std::lock_guard guard(_sqliteHelperLock);
    if (_sqliteHelper) _sqliteHelper->CloseConnection();
    _sqliteHelper = std::make_shared<SqliteHelper>(connectionString());
    return true;
}

bool DelOldData(int days) {
    const SqliteParameters cut{{"@cutoff", cutOff(days)}};
    // Reports last edited before the cut-off, uploaded, with every item row uploaded; requests
    // likewise, closed or cancelled.
    const std::string oldReports =
        "select r.inspectionid from inspection_report r where r.edit_dt < @cutoff and " + uploaded("r") +
        " and not exists (select 1 from inspection_object q where q.inspectionid = r.inspectionid and not (" +
        uploaded("q") + "))";
    // Status 6 or 7 is required besides age and upload state, so an open request stays however old
    // it is.
    const std::string oldRequests =
        "select m.requestid from maintenance_request m where m.edit_dt < @cutoff and m.status in (6, 7) and " +
        uploaded("m") + " and not exists (select 1 from request_object q where q.requestid = m.requestid and not (" +
        uploaded("q") + "))";
    // Item rows must go before their reports, and request objects before their requests. With days
    // = 30, a report edited 40 days ago may have an item row edited 5 days ago; that row is found
    // only through its report, and would be left behind if the report went first. Rows with no
    // edit time fail the age test.
    const std::vector<std::string> statements{
        "delete from inspection_object where " + uploaded("inspection_object") +
            " and (edit_dt < @cutoff or inspectionid in (" + oldReports + "))",
        "delete from inspection_report where inspectionid in (" + oldReports + ")",
        "delete from request_object where " + uploaded("request_object") +
            " and (edit_dt < @cutoff or requestid in (" + oldRequests + "))",
        "delete from maintenance_request where requestid in (" + oldRequests + ")",
        "delete from checkout_history where edit_dt < @cutoff and " + uploaded("checkout_history"),
        "delete from checkout where edit_dt < @cutoff and " + uploaded("checkout"),
    };
    // Each statement takes its own parameter set, so the same cut-off is repeated once per
    // statement.
    return updateDataToSqliteDB(statements, "DelOldData", std::vector<SqliteParameters>(statements.size(), cut));
}

void ZipDataBase() {
    std::shared_ptr<SqliteHelper> helper;
    try {
        // The helper is declared outside the try so that the connection can still be closed below
        // when compacting fails; if GetHelper itself throws, it stays null and there is nothing to
        // close.
        helper = GetHelper();
        helper->ExecuteZipDataBase();
    } catch (const std::exception& e) {
        FileTool::FileLog(std::string("ZipDb==>ZipDb\r\n") + e.what(), LogLevel::Error);
    }
    if (helper && !QorVar::isAsyncing) helper->CloseConnection();
}

void rebootapp() {}

// ---- Bookkeeping -------------------------------------------------------------------------------

bool isSynUploadData() {
    if (getCountTable("t_upload_table") == 0) return true;
    std::optional<double> hours;
    SelectDatasFromSqliteDB(
        "select (julianday(@now) - julianday(pickdate)) * 24 from t_upload_table where pickdate is not null "
        "order by pickdate desc limit 1",
        "isSynUploadData",
        [&hours](SqliteDataReader* reader) {
            if (reader && reader->Read() && !reader->IsDBNull(0)) hours = reader->GetDouble(0);
        },
        {{"@now", DateTime::now().format(kTimeFormat)}});
    // julianday counts in days, hence the factor 24: a pick at 09:30 seen at 10:15 gives 0.75 and
    // is not due, at 10:45 it gives 1.25 and is. When rows exist but none has a pick date, hours
    // stays empty and the answer is false.
    return hours && *hours >= 1.0;
}

std::string getLastSynTime() {
    std::optional<DateTime> newest;
    SelectDatasFromSqliteDB(
        "select pickdate from t_download_table order by pickdate desc limit 1", "getLocalDownloadTables",
        [&newest](SqliteDataReader* reader) {
            // SQLite sorts NULL last in descending order, so a NULL in the first row means that no
            // row has a pick date.
            if (reader && reader->Read() && !reader->IsDBNull(0)) newest = reader->GetDateTime(0);
        });
    return newest ? newest->format("yyyy-MM-ddTHH:mm:ss") : "";
}

}  // namespace QorSqliteTool
