// The synchronisation's table bookkeeping: pick dates, the due tests and the configuration row.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "data/AppTool.h"
#include "data/ConstVar.h"
#include "data/DatabaseTest.h"
#include "sync/QorSqliteTool+Sync.h"
#include "support/SchemaSources.h"

namespace {

namespace Q = QorSqliteTool;

// Pasted into a statement between double quotes, this name would close the literal at its own
// quote and the rest would run as a second statement. Bound as a parameter, it is stored and
// compared as plain text.
const std::string kHostileName = "x\" ; drop table t_user --";

// The fixture's clock reads 2024-03-20 10:20:30 local time.
class BookkeepingTest : public DatabaseTest {
protected:
    // The base fixture must be set up first. The schema sources run as one transaction, and the
    // sync date starts at the marker "2", so a test that wants a server time has to set one
    // itself.
    void SetUp() override {
        DatabaseTest::SetUp();
        createAppDatabase("BEGIN;\n" + test_support::schemaSourcesSql() + "COMMIT;\n");
        Q::current_syncdate = "2";
    }
    // The sync date is a global that outlives the fixture, so it goes back to the marker before
    // the base fixture is torn down.
    void TearDown() override {
        Q::current_syncdate = "2";
        DatabaseTest::TearDown();
    }

    // Must match the fixture's clock: the ages in the tests are counted back from here, while the
    // code under test measures them against that clock.
    static DateTime now() { return DateTime::fromParts(2024, 3, 20, 10, 20, 30); }
    static std::string stamp(const DateTime& t) { return t.format("yyyy-MM-dd HH:mm:ss"); }
    // A local time in the pick-date format: minutesAgo(60) is "2024-03-20 09:20:30".
    static std::string minutesAgo(int minutes) { return stamp(now().addMinutes(-minutes)); }

    // A failed ASSERT here leaves only this helper, so the test carries on after recording the
    // failure.
    void run(const std::string& sql) { ASSERT_TRUE(Q::updateDataToSqliteDB(sql, "test")) << sql; }
    // Rows of a bookkeeping table with these pick dates (none stores NULL).
    void addRows(const std::string& table, const std::vector<std::optional<std::string>>& pickdates) {
        // Gives the rows the distinct names table0, table1 and so on. The dates are bound, so an
        // empty optional becomes NULL while "" stays an empty text, two states the due tests meet
        // separately.
        int n = 0;
        for (const auto& date : pickdates) {
            SqliteParameters parameters{{"@name", "table" + std::to_string(n++)}, {"@date", date}};
            ASSERT_TRUE(Q::updateDataToSqliteDB("insert into " + table + " (tablename, pickdate) values (@name, @date)",
                                                "test", parameters));
        }
    }
    // Rows read as "name|date". Without coalesce a NULL date would turn the whole joined text into
    // NULL; with it, "vehicle|" means an empty date and "vehicle|NULL" a missing one.
    std::vector<std::string> rowsOf(const std::string& table) {
        return appColumn("select tablename || '|' || coalesce(pickdate, 'NULL') from " + table + " order by id");
    }
};

// ---- Server time -------------------------------------------------------------------------

TEST_F(BookkeepingTest, TheSyncDateTextIsEmptyWhileItHoldsAFailureMarker) {
    // The marker "3" is also recognised with blanks and a line break around it, while a real time
    // comes back unchanged.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"2", ""}, {"3", ""}, {" 3 \r\n", ""}, {"2024-03-20 09:00:00", "2024-03-20 09:00:00"}, {"", ""}};
    for (const auto& [value, expected] : cases) {
        Q::current_syncdate = value;
        EXPECT_EQ(Q::current_syncdateStr(), expected) << value;
    }
}

TEST_F(BookkeepingTest, OnlyAServerTimeThatSqliteReadsAsADateBecomesAPickDate) {
    // Quotes and outer blanks are dropped, the fraction is cut, missing seconds become 00 and an
    // offset is worked into the time: 10:20:30+01:00 gives 09:20:30. SQLite's own date functions
    // would also accept a day number, "now" or a bare time, yet these must give no pick date.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"\"2024-03-20 10:20:30\"", "2024-03-20 10:20:30"},
        {"2024-03-20T10:20:30.1234567", "2024-03-20 10:20:30"},
        {" 2024-03-20 10:20 ", "2024-03-20 10:20:00"},
        {"2024-03-20 10:20:30+01:00", "2024-03-20 09:20:30"},
        {"2024-13-20 10:20:30", std::nullopt},
        {"2460390.5", std::nullopt},
        {"now", std::nullopt},
        {"10:20:30", std::nullopt},
        {"<html>error</html>", std::nullopt},
        {"", std::nullopt},
        {"2024-03-20'; drop table t_user --", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(Q::ServerTimeToPickDate(text), expected) << text;
    // The text carrying a drop statement was checked as a value, so the table is still there.
    EXPECT_EQ(appColumn("select count(*) from sqlite_master where name='t_user'"), std::vector<std::string>{"1"});
}

// ---- Due tests ---------------------------------------------------------------------------

struct ListCase {
    // One state of a list's bookkeeping, with the answer expected from its due test.
    const char* name;
    std::vector<std::optional<std::string>> pickdates;
    std::optional<std::string> lastFetch;  // none: the preference is absent
    bool due;
};

// Ties a table to its preference key and its due test, so the same cases run against both lists.
struct ListTest {
    const char* table;
    std::string_view key;
    bool (*isDue)();
};

TEST_F(BookkeepingTest, TheListTestsFollowTheirRulesInOrder) {
    // The order shown is: no rows is due; a newest pick date of 24 h or more is due; otherwise the
    // last fetch decides, and it must be more than 2 h old or unusable. So 1440 minutes is due by
    // age alone, 1439 is not, and then a fetch 121 minutes ago is due but one 120 minutes ago is
    // not.
    const std::vector<ListCase> cases{
        {"no rows, fetched a minute ago", {}, minutesAgo(1), true},
        {"exactly 24 h old", {minutesAgo(24 * 60)}, minutesAgo(60), true},
        {"23 h 59 min old, fetched 1 h ago", {minutesAgo(24 * 60 - 1)}, minutesAgo(60), false},
        {"23 h 59 min old, fetched 2 h 1 min ago", {minutesAgo(24 * 60 - 1)}, minutesAgo(121), true},
        {"fetched exactly 2 h ago", {minutesAgo(60)}, minutesAgo(120), false},
        {"never fetched", {minutesAgo(60)}, std::nullopt, true},
        {"fetch time empty", {minutesAgo(60)}, "", true},
        {"fetch time unreadable", {minutesAgo(60)}, "20.03.2024 10:00", true},
        {"only the newest counts", {minutesAgo(9 * 24 * 60), minutesAgo(1), minutesAgo(3 * 24 * 60)}, minutesAgo(60),
         false},
        {"dateless rows beside a fresh one", {std::nullopt, "", minutesAgo(1)}, minutesAgo(60), false},
        {"no row with a date, fetched 1 h ago", {std::nullopt, ""}, minutesAgo(60), false},
        {"no row with a date, fetched 3 h ago", {std::nullopt, ""}, minutesAgo(180), true},
    };
    const std::vector<ListTest> tests{
        {"t_upload_table", ConstVar::KeyLastGetUploadTablesTime, &Q::isGetUploadTable},
        {"t_download_table", ConstVar::KeyLastGetDownloadTablesTime, &Q::isGetDownloadloadTable},
    };
    for (const auto& test : tests) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(test.table) + ": " + c.name);
            // Rows and preference both survive from the case before, so each is cleared first; a
            // case without a fetch time then really runs with the key absent.
            run(std::string("delete from ") + test.table);
            addRows(test.table, c.pickdates);
            AppTool::DeleteKey(std::string(test.key));
            if (c.lastFetch) AppTool::SetString(std::string(test.key), *c.lastFetch);
            EXPECT_EQ(test.isDue(), c.due);
        }
    }
    // Dateless rows and unreadable fetch times are ordinary input and must not be reported as
    // errors.
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(BookkeepingTest, TheDownloadIsDueAfterAnHour) {
    // The limit is inclusive, 60 minutes being due and 59 not, and the newest date decides. Rows
    // without any date are not due here, as this test has no fetch time to fall back on.
    const std::vector<std::pair<std::vector<std::optional<std::string>>, bool>> cases{
        {{}, true},
        {{minutesAgo(60)}, true},
        {{minutesAgo(59)}, false},
        {{minutesAgo(5 * 24 * 60), minutesAgo(1), std::nullopt}, false},
        {{std::nullopt, ""}, false},
    };
    for (const auto& [pickdates, due] : cases) {
        SCOPED_TRACE(::testing::PrintToString(pickdates));
        run("delete from t_download_table");
        addRows("t_download_table", pickdates);
        EXPECT_EQ(Q::isSynDownloadloadData(), due);
    }
}

TEST_F(BookkeepingTest, AFetchRecordedNowKeepsTheListsFromBeingDue) {
    addRows("t_upload_table", {minutesAgo(60)});
    addRows("t_download_table", {minutesAgo(60)});
    // With no fetch time recorded both lists would be due, as in the "never fetched" case above.
    Q::SetLastGetUploadTablesTime();
    Q::SetLastGetDownloadTablesTime();
    EXPECT_FALSE(Q::isGetUploadTable());
    EXPECT_FALSE(Q::isGetDownloadloadTable());
    // The pick dates are now 181 minutes old, far below 24 h, so it is the fetch time, 121 minutes
    // old, that makes both lists due.
    setLocalTime(now().addMinutes(121));
    EXPECT_TRUE(Q::isGetUploadTable());
    EXPECT_TRUE(Q::isGetDownloadloadTable());
}

TEST_F(BookkeepingTest, AFailedAgeQueryFallsThroughAndAFailedCountIsDue) {
    // Without a pickdate column the count still works but the age query fails.
    run("drop table t_upload_table; create table t_upload_table (id INTEGER, tablename TEXT);"
        "insert into t_upload_table values (1, 'vehicle');"
        "drop table t_download_table; create table t_download_table (id INTEGER, tablename TEXT);"
        "insert into t_download_table values (1, 'vehicle');");
    // Only the upload list gets a fetch time. With its age unknown that time decides, and at 60
    // minutes it is not due.
    AppTool::SetString(std::string(ConstVar::KeyLastGetUploadTablesTime), minutesAgo(60));
    EXPECT_FALSE(Q::isGetUploadTable());
    EXPECT_TRUE(Q::isGetDownloadloadTable());  // never fetched
    // A row exists but its age can't be read, which counts like a row without a date: not due.
    EXPECT_FALSE(Q::isSynDownloadloadData());
    EXPECT_FALSE(errors().empty());

    // Without the tables even the count fails, and that is treated like an empty table, so
    // everything is due.
    run("drop table t_upload_table; drop table t_download_table;");
    EXPECT_TRUE(Q::isGetUploadTable());
    EXPECT_TRUE(Q::isGetDownloadloadTable());
    EXPECT_TRUE(Q::isSynDownloadloadData());
}

// ---- Pick-date writers -------------------------------------------------------------------

TEST_F(BookkeepingTest, TheUploadPickDateReadCreatesTheRowOnce) {
    EXPECT_EQ(Q::getLocalUploadTablePickDate("vehicle"), "null");  // no server time yet: stored as ""
    Q::current_syncdate = "2024-03-20 09:00:00";
    // The row made by the first read is found again and keeps its empty date, although a server
    // time is known by now; an empty date reads as the text "null".
    EXPECT_EQ(Q::getLocalUploadTablePickDate("vehicle"), "null");
    // This name has no row yet, so the read inserts one with the current sync date and returns
    // that date.
    EXPECT_EQ(Q::getLocalUploadTablePickDate("booking"), "2024-03-20 09:00:00");
    EXPECT_EQ(rowsOf("t_upload_table"), (std::vector<std::string>{"vehicle|", "booking|2024-03-20 09:00:00"}));
    EXPECT_EQ(Q::getLocalUploadTableCount("vehicle"), 1);
    EXPECT_EQ(Q::getLocalUploadTableCount("t_user"), 0);
}

TEST_F(BookkeepingTest, TheUploadStampInsertsThenUpdates) {
    Q::current_syncdate = "2024-03-20 09:00:00";
    Q::UdpateLocalUploadTableInfo("vehicle");
    Q::current_syncdate = "2024-03-20 10:00:00";
    Q::UdpateLocalUploadTableInfo("vehicle");
    // The second stamp found the row by its name and changed its date instead of adding another
    // row.
    EXPECT_EQ(rowsOf("t_upload_table"), std::vector<std::string>{"vehicle|2024-03-20 10:00:00"});
    ASSERT_EQ(Q::getLocalUploadTables().size(), 1u);
    EXPECT_EQ(Q::getLocalUploadTables()[0].pickdate, DateTime::fromParts(2024, 3, 20, 10));
}

TEST_F(BookkeepingTest, TheDownloadPickDateIsStampedClearedAndSetByValue) {
    // No value means there is no row, whereas "" below means a row whose date is empty.
    EXPECT_EQ(Q::getLocalDownloadTablePickDate("vehicle"), std::nullopt);
    EXPECT_TRUE(rowsOf("t_download_table").empty());  // reading never creates a row

    Q::UdpateLocalDownloadTableInfoToNull("vehicle");  // no row yet: inserted empty
    EXPECT_EQ(Q::getLocalDownloadTablePickDate("vehicle"), "");
    // The fraction is stored as given, as the raw rows below show, but reading the pick date cuts
    // it off.
    Q::current_syncdate = "2024-03-20 09:00:00.5";
    Q::UdpateLocalDownloadTableInfo("vehicle");
    EXPECT_EQ(Q::getLocalDownloadTablePickDate("vehicle"), "2024-03-20 09:00:00");
    Q::UdpateLocalDownloadTableInfo("booking");
    Q::UdpateLocalDownloadTableInfoToNull("vehicle");
    EXPECT_EQ(rowsOf("t_download_table"), (std::vector<std::string>{"vehicle|", "booking|2024-03-20 09:00:00.5"}));

    // The date comes from the argument, not from the sync date. The first call inserts a row and
    // the second updates the one already there.
    Q::UdpateLocalDownloadTableInfoPickDate("t_user", DateTime::fromParts(2024, 1, 2, 3, 4, 5));
    Q::UdpateLocalDownloadTableInfoPickDate("vehicle", DateTime::fromParts(2024, 1, 2, 3, 4, 6));
    EXPECT_EQ(Q::getLocalDownloadTablePickDate("t_user"), "2024-01-02 03:04:05");
    EXPECT_EQ(Q::getLocalDownloadTablePickDate("vehicle"), "2024-01-02 03:04:06");
    // An absent date is stored as a real NULL, unlike the clearing call above, which stores an
    // empty text.
    Q::UdpateLocalDownloadTableInfoPickDate("vehicle", std::nullopt);
    EXPECT_EQ(appColumn("select coalesce(pickdate, 'NULL') from t_download_table where tablename='vehicle'"),
              std::vector<std::string>{"NULL"});
    EXPECT_EQ(Q::getLocalDownloadTables().size(), 3u);
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(BookkeepingTest, TheBatchStatementCarriesItsValuesAndPicksUpdateOrInsert) {
    Q::current_syncdate = "2024-03-20 09:00:00";
    Q::UdpateLocalDownloadTableInfo("vehicle");
    Q::current_syncdate = "2024-03-20 10:00:00";
    // The two lists run in step: the parameters at an index belong to the statement at the same
    // index.
    std::vector<std::string> sqlList;
    std::vector<SqliteParameters> parameterLists;
    for (const std::string& name : std::vector<std::string>{"vehicle", "booking", kHostileName}) {
        SqliteParameters parameters;
        // The builder looks for the row while it makes the statement: "vehicle" was stamped above
        // and gets an update, the other two get inserts. Its values go into the parameters, so
        // neither the name nor the date may show up in the text.
        sqlList.push_back(Q::GetUdpateLocalDownloadTableInfoPickDateSql(name, parameters));
        parameterLists.push_back(parameters);
        EXPECT_EQ(sqlList.back().back(), ';');
        EXPECT_EQ(sqlList.back().find(name), std::string::npos) << sqlList.back();
        EXPECT_EQ(sqlList.back().find("2024"), std::string::npos) << sqlList.back();
    }
    // Searching backwards from position 0 can match only at the start, so this tests the
    // statement's first word.
    EXPECT_EQ(sqlList[0].rfind("update", 0), 0u);
    EXPECT_EQ(sqlList[1].rfind("insert", 0), 0u);
    ASSERT_TRUE(Q::updateDataToSqliteDB(sqlList, "test", parameterLists));
    EXPECT_EQ(rowsOf("t_download_table"),
              (std::vector<std::string>{"vehicle|2024-03-20 10:00:00", "booking|2024-03-20 10:00:00",
                                        kHostileName + "|2024-03-20 10:00:00"}));
}

TEST_F(BookkeepingTest, AHostileTableNameIsOnlyAName) {
    Q::current_syncdate = "2024-03-20 09:00:00";
    EXPECT_EQ(Q::getLocalUploadTablePickDate(kHostileName), "2024-03-20 09:00:00");
    Q::UdpateLocalUploadTableInfo(kHostileName);
    Q::UdpateLocalDownloadTableInfo(kHostileName);
    Q::UdpateLocalDownloadTableInfoToNull(kHostileName);
    Q::UdpateLocalDownloadTableInfoPickDate(kHostileName, now());
    EXPECT_EQ(Q::getLocalDownloadTablePickDate(kHostileName), "2024-03-20 10:20:30");
    // All the writers found the same row by its exact name; a mismatch would have added a second
    // one.
    EXPECT_EQ(Q::getLocalUploadTableCount(kHostileName), 1);
    EXPECT_EQ(Q::getLocalDownloadTableCount(kHostileName), 1);
    EXPECT_EQ(appColumn("select count(*) from sqlite_master where name='t_user'"), std::vector<std::string>{"1"});
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(BookkeepingTest, WritesWithoutTheirTableFailQuietly) {
    run("drop table t_download_table");
    // The writers return no result, so a failure shows only in the error log checked at the end,
    // while the reads give no value and an empty list.
    Q::UdpateLocalDownloadTableInfoToNull("vehicle");
    Q::UdpateLocalDownloadTableInfoPickDate("vehicle", now());
    EXPECT_EQ(Q::getLocalDownloadTablePickDate("vehicle"), std::nullopt);
    EXPECT_TRUE(Q::getLocalDownloadTables().empty());
    EXPECT_FALSE(errors().empty());
}

// ---- Configuration -----------------------------------------------------------------------

TEST_F(BookkeepingTest, TheConfigurationIsInsertedOnceThenUpdatedWithMissingLimitsAsNull) {
    // Puts the four columns of each row into one text, with NULL spelled out so that a missing
    // value differs from an empty one.
    const auto configRows = [this] {
        return appColumn(
            "select coalesce(SafetyIncidentUrl, 'NULL') || '|' || coalesce(LaserficheUrl, 'NULL') || '|' || "
            "coalesce(OdometerHugeHeight, 'NULL') || '|' || coalesce(HourHugeHeight, 'NULL') from config order by id");
    };
    // Both limits are left unset and must arrive as NULL, not as 0. The quotes in the address
    // check that it is stored as a value.
    AppGetConfig server;
    server.safetyIncidentUrl = "https://fleet.example/incident?a='1'";
    server.laserficheUrl = "https://docs.example/";
    server.UserDataCacheDays = "30";
    Q::updateConfigToSqliteDB(server);
    EXPECT_EQ(configRows(), std::vector<std::string>{"https://fleet.example/incident?a='1'|https://docs.example/|NULL|NULL"});

    server.odometerHugeHeight = 2500.5;
    server.hourHugeHeight = 48;
    // Taking a value away must overwrite the stored address with NULL rather than leave the old
    // one.
    server.laserficheUrl.reset();
    // With a second row present the update changes both, so they end up identical. The limit 48
    // reads back as 48.0 because it is stored as a floating-point number.
    run("insert into config (SafetyIncidentUrl) values ('stray')");
    Q::updateConfigToSqliteDB(server);
    EXPECT_EQ(configRows(), (std::vector<std::string>{"https://fleet.example/incident?a='1'|NULL|2500.5|48.0",
                                                      "https://fleet.example/incident?a='1'|NULL|2500.5|48.0"}));
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

}  // namespace
