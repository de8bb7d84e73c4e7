// The earlier local reads, the database maintenance, the safety-incident records and the
// earlier item, report and help reads, on a copy of the seed database with the demo fleet.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "alternatives/QorSqliteTool+SupersededReads.h"
#include "operations/OperationsFixture.h"
#include "operations/QorSqliteTool+Queries.h"

namespace operations_test {
namespace {

// Each test writes its rows with plain SQL, calls a read or write of Q (or its api() twin), then
// checks the returned rows or asks the tables by SQL. The seed database and demo fleet already
// hold rows, so a test that needs exact contents empties the table first, while others use ids
// with a prefix of their own and filter on it. Times are made relative to the current clock, so
// the age limits hold on whatever day the tests run.
class SupersededReadsTest : public OperationsTest {
protected:
    // An item row of report `report` on `item` edited at `edited`, with that local status.
    void itemRow(const std::string& id, const std::string& report, int item, const std::string& edited, int status,
                 int driver0 = 0) {
        // The values are pasted into the statement between quotes, so an id, report or time given
        // here must hold no apostrophe. The template is fixed at 1, and driver0 matters only to
        // the repair-state test.
        exec("insert into inspection_object (inspobjectid, inspectionid, itemid, templateid, driver0, edit_dt, "
             "local_status) values ('" + id + "', '" + report + "', " + std::to_string(item) + ", 1, " +
             std::to_string(driver0) + ", '" + edited + "', " + std::to_string(status) + ")");
    }
    // Creation and edit time are the same text, so a row is equally old by either column. The
    // vehicle name and driver are fixed whatever vehicle is passed.
    void report(const std::string& id, int vehicle, const std::string& edited, int status) {
        exec("insert into inspection_report (inspectionid, vehicleid, vehiclename, driver, status, create_dt, edit_dt, "
             "local_status) values ('" + id + "', " + std::to_string(vehicle) + ", 'T-101', 'driver1', 2, '" + edited +
             "', '" + edited + "', " + std::to_string(status) + ")");
    }
};

// With the argument 0, rows edited an hour ago are already old enough to go, so age plays no part
// here and what stays is decided by local_status, by the request's status and by rows that still
// wait.
TEST_F(SupersededReadsTest, DelOldDataKeepsWhatWaitsForUploadAndTheReportsOfIt) {
    const std::string old = timeText(-3600);
    report("R-UP", 101, old, 0);         // uploaded, its rows uploaded: goes
    itemRow("O-UP", "R-UP", 1, old, 0);
    report("R-HALF", 101, old, 0);       // uploaded, one row still waiting: stays with that row
    itemRow("O-HALF-SENT", "R-HALF", 1, old, 0);
    itemRow("O-HALF-WAIT", "R-HALF", 2, old, 2);
    report("R-NEW", 101, old, 1);        // waiting itself: stays
    // M-CLOSED has status 6 and local_status 0, so it goes. M-PENDING has local_status 1 and
    // stays. M-OPEN has local_status 0 too, yet it stays: its status is 3, and the object Q-WAIT
    // under it still waits.
    exec("insert into maintenance_request (requestid, vehicleid, status, edit_dt, local_status) values "
         "('M-CLOSED', 101, 6, '" + old + "', 0), ('M-OPEN', 101, 3, '" + old + "', 0), "
         "('M-PENDING', 101, 7, '" + old + "', 1)");
    exec("insert into request_object (reqobjectid, requestid, itemid, edit_dt, local_status) values "
         "('Q-CLOSED', 'M-CLOSED', 1, '" + old + "', 0), ('Q-WAIT', 'M-OPEN', 1, '" + old + "', 2)");
    exec("insert into checkout_history (id, vehicleid, edit_dt, local_status) values ('H-SENT', 101, '" + old +
         "', 0), ('H-WAIT', 101, '" + old + "', 1)");

    ASSERT_TRUE(Q::DelOldData(0));

    const auto ids = [this](const std::string& sql) { return column(sql); };
    // The prefix in the filter keeps seeded reports out of the answer, and the ordering gives a
    // fixed sequence to compare with the vector.
    EXPECT_EQ(ids("select inspectionid from inspection_report where inspectionid like 'R-%' order by 1"),
              (std::vector<std::string>{"R-HALF", "R-NEW"}));
    // Item rows are judged one by one: O-HALF-SENT goes although its report R-HALF is kept for the
    // sake of O-HALF-WAIT. A kept report may therefore have fewer item rows than before.
    EXPECT_EQ(ids("select inspobjectid from inspection_object where inspobjectid like 'O-%'"),
              (std::vector<std::string>{"O-HALF-WAIT"}));
    EXPECT_EQ(ids("select requestid from maintenance_request where requestid like 'M-%' order by 1"),
              (std::vector<std::string>{"M-OPEN", "M-PENDING"}));
    EXPECT_EQ(ids("select reqobjectid from request_object where reqobjectid like 'Q-%'"),
              (std::vector<std::string>{"Q-WAIT"}));
    EXPECT_EQ(ids("select id from checkout_history where id like 'H-%'"), (std::vector<std::string>{"H-WAIT"}));
}

// The helper is taken before anything else so that both calls can be compared with it: a refused
// call must leave that same helper in place and open, while an accepted one must close it and put
// another in its place.
TEST_F(SupersededReadsTest, OpenConnectionIsRefusedWhileASynchronisationHoldsTheSharedOne) {
    const auto shared = Q::GetInstanceHelper();
    QorVar::isAsyncing = true;
    EXPECT_FALSE(Q::OpenConnection());
    EXPECT_EQ(Q::GetInstanceHelper(), shared);
    EXPECT_TRUE(shared->IsOpen());
    // The flag is shared state outside the fixture. It has to be cleared before the second call,
    // which would otherwise be refused like the first.
    QorVar::isAsyncing = false;
    EXPECT_TRUE(Q::OpenConnection());
    EXPECT_NE(Q::GetInstanceHelper(), shared);
    EXPECT_FALSE(shared->IsOpen());
}

// The window is open at its old end: a checkout exactly 60 days old is out, and one a second
// younger is in.
TEST_F(SupersededReadsTest, CheckoutHistoryIsSixtyDaysToTheSecondOneRowPerUnit) {
    exec("delete from checkout_history");
    const std::string edge = DateTime::now().addDays(-60).format("yyyy-MM-dd HH:mm:ss");
    const std::string inside = DateTime::now().addDays(-60).addSeconds(1).format("yyyy-MM-dd HH:mm:ss");
    // One row for each rule. Row a lies on the edge and is left out, b is just inside, and c has
    // no checkout time, so its fresh edit time does not help it. Rows d, e and f are three
    // checkouts of unit 104, and g belongs to another driver.
    exec("insert into checkout_history (id, vehicleid, edit_by, edit_dt, checkout_time) values "
         "('a', 101, 'driver1', '" + edge + "', '" + edge + "'), "
         "('b', 102, 'driver1', '" + inside + "', '" + inside + "'), "
         "('c', 103, 'driver1', '" + nowText() + "', null), "
         "('d', 104, 'driver1', '" + timeText(-10) + "', '" + timeText(-10) + "'), "
         "('e', 104, 'driver1', '" + timeText(-20) + "', '" + timeText(-20) + "'), "
         "('f', 104, 'driver1', '" + timeText(-30) + "', '" + timeText(-30) + "'), "
         "('g', 105, 'driver2', '" + nowText() + "', '" + nowText() + "')");
    std::vector<int> units;
    for (const auto& row : Q::getCheckoutHistory("driver1")) units.push_back(row.vehicleid.value_or(0));
    // Unit 104 appears once for its three rows. Its latest checkout is ten seconds old and that of
    // unit 102 almost sixty days, so the newest comes first.
    EXPECT_EQ(units, (std::vector<int>{104, 102}));
}

// A booking counts for today when it overlaps any part of the calendar day, whatever the hour of
// the call. Booking 1 still counts at noon though it ended at 00:05.
TEST_F(SupersededReadsTest, TodaysBookingsIncludeOneEndingJustAfterMidnightAndOneStartingLate) {
    exec("delete from booking");
    const std::string today = DateTime::now().format("yyyy-MM-dd");
    const std::string yesterday = DateTime::now().addDays(-1).format("yyyy-MM-dd");
    const std::string tomorrow = DateTime::now().addDays(1).format("yyyy-MM-dd");
    // Booking 3 ends one second before today begins and is left out. Booking 4 lies wholly within
    // today but carries a deletion time, so it is left out as well.
    exec("insert into booking (id, vehicleid, fromdatetime, enddatetime, delete_dt) values "
         "(1, 101, '" + yesterday + " 20:00:00', '" + today + " 00:05:00', null), "
         "(2, 102, '" + today + " 23:50:00', '" + tomorrow + " 08:00:00', null), "
         "(3, 103, '" + yesterday + " 08:00:00', '" + yesterday + " 23:59:59', null), "
         "(4, 104, '" + today + " 08:00:00', '" + today + " 09:00:00', '" + today + " 07:00:00')");
    std::vector<int> units;
    for (const auto& row : Q::getBookingVehicles1()) {
        units.push_back(row.vehicleid.value_or(0));
        // The stored bookings all have a start time, but the returned rows do not carry it. A
        // caller that needs the time cannot take it from this read.
        EXPECT_FALSE(row.fromdatetime.has_value());
    }
    EXPECT_EQ(units, (std::vector<int>{102, 101}));
}

TEST_F(SupersededReadsTest, SmallReadsAndProbes) {
    writeQueryTables();
    // Subcode 9001 is stored twice, and its deleted row has the code that sorts first, so a read
    // that forgot the deletion time could answer A. Subcode 9002 has a deleted row only.
    exec("insert into checklist_item_subcodes (subcodeid, subcode, name, itemid, delete_dt) values "
         "(9001, 'B', 'later', 1, null), (9001, 'A', 'gone', 1, '2020-01-01 00:00:00'), "
         "(9002, 'Z', 'deleted only', 1, '2020-01-01 00:00:00')");
    ASSERT_TRUE(Q::getItemSubcodeInfo("9001"));
    EXPECT_EQ(Q::getItemSubcodeInfo("9001")->subcode, "B");
    EXPECT_FALSE(Q::getItemSubcodeInfo("9002"));
    // The two reads differ on deleted rows: getItemSubcodeInfo passes over them and finds nothing
    // for 9002, while getSubcode still answers its code. Only an id without a row leaves
    // getSubcode empty.
    EXPECT_EQ(Q::getSubcode("9002"), "Z");
    EXPECT_FALSE(Q::getSubcode("424242"));

    itemRow("O-NOTES", "R-NOTES", 7, timeText(-60), 0);
    // The note is 30 seconds old and the item row was edited 60 seconds ago, so the note counts as
    // new until the row's edit time is moved.
    exec("insert into inspection_notes (id, inspobjectid, itemid, vehicleid, notes, create_dt) values "
         "('N1', 'O-NOTES', 7, 101, 'note', '" + timeText(-30) + "')");
    EXPECT_TRUE(Q::hasOtherNotes("O-NOTES", "101", "7"));
    // The unit is part of the match: the same row and item asked for unit 102 have no note.
    EXPECT_FALSE(Q::hasOtherNotes("O-NOTES", "102", "7"));
    EXPECT_TRUE(Q::hasNewNotes("O-NOTES", "7"));
    // Moving the edit time to now makes the 30-second-old note the older of the two. The steps
    // after it cover the cases with nothing to compare: a null edit time and a row that does not
    // exist both answer false.
    exec("update inspection_object set edit_dt = '" + nowText() + "' where inspobjectid = 'O-NOTES'");
    EXPECT_FALSE(Q::hasNewNotes("O-NOTES", "7"));
    exec("update inspection_object set edit_dt = null where inspobjectid = 'O-NOTES'");
    EXPECT_FALSE(Q::hasNewNotes("O-NOTES", "7"));
    EXPECT_FALSE(Q::hasNewNotes("no-such-row", "7"));

    // The expected type is read from the schema itself, so this check holds however the column's
    // type is spelled there.
    EXPECT_TRUE(Q::EqualViewColumnType("checkout_history", "vehicleid", value(
        "select type from pragma_table_info('checkout_history') where name = 'vehicleid'")));
    // The probe is expected to answer false for a column name in other letter case, although
    // SQLite ignores case in names. A table that does not exist also gives false rather than an
    // error.
    EXPECT_FALSE(Q::EqualViewColumnType("checkout_history", "VehicleId", "INTEGER"));
    EXPECT_FALSE(Q::EqualViewColumnType("no such table", "id", "INTEGER"));

    // getConfigs returns one row at most: an empty table gives 0, and a table of five rows would
    // give 1.
    ASSERT_EQ(Q::getConfigs().size(), std::min<size_t>(1, static_cast<size_t>(countRows("config"))));
    EXPECT_EQ(static_cast<int>(Q::initLic().size()), countRows("trailer", "delete_dt is null"));
    EXPECT_EQ(static_cast<int>(Q::getUsers1().size()), countRows("t_user", "delete_dt is null"));
}

TEST_F(SupersededReadsTest, ASafetyIncidentsUpdateStampsBothTimesAndAccidentDeletesGoUp) {
    exec("delete from driver_saftyincident");
    // This is the only row once the table is emptied, so the next incident gets id 42, one above
    // it. The checks below rely on that number.
    exec("insert into driver_saftyincident (id, notes, vehicleid, create_dt) values (41, 'older', 101, '2020-01-01 "
         "00:00:00')");
    // The note holds both kinds of quote, which must reach the table unchanged. The coordinates
    // must be stored as numbers, which the typeof check tells apart from numeric text.
    ASSERT_TRUE(Q::NewSafetyIncident(2, "it's \"icy\"", 53.5461, -113.4938, "driver1", "driver1", "101"));
    EXPECT_EQ(value("select notes from driver_saftyincident where id = 42"), "it's \"icy\"");
    EXPECT_EQ(value("select typeof(lat) || ',' || typeof(lng) from driver_saftyincident where id = 42"), "real,real");
    EXPECT_NE(value("select ifnull(qorguid, '') from driver_saftyincident where id = 42"), "");
    ASSERT_TRUE(Q::UpdateSafetyIncident(41, 3, "changed", 1.5, 2.5, "driver1", "driver2", "101"));
    // The creation time is overwritten with the time of the change.
    EXPECT_EQ(value("select (create_dt = edit_dt) || ',' || (create_dt > '2020-01-01 00:00:00') from "
                    "driver_saftyincident where id = 41"),
              "1,1");
    EXPECT_EQ(value("select edit_by || '|' || notes from driver_saftyincident where id = 41"), "driver2|changed");
    // No row has id 999, yet the answer is true. The result says that the statement ran, not that
    // a row was changed.
    EXPECT_TRUE(Q::UpdateSafetyIncident(999, 3, "nobody", 0, 0, "x", "x", "101"));

    // The deletion only sets a time on the row. The list of unit 101 then shows just 42, but the
    // read by id still returns 41, so a caller of that read must look at delete_dt itself.
    ASSERT_TRUE(Q::DelSafetyIncident(41, "driver2"));
    ASSERT_EQ(Q::getTripSafetyIncident("101").size(), 1u);
    EXPECT_EQ(Q::getTripSafetyIncident("101").front().id, 42);
    ASSERT_TRUE(Q::getTripSafetyIncidentById("41"));
    EXPECT_TRUE(Q::getTripSafetyIncidentById("41")->delete_dt);

    exec("insert into driver_accident (id, notes, vehicleid, local_status) values ('7001', 'sent', 101, 0), "
         "('7002', 'new', 101, 1)");
    // A sent record with local_status 0 turns to 2, so that its deletion is uploaded. A new one
    // keeps its 1, since it is waiting already. The number passed is matched with an id stored as
    // text.
    ASSERT_TRUE(Q::DelAccident(7001, "driver1"));
    ASSERT_TRUE(Q::DelAccident(7002, "driver1"));
    EXPECT_EQ(column("select local_status || '|' || (delete_dt is not null) from driver_accident where id in "
                     "('7001', '7002') order by id"),
              (std::vector<std::string>{"2|1", "1|1"}));
    ASSERT_TRUE(Q::getTripAccidentById("7001"));
    EXPECT_EQ(Q::getTripAccidentById("7001")->notes, "sent");
}

TEST_F(SupersededReadsTest, CustomChecklistFoldsAnItemIntoItsFirstPlaceWithTheHighestColour) {
    writeQueryTables();
    // Two kinds of nothing are told apart: without a unit the result is an empty list, while a
    // report id of -1 or an empty one gives no list at all. A caller has to test for the second
    // before using the result.
    EXPECT_TRUE(Q::getTractorTruckForCustom(std::nullopt, 1, "R-1")->empty());
    EXPECT_FALSE(Q::getTractorTruckForCustom(101, 1, "-1"));
    EXPECT_FALSE(Q::getTractorTruckForCustom(101, 1, ""));

    exec("delete from template_object where templateid = 1");
    // Item 1 has two rows in report 5001, one of each type, around the single row of item 2. Item
    // 3 belongs to report 5002 and must not appear.
    exec("insert into template_object (templateobjectid, templateid, itemid, itemtype, inspectionid) values "
         "(9101, 1, 1, 0, 5001), (9102, 1, 2, 1, 5001), (9103, 1, 1, 1, 5001), (9104, 1, 3, 0, 5002)");
    exec("insert into maintenance_request (requestid, vehicleid, status, delete_dt) values ('M-C', 101, 3, null)");
    // Only item 1 has an open request object, so it alone gets a colour and a noted mark. Item 2
    // comes out as 2:0:0.
    exec("insert into request_object (reqobjectid, requestid, itemid, status, noted) values "
         "('Q-C', 'M-C', 1, 3, 1)");
    const auto rows = Q::getTractorTruckForCustom(101, 1, "5001");
    ASSERT_TRUE(rows);
    std::vector<std::string> seen;
    for (const auto& row : *rows)
        seen.push_back(std::to_string(row.itemid.value_or(0)) + ":" + std::to_string(row.notescolor) + ":" +
                       std::to_string(row.noted.value_or(-1)));
    // Item 1 comes first with its type-0 row's colour 1, then its type-1 row's colour 2 wins.
    EXPECT_EQ(seen, (std::vector<std::string>{"1:2:1", "2:0:0"}));
}

// No request object has the ids 88001 to 88003, so the state must come from the link row and the
// item's driver0 alone. A defect with a confirmer reads as repaired, and one without still asks
// for confirmation. An item without a defect gives no state, even with a link.
TEST_F(SupersededReadsTest, RepairStateOfReportsWhoseRequestObjectsAreGone) {
    writeQueryTables();
    const std::string when = timeText(-60);
    report("R-CONF", 101, when, 0);
    itemRow("O-CONF", "R-CONF", 1, when, 0, 1);
    report("R-UNCONF", 101, when, 0);
    itemRow("O-UNCONF", "R-UNCONF", 1, when, 0, 1);
    report("R-CLEAN", 101, when, 0);
    itemRow("O-CLEAN", "R-CLEAN", 1, when, 0, 0);
    exec("insert into insp_req_obj_link (inspobjectid, reqobjectid, confirmed_by) values "
         "('O-CONF', 88001, 'mech'), ('O-UNCONF', 88002, null), ('O-CLEAN', 88003, null)");
    std::map<std::string, RepaireStatus> state;
    for (const auto& row : Q::getInspectionReport1("101", ""))
        state[row.inspectionid.value_or("")] = row.repaireStatus;
    EXPECT_EQ(state["R-CONF"], RepaireStatus::Repaired);
    EXPECT_EQ(state["R-UNCONF"], RepaireStatus::ConfirmRepaire);
    EXPECT_EQ(state["R-CLEAN"], RepaireStatus::None);
}

TEST_F(SupersededReadsTest, ReportsByNameDriverAndDays) {
    exec("delete from inspection_report");
    const std::string today = DateTime::now().format("yyyy-MM-dd");
    const std::string yesterday = DateTime::now().addDays(-1).format("yyyy-MM-dd");
    // B is created exactly at midnight to test both day limits, and the name of C holds a percent
    // sign to test how the name is matched.
    exec("insert into inspection_report (inspectionid, vehicleid, vehiclename, driver, create_dt) values "
         "('A', 101, 'T-101', 'driver1', '" + yesterday + " 12:00:00'), "
         "('B', 102, 'T-102', 'Driver2', '" + today + " 00:00:00'), "
         "('C', 102, 'T-10%', 'driver2', '" + today + " 09:00:00')");
    const auto ids = [](const std::vector<inspectionreportEx>& rows) {
        std::vector<std::string> out;
        for (const auto& row : rows) out.push_back(row.inspectionid.value_or(""));
        return out;
    };
    EXPECT_EQ(ids(Q::getInspectionReport("", "", "", "")), (std::vector<std::string>{"C", "B", "A"}));
    // The end day is taken as its first moment, not its last: B at 00:00:00 is in, C at 09:00 is
    // out.
    EXPECT_EQ(ids(Q::getInspectionReport("", "", "", today)), (std::vector<std::string>{"B", "A"}));
    // The name is trimmed and compared without regard to case.
    EXPECT_EQ(ids(Q::getInspectionReport(" t-102 ", "", "", "")), (std::vector<std::string>{"B"}));
    // The start day includes its midnight, so B is in. The driver matches in any letter case.
    EXPECT_EQ(ids(Q::getInspectionReport("", "DRIVER2", today, "")), (std::vector<std::string>{"C", "B"}));
    // The name may match in part, but the percent sign is taken literally. As a wildcard it would
    // also have found T-101 and T-102.
    EXPECT_EQ(ids(Q::getInspectionReport("10%", "", "", "")), (std::vector<std::string>{"C"}));
}

TEST_F(SupersededReadsTest, HelpOfOpenRequestItemsFallsBackToDefaultThenAddsMaintenanceNotes) {
    writeQueryTables();
    exec("delete from item_help");
    exec("delete from maintenance_notes");
    // The unit's category is read from the view rather than written here, because help counts as
    // the unit's own when its group name equals that category.
    const std::string unitCategory = value(
        "select name from v_vchiclecategory where vehicleid = 101");
    exec("insert into maintenance_request (requestid, vehicleid, status) values ('M-H', 101, 3)");
    // Status 0 and status 3 both count as open here: help is expected for both items.
    exec("insert into request_object (reqobjectid, requestid, itemid, status) values ('Q-H1', 'M-H', 1, 0), "
         "('Q-H2', 'M-H', 2, 3)");
    // Item 1 has help for the category and a default, and only the first may be used. Item 2 has
    // just the default.
    exec("insert into item_help (id, itemid, notes, groupname) values (1, 1, 'own help', '" + unitCategory +
         "'), (2, 1, 'default help', 'Default'), (3, 2, 'default only', 'Default')");
    exec("insert into maintenance_notes (id, requestid, itemid, notes) values ('MN1', 'M-H', 2, 'shop note')");
    std::map<int, std::string> notes;
    for (const auto& line : Q::getItemHelpListAll2(101)) notes[line.itemid.value_or(0)] = line.notes.value_or("");
    // Each piece of text ends with its own line break, the last included. The default help and the
    // shop note of item 2 arrive joined in a single line object; with two objects, the map would
    // keep only the later one.
    EXPECT_EQ(notes[1], "own help\r\n");
    EXPECT_EQ(notes[2], "default only\r\nshop note\r\n");
}

TEST_F(SupersededReadsTest, BookkeepingProbes) {
    exec("delete from t_upload_table");
    exec("delete from t_download_table");
    // With no upload recorded, one is due, and with no download the last time is an empty text.
    EXPECT_TRUE(Q::isSynUploadData());
    EXPECT_EQ(Q::getLastSynTime(), "");
    // The limit lies between 59 and 61 minutes: an upload 59 minutes ago is recent enough, one 61
    // minutes ago is not.
    exec("insert into t_upload_table (tablename, pickdate) values ('vehicle', '" + timeText(-59 * 60) + "')");
    EXPECT_FALSE(Q::isSynUploadData());
    exec("update t_upload_table set pickdate = '" + timeText(-61 * 60) + "'");
    EXPECT_TRUE(Q::isSynUploadData());
    exec("insert into t_download_table (tablename, pickdate) values ('vehicle', '2024-03-19 08:07:06'), "
         "('trailer', '2024-03-18 08:07:06')");
    // The later of the two downloads is given, with a T in place of the space between date and
    // time.
    EXPECT_EQ(Q::getLastSynTime(), "2024-03-19T08:07:06");
}

TEST_F(SupersededReadsTest, ForwardersPassArgumentsAndResultsThrough) {
    writeQueryTables();
    // The cases below use the results for subcode 9301 and accident 7301 without checking that
    // they exist, so both rows must be written first.
    exec("insert into checklist_item_subcodes (subcodeid, subcode, itemid) values (9301, 'Q', 1)");
    exec("delete from driver_saftyincident");
    exec("insert into driver_accident (id, notes, vehicleid, local_status) values ('7301', 'x', 101, 0)");
    exec("insert into t_download_table (tablename, pickdate) values ('vehicle', '2024-03-19 08:07:06')");
    QorApi& a = api();
    struct Case {
        const char* name;
        std::string forwarded;
        std::string direct;
    };
    const auto size = [](const auto& list) { return std::to_string(list.size()); };
    // The entries of a braced list are evaluated from top to bottom, so every call has been made
    // before the first comparison. The writes stand last, where they cannot change what the reads
    // above them count, and NewSafetyIncident precedes the call whose note is looked for
    // afterwards.
    const std::vector<Case> cases{
        {"initTripDepartment", size(a.initTripDepartment("101")), size(Q::getDepartment("101"))},
        {"initTripItemCategory", size(a.initTripItemCategory()), size(Q::getItemCategory())},
        {"initLic", size(a.initLic()), size(Q::initLic())},
        {"getConfigs", size(a.getConfigs()), size(Q::getConfigs())},
        {"initOper1", size(a.initOper1()), size(Q::getUsers1())},
        {"hasOtherNotes", std::to_string(a.hasOtherNotes("x", "101", "1")), std::to_string(Q::hasOtherNotes("x", "101", "1"))},
        {"hasNewNotes", std::to_string(a.hasNewNotes("x", "1")), std::to_string(Q::hasNewNotes("x", "1"))},
        {"getItemSubcodeInfo", a.getItemSubcodeInfo("9301")->subcode.value_or(""), "Q"},
        {"getSubcode", a.getSubcode("9301").value_or(""), "Q"},
        {"getLastSynTime", a.getLastSynTime(), "2024-03-19T08:07:06"},
        {"getTractorTruckByReportEx", size(a.getTractorTruckByReportEx("none")), "0"},
        {"initInspectionReport", size(a.initInspectionReport("101", "")), size(Q::getInspectionReport("101", ""))},
        {"initTripSafetyIncident", size(a.initTripSafetyIncident("101")), size(Q::getTripSafetyIncident("101"))},
        {"initTripSafetyIncidentById", std::to_string(a.initTripSafetyIncidentById("0").has_value()), "0"},
        {"initTripAccidentById", a.initTripAccidentById("7301")->notes.value_or(""), "x"},
        {"NewSafetyIncident", std::to_string(a.NewSafetyIncident(1, "n", 1, 2, "c", "e", "101")), "1"},
        {"UpdateInspectionReport",
         std::to_string(a.UpdateInspectionReport(1, 1, "via old name", 1, 2, "c", "x", "e", "x", "101")), "1"},
        {"UpdateSafetyIncident", std::to_string(a.UpdateSafetyIncident(999, 1, "n", 1, 2, "c", "e", "101")), "1"},
        {"DelSafetyIncident", std::to_string(a.DelSafetyIncident(999, "e")), "1"},
        {"DelAccident", std::to_string(a.DelAccident(7301, "e")), "1"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.forwarded, c.direct) << c.name;
    // A returned 1 says only that the call succeeded, so the effect is read from the tables.
    // UpdateInspectionReport, for all its name, writes to the safety incidents.
    EXPECT_EQ(value("select notes from driver_saftyincident order by id desc limit 1"), "via old name");
    EXPECT_EQ(value("select local_status from driver_accident where id = '7301'"), "2");
}

}  // namespace
}  // namespace operations_test
