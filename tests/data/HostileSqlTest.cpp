/*
 * Runs the database helpers with names and values that would break out of their place in SQL if
 * pasted in raw, and checks that the stored rows stay as they were. SetUp builds the application
 * database for each HostileSqlTest case, and the tests then call QorSqliteTool or a SqliteHelper
 * on it and compare rows and names with what was put in. The two SqlTextTest cases need no
 * database and cover only text work: masking literals and quoting names. The last test brings
 * masking and database together through the log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DatabaseTest.h"
#include "data/FileTool.h"
#include "data/QorSqliteTool.h"
#include "data/SqliteHelper.h"

namespace {

struct login_user : JsonModel {
    std::optional<int32_t> fid;
    std::optional<std::string> fpassword;
    JSON_MODEL(login_user, JsonModel, fid, fpassword)
};

// Names and values that end a quoted text or a statement early when pasted into SQL.

const std::vector<std::string> kHostile = {
    "x' or 1=1 --",
    "t; delete from t_user",
    "t; delete from t_user; --",
    "t_user\"; delete from t_user; --",
    "t_user'); delete from t_user; --",
};

class HostileSqlTest : public DatabaseTest {
protected:
    // The odd names give the quoting rules something real to meet: a table with a single quote, a
    // view with both kinds of quote, and columns with blanks inside or around the name.
    void SetUp() override {
        DatabaseTest::SetUp();
        // A table "t" makes a statement appended after "select ... from t" run, as it would
        // once an injected name ends the intended one.
        createAppDatabase(
            "create table t_user ( fid INTEGER , faccount TEXT , fpassword TEXT );"
            "insert into t_user values (42, 'driver.one', 'hash-one'), (7, 'driver.two', 'hash-two');"
            "create table t ( a INTEGER );"
            "insert into t values (1);"
            "create table \"driver's log\" ( \"odo meter\" REAL , id TEXT );"
            "insert into \"driver's log\" values (3.5, 'b'), (1.5, 'a');"
            "create view \"v driver's \"\"log\"\"\" as select id, \"odo meter\" as \" odo meter \" "
            "from \"driver's log\" where id <> 'driver''s';");
    }

    // fid is a plain column and not the primary key, so rows come in insertion order and 42 stands
    // before 7. A deleted row or a changed account alters this one text.
    std::string users() { return appColumn("select group_concat(fid || ':' || faccount, ',') from t_user")[0]; }
    // Holds the kind and name of each schema entry, so it shows a table or view that was created
    // or dropped; an added column leaves it unchanged.
    std::string schema() { return appColumn("select group_concat(type || ':' || name, ',') from sqlite_master")[0]; }
    SqliteHelper helper() const { return SqliteHelper(QorSqliteTool::connectionString()); }
};

}  // namespace

TEST_F(HostileSqlTest, ProbesTakeHostileNamesAsUnknownNamesAndRunNothingElse) {
    const std::string usersBefore = users();
    const std::string schemaBefore = schema();
    ASSERT_EQ(usersBefore, "42:driver.one,7:driver.two");
    for (const std::string& name : kHostile) {
        SCOPED_TRACE(name);
        // As the name of a table or view.
        EXPECT_FALSE(QorSqliteTool::TableExist(name));
        EXPECT_FALSE(QorSqliteTool::ViewExist(name));
        EXPECT_FALSE(QorSqliteTool::HasViewSql(name, "fid"));
        EXPECT_FALSE(QorSqliteTool::HasTableColumn(name, "fid"));
        // Column a belongs to table t. A name such as "t; delete from t_user" cut at the semicolon
        // would find it and turn this answer true.
        EXPECT_FALSE(QorSqliteTool::HasViewColumn(name, "a"));
        EXPECT_EQ(QorSqliteTool::getCountTable(name), 0);
        SqliteHelper db = helper();
        EXPECT_FALSE(db.ReadFullTable(name));
        EXPECT_FALSE(db.CreatNewClomun(name, "c", "TEXT"));
        // As the name of a column, and as a value sought in the schema.
        EXPECT_FALSE(QorSqliteTool::HasTableColumn("t_user", name));
        EXPECT_FALSE(QorSqliteTool::HasViewColumn("t_user", name));
        EXPECT_FALSE(QorSqliteTool::HasViewSql("t_user", name));
        EXPECT_FALSE(db.ReadFullTable("t_user", name));
        // As a value written into a literal.
        EXPECT_EQ(QorSqliteTool::getCountTable(
                      "t_user", "faccount='" + *QorSqliteTool::ExcludeSingleQuotes(name) + "' or faccount is null"),
                  0);
        EXPECT_EQ(users(), usersBefore);
        EXPECT_EQ(schema(), schemaBefore);
    }
}

TEST_F(HostileSqlTest, AHostileColumnNameBecomesThatNameAndNothingMore) {
    for (const std::string& name : kHostile) {
        SqliteHelper db = helper();
        EXPECT_NE(db.CreatNewClomun("t_user", name, "TEXT"), nullptr) << name;
    }
    EXPECT_EQ(users(), "42:driver.one,7:driver.two");
    std::vector<std::string> expected{"fid", "faccount", "fpassword"};
    expected.insert(expected.end(), kHostile.begin(), kHostile.end());
    // SQLite appends new columns at the end, so the five names follow the three original columns
    // in the order they were added.
    EXPECT_EQ(appColumn("select name from pragma_table_info('t_user')"), expected);
    EXPECT_EQ(appColumn("select count(*) from t"), (std::vector<std::string>{"1"}));
}

TEST_F(HostileSqlTest, RealNamesWithQuotesAndBlanksAreFound) {
    const std::string table = "driver's log";
    const std::string view = "v driver's \"log\"";
    EXPECT_TRUE(QorSqliteTool::TableExist(table));
    EXPECT_FALSE(QorSqliteTool::ViewExist(table));
    EXPECT_TRUE(QorSqliteTool::ViewExist(view));
    EXPECT_EQ(QorSqliteTool::getCountTable(table), 2);
    EXPECT_EQ(QorSqliteTool::getCountTable(view, "id=@id", {{"@id", "a"}}), 1);
    EXPECT_TRUE(QorSqliteTool::HasTableColumn(table, "odo meter"));
    EXPECT_FALSE(QorSqliteTool::HasTableColumn(table, "odo"));
    // The view declares this column with a blank before and after the name, and it is still found
    // without them.
    EXPECT_TRUE(QorSqliteTool::HasViewColumn(view, "odo meter"));
    // The fragment is written as inside a literal, its quote doubled.
    EXPECT_TRUE(QorSqliteTool::HasViewSql(view, "<> ''driver''''s''"));
    EXPECT_FALSE(QorSqliteTool::HasViewSql(view, "<> ''driver''s''"));

    SqliteHelper db = helper();
    {
        auto reader = db.ReadFullTable(table, "odo meter", false);
        ASSERT_NE(reader, nullptr);
        std::vector<std::string> ids;
        while (reader->Read()) ids.push_back(reader->GetString(1));
        EXPECT_EQ(ids, (std::vector<std::string>{"b", "a"}));
    }
    {
        // Ascending ids are a, b. The page number counts from zero, so page 1 of size 1 skips a
        // and holds b alone.
        auto reader = db.ReadFullTable(table, "id", true, 1, 1);  // the second page of one row
        ASSERT_NE(reader, nullptr);
        ASSERT_TRUE(reader->Read());
        EXPECT_EQ(reader->GetString(1), "b");
        EXPECT_FALSE(reader->Read());
    }
    EXPECT_NE(db.CreatNewClomun(table, "checked \"by\"", "TEXT"), nullptr);
    EXPECT_EQ(appColumn("select name from pragma_table_info('driver''s log')"),
              (std::vector<std::string>{"odo meter", "id", "checked \"by\""}));
    // The stream operand is evaluated only when the expectation fails, so errors()[0] is not
    // reached on an empty list. The lookups that answered false must not have logged an error
    // either.
    EXPECT_TRUE(errors().empty()) << errors()[0];
}

TEST_F(HostileSqlTest, ExcludedQuotesKeepTheTextOneLiteral) {
    const struct {
        std::string text;
        std::string escaped;
    } cases[] = {
        {"O'Neil", "O''Neil"},
        {"x' or 1=1 --", "x'' or 1=1 --"},
        {"''", "''''"},
        {"back\\'slash", "back\\''slash"},
        {"plain", "plain"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QorSqliteTool::ExcludeSingleQuotes(c.text), c.escaped);
        std::vector<std::string> read;
        QorSqliteTool::SelectDatasFromSqliteDB("select '" + c.escaped + "'", "t", [&](SqliteDataReader* reader) {
            while (reader->Read()) read.push_back(reader->GetString(0));
        });
        // SQLite must give back the original text in exactly one row, which proves the doubled
        // quotes neither end the literal nor remain in the value.
        EXPECT_EQ(read, (std::vector<std::string>{c.text}));
    }
    EXPECT_EQ(QorSqliteTool::ExcludeSingleQuotes(std::nullopt), std::nullopt);
}

TEST(SqlTextTest, LiteralsAreMaskedAndNamesCommentsAndParametersKept) {
    // The sign before a number is kept as an operator, so -2.5e-3 becomes -?, while an exponent's
    // sign belongs to the number: 1e+10+2 gives ?+?. In 0x1e+5 the e is a hex digit, so the plus
    // separates two numbers. An unclosed single quote masks to the end; an unclosed double quote
    // counts as a name and is kept. One string is split before its 1 because C++ would read that
    // digit into the hex escape.
    const struct {
        const char* sql;
        const char* masked;
    } cases[] = {
        {"update t_user set fpassword='5f933566e6a228758725650790720349' where fid=42",
         "update t_user set fpassword=? where fid=?"},
        {"insert into t values('O''Neil', X'0A1b', x'', -2.5e-3, 0x1F, .5, 1_000, 1e+10+2, 0x1e+5)",
         "insert into t values(?, ?, ?, -?, ?, ?, ?, ?+?, ?+?)"},
        {"select \"col 1\", `t2`.[a'b], t_user2.fid1, \"x\"\"'y\", `a``'` from v_2",
         "select \"col 1\", `t2`.[a'b], t_user2.fid1, \"x\"\"'y\", `a``'` from v_2"},
        {"where a=@p1 and b=?2 and c=:c3 and d=$d4 and e=?", "where a=@p1 and b=?2 and c=:c3 and d=$d4 and e=?"},
        {"select 1 -- it's 2\nfrom t /* 'x' 3 */ where a='b'", "select ? -- it's 2\nfrom t /* 'x' 3 */ where a=?"},
        {"select x, x'00', xx from t where x = 'a'", "select x, ?, xx from t where x = ?"},
        {"select 'never closed", "select ?"},
        {"select \"never closed 'x'", "select \"never closed 'x'"},
        {"select 'a\xC3\xA9', caf\xC3\xA9" "1", "select ?, caf\xC3\xA9" "1"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(SqlText::maskedLiterals(c.sql), c.masked) << c.sql;

    // A quoted part that starts with a single quote is a literal and is masked up to the last
    // double quote, so the stray one in 'se"cret ends nothing. Other quoted parts are names and
    // are kept, as are numbers outside quotes.
    const struct {
        const char* message;
        const char* masked;
    } messages[] = {
        {"near \"'5f4dcc3b'\": syntax error", "near \"?\": syntax error"},
        {"unrecognized token: \"'secret\"", "unrecognized token: \"?\""},
        {"unrecognized token: \"'se\"cret\"", "unrecognized token: \"?\""},
        {"near \"fpassword\": syntax error", "near \"fpassword\": syntax error"},
        {"table \"t1\" has 2 columns but 3 values were supplied", "table \"t1\" has 2 columns but 3 values were supplied"},
        {"no such table: t_user2", "no such table: t_user2"},
    };
    for (const auto& m : messages) EXPECT_EQ(SqlText::maskedMessage(m.message), m.masked) << m.message;
}

TEST(SqlTextTest, NamesAreQuotedWholeWithTheirQuotesDoubled) {
    EXPECT_EQ(SqlText::quotedName("t_user"), "\"t_user\"");
    EXPECT_EQ(SqlText::quotedName("a\"b"), "\"a\"\"b\"");
    EXPECT_EQ(SqlText::quotedName("a`b", '`'), "`a``b`");
    EXPECT_EQ(SqlText::quotedName(""), "\"\"");
}

TEST_F(HostileSqlTest, AFailingStatementReachesTheLogWithoutItsValues) {
    FileTool::RegisterOnLog();
    const std::string hash = "5f933566e6a228758725650790720349";
    // A query: its text and SQLite's message are logged.
    EXPECT_TRUE(QorSqliteTool::SelectDatasFromSqliteDB<login_user>(
                    "select * from t_user where fpassword='" + hash + "' and nosuch=1", "qor79")
                    .empty());
    // A syntax error names the literal it stopped at.
    EXPECT_FALSE(QorSqliteTool::updateDataToSqliteDB("update t_user set fpassword='a' '" + hash + "'", "t"));
    // The statements after a query's result run when its reader closes.
    QorSqliteTool::SelectDatasFromSqliteDB("select 1; update t_user set fpassword = 'a' '" + hash + "'", "t",
                                           [](SqliteDataReader* reader) {
                                               while (reader->Read()) {
                                               }
                                           });
    // Bound values fail statements without being named.
    EXPECT_FALSE(QorSqliteTool::updateDataToSqliteDB("insert into nosuch values(@p)", "t", {{"@p", hash}}));
    // A count that fails gives 0, the same answer as an empty result.
    EXPECT_EQ(QorSqliteTool::getCountTable("nosuch", "a=@p", {{"@p", hash}}), 0);

    const std::string log = logText("2024_03_20");
    EXPECT_EQ(log.find(hash), std::string::npos) << log;
    EXPECT_NE(log.find("select * from t_user where fpassword=? and nosuch=?"), std::string::npos) << log;
    EXPECT_NE(log.find("near \"?\": syntax error"), std::string::npos) << log;
    // A parameter keeps its name in the log, as the name tells nothing of the value bound to it.
    EXPECT_NE(log.find("select count(*)  from \"nosuch\" where a=@p"), std::string::npos) << log;
    EXPECT_EQ(users(), "42:driver.one,7:driver.two");
}
