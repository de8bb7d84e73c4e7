#include <gtest/gtest.h>

#include <filesystem>

#include "DatabaseTest.h"
#include "data/SqliteHelper.h"

namespace {

class SqliteHelperTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        path_ = root() + "helper.sqlite";
        createDatabase(path_, "create table t (a INTEGER, b TEXT, c DATETIME)");
    }
    std::string connection() const { return "URI = file://" + path_; }
    std::vector<std::string> rows(const std::string& sql) { return column(path_, sql); }

    std::string path_;
};

}  // namespace

TEST_F(SqliteHelperTest, AMissingFileIsNeverCreated) {
    for (const std::string& missing : {root() + "absent.sqlite", root() + "no/such/folder/absent.sqlite"}) {
        clearErrors();
        SqliteHelper helper("URI = file://" + missing);
        EXPECT_FALSE(helper.IsOpen());
        EXPECT_FALSE(std::filesystem::exists(missing));
        EXPECT_EQ(errors().size(), 1u);
        EXPECT_EQ(helper.ExecuteQuery("select 1"), nullptr);
        ASSERT_EQ(errors().size(), 3u);  // the open, then the statement and the message
        EXPECT_EQ(errors()[1], "select ?");  // logged with its literals masked
        EXPECT_FALSE(helper.ExecuteQueryWithTransaction({"create table x (a)"}));
        EXPECT_FALSE(std::filesystem::exists(missing));
    }
}

TEST_F(SqliteHelperTest, AFileThatIsNotADatabaseDoesNotOpen) {
    writeFile(root() + "garbage.sqlite", std::string(4096, 'x'));
    SqliteHelper helper("URI = file://" + root() + "garbage.sqlite");
    EXPECT_FALSE(helper.IsOpen());
}

TEST_F(SqliteHelperTest, OpensInWalModeAndClosesTwiceHarmlessly) {
    SqliteHelper helper(connection());
    ASSERT_TRUE(helper.IsOpen());
    auto reader = helper.ExecuteQuery("PRAGMA journal_mode");
    ASSERT_TRUE(reader && reader->Read());
    EXPECT_EQ(reader->GetString(0), "wal");
    reader.reset();
    helper.CloseConnection();
    helper.CloseConnection();
    EXPECT_FALSE(helper.IsOpen());
    helper.OpenConnection(connection());
    EXPECT_TRUE(helper.IsOpen());
}

TEST_F(SqliteHelperTest, ABatchIsAllOrNothing) {
    SqliteHelper helper(connection());
    EXPECT_TRUE(helper.ExecuteQueryWithTransaction({}));

    // Parameters shorter than the statements; two statements in one command text.
    EXPECT_TRUE(helper.ExecuteQueryWithTransaction(
        {"insert into t (a) values(@a)", "create table u (x); create table v (y)", "insert into t (a) values(2)"},
        {{{"@a", 1}}}));
    EXPECT_EQ(rows("select a from t order by a"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(rows("select count(*) from sqlite_master where name in ('u','v')"), (std::vector<std::string>{"2"}));

    clearErrors();
    EXPECT_FALSE(helper.ExecuteQueryWithTransaction(
        {"insert into t (a) values(3)", "insert into nosuch values(1)", "insert into t (a) values(4)"}));
    EXPECT_EQ(rows("select a from t order by a"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(errors(), (std::vector<std::string>{"no such table: nosuch"}));
    // A statement parameter left without a value fails rather than matching NULL.
    EXPECT_FALSE(helper.ExecuteQueryWithTransaction({"delete from t where a=@a"}, {{{"@other", 1}}}));
    EXPECT_EQ(rows("select count(*) from t"), (std::vector<std::string>{"2"}));
}

TEST_F(SqliteHelperTest, ValuesAreBoundInTheirStoredForms) {
    SqliteHelper helper(connection());
    ASSERT_TRUE(helper.ExecuteQueryWithTransaction(
        {"insert into t (a, b, c) values(@a, @b, @c)", "insert into t (a, b, c) values(@a, @b, @c)"},
        {{{"@a", true}, {"@b", std::optional<std::string>{}}, {"@c", DateTime::fromParts(2024, 3, 5, 7, 8, 9, 500)}},
         {{"@a", 2.5}, {"@b", "O'Neil"}, {"@c", DateTime::fromParts(2024, 3, 5, 7, 8, 9)}}}));
    EXPECT_EQ(rows("select typeof(a) || ':' || a || ':' || ifnull(b, 'NULL') || ':' || c from t order by a"),
              (std::vector<std::string>{"integer:1:NULL:2024-03-05 07:08:09.5", "real:2.5:O'Neil:2024-03-05 07:08:09"}));
}

TEST_F(SqliteHelperTest, ProgressIsReportedOnlyDuringASynchronisationWithoutCancel) {
    SqliteHelper helper(connection());
    struct Case {
        bool syncing;
        bool cancel;
        std::vector<int> calls;
    };
    const Case cases[] = {{false, false, {}}, {true, false, {0, 1}}, {true, true, {}}};
    for (const Case& c : cases) {
        QorVar::isAsyncing = c.syncing;
        QorSqliteTool::_cancelSync = c.cancel;
        std::vector<int> calls;
        std::vector<std::string> texts;
        EXPECT_TRUE(helper.ExecuteQueryWithTransaction({"insert into t (a) values(1)", "insert into t (a) values(2)"}, {},
                                                       [&](int i, const std::string& sql) {
                                                           calls.push_back(i);
                                                           texts.push_back(sql);
                                                       }));
        EXPECT_EQ(calls, c.calls);
        if (texts.size() > 1) {
            EXPECT_EQ(texts[1], "insert into t (a) values(2)");
        }
    }
    EXPECT_EQ(rows("select count(*) from t"), (std::vector<std::string>{"6"}));  // the batch ran in every case
}

TEST_F(SqliteHelperTest, AQueryReadsTheFirstResultAndRunsTheStatementsAroundIt) {
    SqliteHelper helper(connection());
    {
        auto reader = helper.ExecuteQuery("insert into t (a) values(5); select a, b AS \" Named \" from t; "
                                          "insert into t (a) values(6)");
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->FieldCount(), 2);
        EXPECT_EQ(reader->GetOrdinal("A"), 0);
        EXPECT_EQ(reader->GetName(1), " Named ");
        ASSERT_TRUE(reader->Read());
        EXPECT_EQ(reader->GetInt32(0), 5);
        EXPECT_TRUE(reader->IsDBNull(1));
        EXPECT_THROW(reader->GetString(1), std::runtime_error);
        EXPECT_FALSE(reader->Read());
    }
    EXPECT_EQ(rows("select a from t order by a"), (std::vector<std::string>{"5", "6"}));
    clearErrors();
    EXPECT_EQ(helper.ExecuteQuery("select * from nosuch"), nullptr);
    EXPECT_EQ(errors(), (std::vector<std::string>{"select * from nosuch", "no such table: nosuch"}));
}
