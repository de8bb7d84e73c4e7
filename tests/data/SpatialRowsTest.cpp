// The spatial extension's metadata tables: their declarations and their defaults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RowClassChecks.h"
#include "data/QorSqliteTool.h"
#include "data/geom_cols_ref_sys.h"
#include "data/geometry_columns.h"
#include "data/geometry_columns_auth.h"
#include "data/geometry_columns_field_infos.h"
#include "data/geometry_columns_statistics.h"
#include "data/geometry_columns_time.h"
#include "data/spatial_ref_sys.h"
#include "data/spatialite_history.h"
#include "data/sql_statements_log.h"
#include "data/views_geometry_columns.h"
#include "data/views_geometry_columns_auth.h"
#include "data/views_geometry_columns_field_infos.h"
#include "data/views_geometry_columns_statistics.h"
#include "data/virts_geometry_columns.h"
#include "data/virts_geometry_columns_auth.h"
#include "data/virts_geometry_columns_field_infos.h"
#include "data/virts_geometry_columns_statistics.h"

namespace {

// Each TEST_P on this fixture runs once for each class in the suite below, and GetParam() gives
// the test that class's name, its property info and a maker of fresh rows. The two helpers put
// defaults from both sides into one common spelling so they can be compared as plain lists.
class SpatialTableTest : public rowchecks::SeedDatabaseTest,
                         public ::testing::WithParamInterface<rowchecks::RowClass> {
protected:
    // "column default" for every column with a default, in the table's SQL spelling.
    std::vector<std::string> tableDefaults() {
        // SQLite keeps a default as the SQL text it was declared with, so text defaults come back
        // with their quotes and numbers without. Columns lacking a default are filtered out
        // because their dflt_value is NULL.
        return appColumn("select name || ' ' || dflt_value from pragma_table_info('" + std::string(GetParam().name) +
                         "') where dflt_value is not null");
    }

    // Builds the same list from the class. It walks the properties in declared order, since the
    // result is compared with the table's list position by position.
    std::vector<std::string> classDefaults() {
        const auto defaults = GetParam().make()->DefaultValues();
        std::vector<std::string> out;
        for (const PropertyInfo& p : GetParam().info().properties) {
            // Defaults are looked up by the property's own name but printed under readName, the
            // column's name. The two can differ, as with event_1 and event.
            const auto found = defaults.find(std::string(p.name));
            // This has to come before the check for a missing default. Otherwise date-time columns
            // would drop out of the class's list while the table still reports them.
            if (p.type == ValueType::DateTime) {
                // The year-0 time default has no DateTime; the class leaves it to the table.
                EXPECT_EQ(found, defaults.end()) << p.name;
                out.push_back(std::string(p.readName) + " '0000-01-01T00:00:00.000Z'");
                continue;
            }
            // A property without a default adds nothing, just as the query leaves out its column.
            if (found == defaults.end()) continue;
            // Text gets quotes to match the SQL spelling, and other values are printed bare:
            // "Unknown" gives ref_sys_name 'Unknown', while 0 gives srid 0.
            if (const auto* text = std::get_if<std::string>(&found->second))
                out.push_back(std::string(p.readName) + " '" + *text + "'");
            else
                out.push_back(std::string(p.readName) + " " + PropertyValues::text(found->second));
        }
        return out;
    }
};

using rowchecks::rowClass;
// A new table class gets the three parameterised tests only once it is listed here.
INSTANTIATE_TEST_SUITE_P(
    SpatialTables, SpatialTableTest,
    ::testing::Values(rowClass<geometry_columns>(), rowClass<geometry_columns_auth>(),
                      rowClass<geometry_columns_field_infos>(), rowClass<geometry_columns_statistics>(),
                      rowClass<geometry_columns_time>(), rowClass<geom_cols_ref_sys>(), rowClass<spatial_ref_sys>(),
                      rowClass<spatialite_history>(), rowClass<sql_statements_log>(), rowClass<views_geometry_columns>(),
                      rowClass<views_geometry_columns_auth>(), rowClass<views_geometry_columns_field_infos>(),
                      rowClass<views_geometry_columns_statistics>(), rowClass<virts_geometry_columns>(),
                      rowClass<virts_geometry_columns_auth>(), rowClass<virts_geometry_columns_field_infos>(),
                      rowClass<virts_geometry_columns_statistics>()),
    rowchecks::ClassName());

// For tests that need the seeded database but look at one fixed table, so they take no parameter.
class SpatialRowsDatabaseTest : public rowchecks::SeedDatabaseTest {};

}  // namespace

TEST_P(SpatialTableTest, DeclaresEveryColumnOfItsTableInOrder) { expectClassMatchesTable(GetParam()); }

TEST_P(SpatialTableTest, AFullRowSurvivesJsonAndTheDatabase) {
    // event_1 is written under its own name but read as "event", so that one class does not
    // read back what it writes; its reading is checked below.
    if (GetParam().name != spatialite_history::ModelTableName) {
        rowchecks::expectRowSurvivesJson(GetParam());
        expectRowSurvivesTheDatabase(GetParam());
    }
}

// Order, spelling and number of entries all count, so a default present on one side only fails the
// test.
TEST_P(SpatialTableTest, DefaultsAreTheTablesDefaults) { EXPECT_EQ(classDefaults(), tableDefaults()); }

TEST(SpatialRowsTest, DefaultsFillWhatJsonLeavesEmpty) {
    struct Case {
        std::string json;
        std::string expected;
    };
    // The whole JSON text is compared, which also fixes the key order. In the second case srid
    // 4326 and "WGS 84" are kept, while the absent auth_srid becomes 0 and the empty ref_sys_name
    // becomes "Unknown".
    const Case cases[] = {
        {"{}",
         R"({"srid":0,"auth_name":"","auth_srid":0,"ref_sys_name":"Unknown","proj4text":"","srtext":"Undefined"})"},
        // An empty text reads as no value, so it takes the default too.
        {R"({"srid":4326,"ref_sys_name":"","srtext":"WGS 84"})",
         R"({"srid":4326,"auth_name":"","auth_srid":0,"ref_sys_name":"Unknown","proj4text":"","srtext":"WGS 84"})"},
    };
    for (const Case& c : cases) EXPECT_EQ(JsonModel::Parse<spatial_ref_sys>(c.json).JsonStr(), c.expected) << c.json;

    // Columns without a default stay without a value; date-times that cannot be empty keep
    // their zero value.
    EXPECT_EQ(JsonModel::Parse<sql_statements_log>("{}").JsonStr(),
              R"({"id":null,"time_start":"0001-01-01 00:00:00","time_end":"0001-01-01 00:00:00","user_agent":"",)"
              R"("sql_statement":"","success":0,"error_cause":"ABORTED"})");
    EXPECT_EQ(JsonModel::Parse<spatialite_history>("{}").geometry_column, std::nullopt);
    EXPECT_EQ(JsonModel::Parse<views_geometry_columns>("{}").f_table_name, std::nullopt);
}

// Both keys are given with different values to show which one is read: "event" wins and "event_1"
// has no effect. Writing then uses the property's own name.
TEST(SpatialRowsTest, TheHistoryEventIsReadFromTheKeyEvent) {
    const auto row = JsonModel::Parse<spatialite_history>(R"({"event_id":3,"event":"created","event_1":"ignored"})");
    EXPECT_EQ(row.event_1, "created");
    EXPECT_NE(row.JsonStr().find(R"("event_1":"created")"), std::string::npos);
}

TEST_F(SpatialRowsDatabaseTest, TheHistoryEventIsReadFromItsColumn) {
    // Only three columns are given, so the remaining ones show what the table fills in by itself.
    ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB(
        "insert into spatialite_history (event_id, table_name, event) values (3, 'roads', 'created')", "test"));
    const auto row = QorSqliteTool::SelectDataFromSqliteDB<spatialite_history>("select * from spatialite_history",
                                                                                "test");
    // Stops the test here if no row came back, because the checks below dereference the optional.
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->event_id, 3);
    EXPECT_EQ(row->event_1, "created");
    EXPECT_EQ(row->ver_sqlite, "");  // the table's default
    EXPECT_EQ(row->geometry_column, "");  // a NULL text reads as the empty text
}
