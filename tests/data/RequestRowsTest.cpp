// The maintenance request row classes: the tables they mirror, the query records, the stamp
// fix-ups of the second merge batch and the download merge of the tables with a "desc" column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RowClassChecks.h"
#include "data/QorSqliteTool.h"
#include "data/maintenance_notes.h"
#include "data/maintenance_request.h"
#include "data/maintenance_requestOld.h"
#include "data/maintenance_schedule.h"
#include "data/request_object.h"
#include "data/request_objectEx.h"
#include "data/requestobject.h"
#include "data/requestobject_2.h"

namespace {

using Names = std::vector<std::string>;

// Collects the member names in declared order. These are the p.name values, whereas the column
// checks compare readName, so a property that is read under another column name still appears here
// under its own. Each name is copied into a std::string, so the list owns its text.
template <class T>
Names propertyNames() {
    Names names;
    for (const PropertyInfo& p : JsonModel::modelPros<T>()) names.emplace_back(p.name);
    return names;
}

using rowchecks::rowClass;

// Joins the seed-schema fixture with a row class as parameter. Only classes whose ModelTableName
// is a real table belong in the list below, because the column check and the insert both use that
// name as the table.
class RequestTableTest : public rowchecks::SeedDatabaseTest,
                         public ::testing::WithParamInterface<rowchecks::RowClass> {};
INSTANTIATE_TEST_SUITE_P(RequestTables, RequestTableTest,
                         ::testing::Values(rowClass<maintenance_request>(), rowClass<request_object>(),
                                           rowClass<maintenance_notes>(), rowClass<maintenance_schedule>()),
                         rowchecks::ClassName());

// These records take part in the JSON check alone, so the fixture has no database and no case
// waits for the schema to be built.
class RequestRecordTest : public ::testing::TestWithParam<rowchecks::RowClass> {};
INSTANTIATE_TEST_SUITE_P(RequestRecords, RequestRecordTest,
                         ::testing::Values(rowClass<request_objectEx>(), rowClass<requestobject>(),
                                           rowClass<requestobject_2>(), rowClass<maintenance_requestOld>()),
                         rowchecks::ClassName());

class RequestRowsDatabaseTest : public rowchecks::SeedDatabaseTest {};

// The last three statements of the second merge batch of T.
template <class T>
Names stampFixUps() {
    // One default-constructed row is enough, since its own statements are dropped and only the
    // tail of the list is returned.
    std::vector<T> rows(1);
    std::vector<SqliteParameters> parameters;
    const Names statements = JsonModel::GetUpdateSql(rows, parameters);
    // Statements and parameter sets are paired by position, so the counts must agree. This is
    // EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(parameters.size(), statements.size());
    // Stepping back three from the end of a shorter list would be undefined. Returning the short
    // list makes the caller's comparison fail and print what was there.
    if (statements.size() < 3) return statements;
    return Names(statements.end() - 3, statements.end());
}

}  // namespace

TEST_P(RequestTableTest, DeclaresEveryColumnOfItsTableInOrder) { expectClassMatchesTable(GetParam()); }

TEST_P(RequestTableTest, AFullRowSurvivesJsonAndTheDatabase) {
    rowchecks::expectRowSurvivesJson(GetParam());
    expectRowSurvivesTheDatabase(GetParam());
}

TEST_P(RequestRecordTest, AFullRecordSurvivesJson) { rowchecks::expectRowSurvivesJson(GetParam()); }

// The comparison covers order as well as content: with base names a, b the record must list
// dsubcodemm0, nsc0, a, b. The last check compares member names only, not their types.
TEST(RequestRowsTest, AnOpenItemRecordIsTheRequestItemAfterItsTwoBuiltTexts) {
    Names expected{"dsubcodemm0", "nsc0"};
    const Names base = propertyNames<request_object>();
    expected.insert(expected.end(), base.begin(), base.end());
    EXPECT_EQ(propertyNames<request_objectEx>(), expected);
    EXPECT_EQ(propertyNames<requestobject>(), propertyNames<requestobject_2>());
}

// The quoted 'null' is a four-letter text, which SQL does not treat as NULL, so it has to be
// matched by equality. The order create, edit, delete is part of the expectation. The extra
// parentheses around each Names list keep its commas from splitting the macro arguments.
TEST(RequestRowsTest, RequestsAndTheirNotesEndTheSecondBatchByClearingTheTextNullInTheirStamps) {
    EXPECT_EQ(stampFixUps<maintenance_request>(),
              (Names{"update maintenance_request set create_dt=null where create_dt='null'",
                     "update maintenance_request set edit_dt=null where edit_dt='null'",
                     "update maintenance_request set delete_dt=null where delete_dt='null'"}));
    EXPECT_EQ(stampFixUps<maintenance_notes>(),
              (Names{"update maintenance_notes set create_dt=null where create_dt='null'",
                     "update maintenance_notes set edit_dt=null where edit_dt='null'",
                     "update maintenance_notes set delete_dt=null where delete_dt='null'"}));
    // Request items have no fix-up of their own.
    std::vector<request_object> items(1);
    std::vector<SqliteParameters> parameters;
    // Searches the whole list rather than the last three statements, so a fix-up placed anywhere
    // would be noticed.
    for (const std::string& sql : JsonModel::GetUpdateSql(items, parameters))
        EXPECT_EQ(sql.find("='null'"), std::string::npos) << sql;
}

// Covers three cases in one merge: R1 exists locally and is replaced, R2 is new, and N0 is a local
// note the download does not mention.
TEST_F(RequestRowsDatabaseTest, DownloadedRequestsReplaceTheirLocalRowsAndTheirStampsReadAsNoDate) {
    // Both local rows start with the text 'null' in a stamp, the state the fix-ups must clear.
    // ASSERT stops here on failure, since the later expectations depend on these rows.
    ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB(
        "insert into maintenance_request (requestid, desc, status, qorguid, edit_dt) "
        "values ('R1', 'old', 0, 'g-1', 'null');"
        "insert into maintenance_notes (id, notes, qorguid, create_dt) values ('N0', 'kept', 'g-0', 'null')",
        "test"));
    // R1 carries the qorguid of the local row but a new desc, status and edit_dt, so a replacement
    // shows in all three.
    const auto requests = JsonModel::getListByString<maintenance_request>(
        R"([{"requestid":"R1","desc":"Brakes, front","status":7,"qorguid":"g-1","edit_dt":"2024-03-19 08:00:00"},)"
        R"({"requestid":"R2","desc":"Mirror","status":0,"qorguid":"g-2","delete_dt":null}])");
    const auto notes = JsonModel::getListByString<maintenance_notes>(
        R"([{"id":"N1","requestid":"R1","notes":"ordered","notetype":1,"qorguid":"g-3"}])");

    // Both calls share one parameter list, so the statements must be joined in the order of the
    // calls, requests before notes. Swapping them would pair statements with the wrong parameters.
    std::vector<SqliteParameters> parameters;
    Names statements = JsonModel::GetUpdateSql1(requests, parameters);
    const Names noteStatements = JsonModel::GetUpdateSql1(notes, parameters);
    statements.insert(statements.end(), noteStatements.begin(), noteStatements.end());
    ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB(statements, "test", parameters));

    // In SQLite, joining text with NULL gives NULL, so without coalesce the whole R2 line would be
    // lost. The upper-case 'NULL' also differs from a leftover 'null' text, which would therefore
    // show up as a mismatch.
    EXPECT_EQ(appColumn("select requestid || ':' || desc || ':' || status || ':' || coalesce(edit_dt, 'NULL') "
                        "from maintenance_request order by requestid"),
              (Names{"R1:Brakes, front:7:2024-03-19 08:00:00", "R2:Mirror:0:NULL"}));
    // N0 is not in the download, so only the table-wide fix-up can have cleared its stamp. N1
    // arrived without a create_dt and has to read as NULL too.
    EXPECT_EQ(appColumn("select id || ':' || coalesce(create_dt, 'NULL') from maintenance_notes order by id"),
              (Names{"N0:NULL", "N1:NULL"}));
    EXPECT_EQ(errors(), Names{});
}
