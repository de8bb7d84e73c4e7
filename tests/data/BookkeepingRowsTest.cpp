// The synchronisation's bookkeeping tables and records, the configuration row and the
// problem report.
#include <gtest/gtest.h>

#include "RowClassChecks.h"
#include "data/QorSqliteTool.h"
#include "data/config.h"
#include "data/guid_rel.h"
#include "data/qorguidObj.h"
#include "data/synchrotables.h"
#include "data/t_dif.h"
#include "data/t_download_table.h"
#include "data/t_problem.h"
#include "data/t_problemEx.h"
#include "data/t_upload_status.h"
#include "data/t_upload_table.h"

namespace {

using rowchecks::rowClass;

// Runs the same two checks as the booking tables, here over the tables that keep track of
// synchronisation, the configuration and the problem reports.
class BookkeepingTableTest : public rowchecks::SeedDatabaseTest,
                             public ::testing::WithParamInterface<rowchecks::RowClass> {};
INSTANTIATE_TEST_SUITE_P(BookkeepingTables, BookkeepingTableTest,
                         ::testing::Values(rowClass<t_upload_table>(), rowClass<t_download_table>(),
                                           rowClass<config>(), rowClass<guid_rel>(), rowClass<t_problem>()),
                         rowchecks::ClassName());

// A fixture without a parameter, for tests that need the database but are written for one
// particular table.
class BookkeepingDatabaseTest : public rowchecks::SeedDatabaseTest {};

}  // namespace

TEST_P(BookkeepingTableTest, DeclaresEveryColumnOfItsTableInOrder) { expectClassMatchesTable(GetParam()); }

// The JSON check needs just the row class; the database check is a member of the fixture because
// it uses the open database.
TEST_P(BookkeepingTableTest, AFullRowSurvivesJsonAndTheDatabase) {
    rowchecks::expectRowSurvivesJson(GetParam());
    expectRowSurvivesTheDatabase(GetParam());
}

// These records are not compared with a table, so reading back their own JSON is the whole check.
TEST(BookkeepingRowsTest, TheRecordsWithoutATableSurviveJson) {
    rowchecks::expectRowSurvivesJson<synchrotables>();
    rowchecks::expectRowSurvivesJson<t_upload_status>();
    rowchecks::expectRowSurvivesJson<t_dif>();
    rowchecks::expectRowSurvivesJson<t_problemEx>();
    rowchecks::expectRowSurvivesJson<qorguidObj>();
}

TEST(BookkeepingRowsTest, TheServersTableListsReadAndWriteAsTheyCame) {
    const std::string list = R"([{"name":"vehicle"},{"name":"t_user"}])";
    const auto tables = JsonModel::getListByString<synchrotables>(list);
    // The size is asserted first because the next line reads the second element.
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[1].name, "t_user");
    // Comparing with the original text also shows that writing adds no spaces and no further keys.
    EXPECT_EQ(JsonModel::GetListString(tables), list);
}

// Unset fields, here id, photos and delete_dt, are still sent as null, which keeps the number of
// keys at eleven. The percent sign in the description must pass through unchanged.
TEST(BookkeepingRowsTest, AProblemReportIsSentWithElevenKeysAndNoQorguid) {
    t_problemEx report;
    report.status = 0;
    report.local_status = 1;
    report.description = "The sync stops at 40%";
    report.attachment = "M_0042_2024_03_20_10_20_30.zip";
    report.create_by = "driver.one";
    report.edit_by = "driver.one";
    report.create_dt = DateTime::fromParts(2024, 3, 20, 10, 20, 30);
    report.edit_dt = report.create_dt;
    EXPECT_EQ(report.JsonStr(),
              R"({"id":null,"status":0,"local_status":1,"description":"The sync stops at 40%","photos":null,)"
              R"("attachment":"M_0042_2024_03_20_10_20_30.zip","create_by":"driver.one",)"
              R"("create_dt":"2024-03-20 10:20:30","edit_by":"driver.one","edit_dt":"2024-03-20 10:20:30",)"
              R"("delete_dt":null})");
    // Report numbers are 64-bit, as the server makes them.
    EXPECT_EQ(JsonModel::Parse<t_problem>(R"({"id":20042000123456})").id, int64_t{20042000123456});
}

TEST_F(BookkeepingDatabaseTest, TheAgeOfTheNewestPickDateIsFractional) {
    // The two dates lie 24 and 1.5 hours before the @now used below, so an answer based on the
    // wrong row would be far off.
    for (const char* pickdate : {"2024-03-19 10:20:30", "2024-03-20 08:50:30"}) {
        t_upload_table row;
        row.tablename = "vehicle";
        row.pickdate = DateTime::parseExact(pickdate, "yyyy-MM-dd HH:mm:ss");
        SqliteParameters parameters;
        ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB(row.GetInsertPartSql(parameters, "tablename,pickdate"), "test",
                                                        parameters));
    }
    // julianday counts in days, hence the factor 24 for hours. The present time is passed in as
    // @now, so the result does not depend on the clock.
    const auto dif = QorSqliteTool::SelectDataFromSqliteDB<t_dif>(
        "select max(pickdate) as pickdate, (julianday(@now) - julianday(max(pickdate))) * 24 as dif "
        "from t_upload_table",
        "test", {}, {{"@now", std::string("2024-03-20 10:20:30")}});
    ASSERT_TRUE(dif.has_value());
    EXPECT_EQ(dif->pickdate, DateTime::fromParts(2024, 3, 20, 8, 50, 30));
    // From 08:50:30 to 10:20:30 is 1.5 hours; a whole-number property would lose the half. The
    // tolerance is needed because julianday works in floating-point days.
    EXPECT_NEAR(dif->dif, 1.5, 1e-6);
    // The inserts do not name id, so the database numbers the rows 1 and 2 itself.
    EXPECT_EQ(appColumn("select id from t_upload_table order by id"), (std::vector<std::string>{"1", "2"}));
}

TEST_F(BookkeepingDatabaseTest, AConfigurationWithoutLimitsStoresNull) {
    config delivered;
    delivered.SafetyIncidentUrl = "https://fleet.example/incident";
    delivered.LaserficheUrl = "https://fleet.example/archive";
    SqliteParameters parameters;
    // Both limits are named in the column list although the object has no value for them, so the
    // statement must bind NULL and not 0.
    ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB(
        delivered.GetInsertPartSql(parameters, "SafetyIncidentUrl,LaserficheUrl,OdometerHugeHeight,HourHugeHeight"),
        "test", parameters));
    // typeof tells a stored NULL from 0 or an empty text, which a plain select might not show. The
    // two results are joined to check both in one row.
    EXPECT_EQ(appColumn("select typeof(OdometerHugeHeight) || ' ' || typeof(HourHugeHeight) from config"),
              std::vector<std::string>{"null null"});

    const auto row = QorSqliteTool::SelectDataFromSqliteDB<config>("select * from config limit 1", "test");
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->id, 1);  // filled by the database
    // Reading must keep the absence as well: a limit of 0 would be a value, while an empty
    // optional says there is none.
    EXPECT_EQ(row->OdometerHugeHeight, std::nullopt);
    EXPECT_EQ(row->HourHugeHeight, std::nullopt);
    EXPECT_EQ(row->SafetyIncidentUrl, delivered.SafetyIncidentUrl);
}
