// Bookings, check-outs and their history, accidents and safety incidents.
#include <gtest/gtest.h>

#include "RowClassChecks.h"
#include "data/QorSqliteTool.h"
#include "data/booking.h"
#include "data/bookingEx.h"
#include "data/bookingEx1.h"
#include "data/checkout.h"
#include "data/checkout_history.h"
#include "data/driver_accident.h"
#include "data/driver_saftyincident.h"

namespace {

using rowchecks::rowClass;

// WithParamInterface adds GetParam to the database fixture, so one test body can run against
// several row classes.
class BookingTableTest : public rowchecks::SeedDatabaseTest,
                         public ::testing::WithParamInterface<rowchecks::RowClass> {};
// Each class listed here runs through both TEST_P bodies below, five classes giving ten tests. A
// new booking table needs just one more entry.
INSTANTIATE_TEST_SUITE_P(BookingTables, BookingTableTest,
                         ::testing::Values(rowClass<booking>(), rowClass<checkout>(),
                                           rowClass<checkout_history>(), rowClass<driver_accident>(),
                                           rowClass<driver_saftyincident>()),
                         rowchecks::ClassName());

// Lists the property names of T in the order modelPros reports them. The order matters to the
// caller, which compares whole vectors.
template <class T>
std::vector<std::string> propertyNames() {
    std::vector<std::string> names;
    for (const PropertyInfo& p : JsonModel::modelPros<T>()) names.emplace_back(p.name);
    return names;
}

// The columns the accident editor writes for a new report and for a change.
const char* const kNewAccidentColumns = "id,type,notes,lat,lng,create_by,create_dt,edit_by,edit_dt,vehicleid,qorguid";
// The creation columns and qorguid are left out because a change must not overwrite them. The id
// is missing too, since it is passed separately as the key of the where clause.
const char* const kChangedAccidentColumns = "type,notes,lat,lng,edit_by,edit_dt,vehicleid";

// Builds a report with the edit fields equal to the creation fields, as in a new one. The qorguid
// is derived from the id, so "a1" gets "guid-a1" and two reports with different ids do not
// collide. local_status is left untouched, for the tests to set or for the statements to decide.
driver_accident accident(const std::string& id) {
    driver_accident row;
    row.id = id;
    row.type = 0;
    row.notes = "Scraped the mirror";
    row.lat = 53.5461;
    row.lng = -113.4938;
    row.create_by = "driver.one";
    row.create_dt = DateTime::fromParts(2024, 3, 20, 10, 20, 30);
    row.edit_by = row.create_by;
    row.edit_dt = row.create_dt;
    row.vehicleid = 7;
    row.qorguid = "guid-" + id;
    return row;
}

// Sends the statements a driver_accident builds to a real database, so that the status rule is
// checked by its stored result and not just by its SQL text.
class AccidentStatusTest : public rowchecks::SeedDatabaseTest {
protected:
    bool run(const std::string& sql, const SqliteParameters& parameters) {
        return QorSqliteTool::updateDataToSqliteDB(sql, "test", parameters);
    }
    bool insertNew(const driver_accident& row) {
        SqliteParameters parameters;
        // Building the text also fills parameters, so it has to happen before run uses them. The
        // column list does not name local_status; the row class adds it.
        const std::string sql = row.GetInsertPartSql(parameters, kNewAccidentColumns);
        return run(sql, parameters);
    }
    bool change(const driver_accident& row) {
        SqliteParameters parameters;
        // The last argument names the key column, whose value joins the parameters as @id after
        // the changed columns.
        const std::string sql = row.GetUpdatePartSql(parameters, kChangedAccidentColumns, "id");
        return run(sql, parameters);
    }
    // Returns one entry per matching row. The coalesce turns a NULL status into the word NULL, so
    // that it can be told apart from a stored number.
    std::vector<std::string> statusOf(const std::string& id) {
        return appColumn("select coalesce(local_status, 'NULL') from driver_accident where id='" + id + "'");
    }
};

}  // namespace

TEST_P(BookingTableTest, DeclaresEveryColumnOfItsTableInOrder) { expectClassMatchesTable(GetParam()); }

TEST_P(BookingTableTest, AFullRowSurvivesJsonAndTheDatabase) {
    rowchecks::expectRowSurvivesJson(GetParam());
    expectRowSurvivesTheDatabase(GetParam());
}

// These two records are checked for their JSON form alone, without a database, which is why a
// plain TEST is enough.
TEST(BookingRowsTest, TheServerBookingRecordsSurviveJson) {
    rowchecks::expectRowSurvivesJson<bookingEx>();
    rowchecks::expectRowSurvivesJson<bookingEx1>();
}

TEST(BookingRowsTest, ABookingListEntryIsABookingFollowedByCategoryAndDriver) {
    // The expected list is derived from booking itself, so a column added there is expected here
    // as well, ahead of the two extra ones.
    std::vector<std::string> expected = propertyNames<booking>();
    expected.push_back("category");
    expected.push_back("bookinguser");
    EXPECT_EQ(propertyNames<bookingEx>(), expected);
}

// Compares the complete text, so key order counts as well as values. Fields the request does not
// set, such as vehiclename and create_dt, must appear as null and not be left out, while id is a
// plain 0.
TEST(BookingRowsTest, AnAddBookingRequestCarriesIdZeroAndNoQorguid) {
    bookingEx1 request;
    request.vehicleid = 7;
    request.fromdatetime = DateTime::fromParts(2024, 3, 21, 8, 0, 0);
    request.enddatetime = DateTime::fromParts(2024, 3, 21, 17, 30, 0);
    request.create_by = "driver.one";
    request.edit_by = "driver.one";
    request.bookinguser = "One,Driver";
    EXPECT_EQ(request.JsonStr(),
              R"({"id":0,"vehicleid":7,"vehiclename":null,"fromdatetime":"2024-03-21 08:00:00",)"
              R"("enddatetime":"2024-03-21 17:30:00","create_by":"driver.one","create_dt":null,)"
              R"("edit_by":"driver.one","edit_dt":null,"delete_dt":null,"category":null,"bookinguser":"One,Driver"})");
}

TEST(BookingRowsTest, AccidentStatementsMarkTheRowForUpload) {
    driver_accident row = accident("2004200012345");
    row.local_status = 0;  // whatever the object holds, a new report is new
    SqliteParameters parameters;
    EXPECT_EQ(row.GetInsertPartSql(parameters, kNewAccidentColumns),
              "insert into driver_accident (id,type,notes,lat,lng,create_by,create_dt,edit_by,edit_dt,vehicleid,"
              "qorguid,local_status) values(@id,@type,@notes,@lat,@lng,@create_by,@create_dt,@edit_by,@edit_dt,"
              "@vehicleid,@qorguid,@local_status)");
    // Eleven named columns plus the added local_status make twelve. This is an ASSERT because the
    // next lines call back(), which needs a filled list.
    ASSERT_EQ(parameters.size(), 12u);
    EXPECT_EQ(parameters.back().name, "@local_status");
    EXPECT_EQ(parameters.back().value, SqlValue(int64_t{1}));

    // Emptied before each statement is built, so that the counts and the last entry belong to that
    // statement alone.
    parameters.clear();
    EXPECT_EQ(row.GetUpdatePartSql(parameters, kChangedAccidentColumns, "id"),
              "update driver_accident set type=@type,notes=@notes,lat=@lat,lng=@lng,edit_by=@edit_by,edit_dt=@edit_dt,"
              "vehicleid=@vehicleid,local_status=case when local_status=1 then 1 else 2 end where id= @id ");
    EXPECT_EQ(parameters.size(), 8u);  // the status is no parameter: it depends on the stored row

    // Statements that name local_status themselves, as the upload's reset does, keep their value.
    row.local_status = 0;
    parameters.clear();
    EXPECT_EQ(row.GetUpdatePartSql(parameters, "local_status", "qorguid"),
              "update driver_accident set local_status=@local_status where qorguid= @qorguid ");
    parameters.clear();
    EXPECT_EQ(row.GetInsertPartSql(parameters, "id,local_status"),
              "insert into driver_accident (id,local_status) values(@id,@local_status)");
    EXPECT_EQ(parameters.back().value, SqlValue(int64_t{0}));
}

// Follows one report through its states: 1 marks a new report, 2 a changed one and 0 one that is
// in step with the server.
TEST_F(AccidentStatusTest, ANewReportIsUploadedAndAChangeIsUploadedAgain) {
    ASSERT_TRUE(insertNew(accident("a1")));
    EXPECT_EQ(statusOf("a1"), std::vector<std::string>{"1"});

    struct Case {
        const char* stored;  // local_status before the change
        const char* after;
    };
    // A report not yet uploaded stays new, so the server still gets it as a new one.
    const Case cases[] = {{"1", "1"}, {"0", "2"}, {"2", "2"}, {"NULL", "2"}};
    // The same row is reused, with its status forced before each change. NULL ends as 2 because
    // local_status=1 is then not true and the CASE takes its else branch.
    for (const Case& c : cases) {
        // The status is pasted in as SQL text, so "NULL" becomes the keyword and not a string. The
        // statement bypasses the row class, which would otherwise set a status of its own.
        ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB(
            std::string("update driver_accident set local_status=") + c.stored + " where id='a1'", "test"));
        driver_accident changed = accident("a1");
        // The text differs in each round, so finding it afterwards proves that this round's update
        // reached the row and not just an earlier one.
        changed.notes = std::string("changed from ") + c.stored;
        ASSERT_TRUE(change(changed));
        EXPECT_EQ(statusOf("a1"), std::vector<std::string>{c.after}) << "stored " << c.stored;
        EXPECT_EQ(appColumn("select notes from driver_accident where id='a1'"),
                  std::vector<std::string>{*changed.notes});
    }
}

TEST_F(AccidentStatusTest, DownloadedReportsKeepTheServersStatus) {
    // A merged row marked for upload would go back to the server at every sync.
    driver_accident downloaded = accident("s1");
    downloaded.local_status = 0;
    std::vector<SqliteParameters> parameters;
    // The merge path for downloaded rows builds a list of statements with a parameter list for
    // each. Unlike the editor's statements, it must store the 0 the object holds and not mark the
    // row as new.
    const auto sql = JsonModel::GetUpdateSql1(std::vector<driver_accident>{downloaded}, parameters);
    ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB(sql, "test", parameters));
    EXPECT_EQ(statusOf("s1"), std::vector<std::string>{"0"});
}
