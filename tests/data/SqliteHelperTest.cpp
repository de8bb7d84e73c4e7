/*
 * Runs SqliteHelper against real database files and SqliteStatementCache against an in-memory
 * connection. The fixture makes one table for the helper tests; they write through a helper, then
 * read the file back by path, so the checks do not depend on the object under test. Failures show
 * up as a false or null result plus entries in the shared error list, which tests clear before
 * counting. The cache tests follow raw statement handles through taking, putting back and
 * finalizing, and a last helper test covers statements reused across batches, a rollback and a
 * schema change.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "DatabaseTest.h"
#include "data/SqliteHelper.h"

namespace {

class SqliteHelperTest : public DatabaseTest {
protected:
    // The base SetUp runs first because root() and createDatabase() belong to the base fixture.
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
    // The first path lies in an existing folder, where SQLite's default open mode would create the
    // file. The second has no folder either, so its open fails in a different way, yet both must
    // end alike.
    for (const std::string& missing : {root() + "absent.sqlite", root() + "no/such/folder/absent.sqlite"}) {
        // Empties the list for each path, since the checks below count entries and address them by
        // index.
        clearErrors();
        SqliteHelper helper("URI = file://" + missing);
        EXPECT_FALSE(helper.IsOpen());
        EXPECT_FALSE(std::filesystem::exists(missing));
        EXPECT_EQ(errors().size(), 1u);
        EXPECT_EQ(helper.ExecuteQuery("select 1"), nullptr);
        ASSERT_EQ(errors().size(), 3u);  // the open, then the statement and the message
        EXPECT_EQ(errors()[1], "select ?");  // logged with its literals masked
        // A batch without a connection reports false, and even a statement that would write must
        // not bring the file into being.
        EXPECT_FALSE(helper.ExecuteQueryWithTransaction({"create table x (a)"}));
        EXPECT_FALSE(std::filesystem::exists(missing));
    }
}

TEST_F(SqliteHelperTest, AFileThatIsNotADatabaseDoesNotOpen) {
    // SQLite reads a file's header on first access, not in the open call itself. IsOpen() being
    // false therefore shows that the helper touches the content while opening.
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
    // Releases the reader, and with it its hold on the connection, before the connection is
    // closed.
    reader.reset();
    helper.CloseConnection();
    helper.CloseConnection();
    EXPECT_FALSE(helper.IsOpen());
    // A closed helper is not spent: the same object can open again.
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
    // The parameter list has one entry for three command texts. The first insert binds @a = 1,
    // while the third runs without parameters and writes its literal 2.
    EXPECT_EQ(rows("select a from t order by a"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(rows("select count(*) from sqlite_master where name in ('u','v')"), (std::vector<std::string>{"2"}));

    clearErrors();
    // The insert of 3 succeeds before the second statement fails, so the unchanged rows prove a
    // rollback and not just an early stop. A failed batch logs the message alone, whereas a failed
    // ExecuteQuery logs the statement too.
    EXPECT_FALSE(helper.ExecuteQueryWithTransaction(
        {"insert into t (a) values(3)", "insert into nosuch values(1)", "insert into t (a) values(4)"}));
    EXPECT_EQ(rows("select a from t order by a"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(errors(), (std::vector<std::string>{"no such table: nosuch"}));
    // A statement parameter left without a value fails rather than matching NULL.
    EXPECT_FALSE(helper.ExecuteQueryWithTransaction({"delete from t where a=@a"}, {{{"@other", 1}}}));
    // Still two rows: the unbound @a stopped the delete, and a parameter name the statement does
    // not use did not stand in for it.
    EXPECT_EQ(rows("select count(*) from t"), (std::vector<std::string>{"2"}));
}

TEST_F(SqliteHelperTest, ValuesAreBoundInTheirStoredForms) {
    SqliteHelper helper(connection());
    ASSERT_TRUE(helper.ExecuteQueryWithTransaction(
        {"insert into t (a, b, c) values(@a, @b, @c)", "insert into t (a, b, c) values(@a, @b, @c)"},
        {{{"@a", true}, {"@b", std::optional<std::string>{}}, {"@c", DateTime::fromParts(2024, 3, 5, 7, 8, 9, 500)}},
         {{"@a", 2.5}, {"@b", "O'Neil"}, {"@c", DateTime::fromParts(2024, 3, 5, 7, 8, 9)}}}));
    // typeof shows the stored type: true becomes integer 1, while 2.5 stays real because INTEGER
    // affinity converts a number only when nothing is lost. An empty optional is stored as NULL,
    // and the quote in O'Neil needs no doubling because the value is bound. Dates are stored as
    // text whose fraction is trimmed, so 500 ms gives ".5" and zero gives none.
    EXPECT_EQ(rows("select typeof(a) || ':' || a || ':' || ifnull(b, 'NULL') || ':' || c from t order by a"),
              (std::vector<std::string>{"integer:1:NULL:2024-03-05 07:08:09.5", "real:2.5:O'Neil:2024-03-05 07:08:09"}));
}

TEST_F(SqliteHelperTest, ProgressIsReportedOnlyDuringASynchronisationWithoutCancel) {
    SqliteHelper helper(connection());
    struct Case {
        bool syncing;
        bool cancel;
        // Statement indexes the callback should receive, counted from 0.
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
        // Texts arrive in the reporting case alone, so the guard keeps the index valid in the
        // others.
        if (texts.size() > 1) {
            EXPECT_EQ(texts[1], "insert into t (a) values(2)");
        }
    }
    // Three cases of two inserts make 6, so a set cancel flag silences the callback but does not
    // stop the batch.
    EXPECT_EQ(rows("select count(*) from t"), (std::vector<std::string>{"6"}));  // the batch ran in every case
}

TEST_F(SqliteHelperTest, AQueryReadsTheFirstResultAndRunsTheStatementsAroundIt) {
    SqliteHelper helper(connection());
    {
        // The reader belongs to the select, the first statement that returns rows. The insert of 5
        // before it must already have run for the row to appear.
        auto reader = helper.ExecuteQuery("insert into t (a) values(5); select a, b AS \" Named \" from t; "
                                          "insert into t (a) values(6)");
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->FieldCount(), 2);
        // Lookup by name ignores case, so "A" finds column a, while GetName below returns an alias
        // with its spaces intact.
        EXPECT_EQ(reader->GetOrdinal("A"), 0);
        EXPECT_EQ(reader->GetName(1), " Named ");
        ASSERT_TRUE(reader->Read());
        EXPECT_EQ(reader->GetInt32(0), 5);
        EXPECT_TRUE(reader->IsDBNull(1));
        // Reading a NULL as text throws instead of giving an empty string, so callers test
        // IsDBNull first.
        EXPECT_THROW(reader->GetString(1), std::runtime_error);
        // The trailing insert of 6 is not among the reader's rows, though the table holds it once
        // the reader is gone.
        EXPECT_FALSE(reader->Read());
    }
    EXPECT_EQ(rows("select a from t order by a"), (std::vector<std::string>{"5", "6"}));
    clearErrors();
    EXPECT_EQ(helper.ExecuteQuery("select * from nosuch"), nullptr);
    // The statement is logged before SQLite's message. It has no literals, so masking leaves it as
    // it was.
    EXPECT_EQ(errors(), (std::vector<std::string>{"select * from nosuch", "no such table: nosuch"}));
}

namespace {

// Walks the connection's own list of statements not yet finalized. It counts those lent out as
// well as those in the cache, which cache.size() cannot show.
int openStatements(sqlite3* db) {
    int count = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s)) ++count;
    return count;
}

SqliteStatementCache::Statement prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    // EXPECT and not ASSERT, because a fatal assertion returns void and cannot be used in a
    // function that returns a value.
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    return {stmt, {}};
}

}  // namespace

TEST(SqliteStatementCacheTest, AStatementIsLentToOneUserAtATimeAndComesBackClean) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    {
        SqliteStatementCache cache(2);
        const std::string text = "select ?1";
        EXPECT_FALSE(cache.take(text));

        SqliteStatementCache::Statement first = prepare(db, text);
        // Binding 7 and stepping to a row leaves the statement busy with a value attached, so
        // putBack has both a reset and a clearing to do.
        sqlite3_bind_int(first.stmt, 1, 7);
        ASSERT_EQ(sqlite3_step(first.stmt), SQLITE_ROW);
        // The raw handle is saved because first is moved from on the next line; later checks
        // compare against it to recognise the same statement.
        sqlite3_stmt* const kept = first.stmt;
        cache.putBack(text, std::move(first));
        EXPECT_EQ(sqlite3_stmt_busy(kept), 0);  // reset when it came back

        // Taken out while in use: a nested use of the same text finds none and prepares its own.
        std::optional<SqliteStatementCache::Statement> outer = cache.take(text);
        ASSERT_TRUE(outer);
        EXPECT_EQ(outer->stmt, kept);
        EXPECT_FALSE(cache.take(text));
        // Its binding was cleared: the old value does not carry over to the next use.
        ASSERT_EQ(sqlite3_step(outer->stmt), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_type(outer->stmt, 0), SQLITE_NULL);
        SqliteStatementCache::Statement inner = prepare(db, text);
        cache.putBack(text, std::move(inner));
        // The inner statement went back first, so two entries now share one text and the inner one
        // is the older.
        cache.putBack(text, std::move(*outer));
        EXPECT_EQ(cache.size(), 2u);
        EXPECT_EQ(openStatements(db), 2);

        // Past the capacity the statement put back longest ago is finalized.
        cache.putBack("select 2", prepare(db, "select 2"));
        EXPECT_EQ(cache.size(), 2u);
        EXPECT_EQ(openStatements(db), 2);
        // The eviction took the inner statement, so the one found under this text is the outer,
        // the handle saved at the start.
        std::optional<SqliteStatementCache::Statement> again = cache.take(text);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->stmt, kept);
        cache.putBack(text, std::move(*again));
    }
    // Everything finalized when the cache goes: the connection closes at once.
    EXPECT_EQ(openStatements(db), 0);
    // sqlite3_close returns SQLITE_BUSY while a prepared statement remains, so a leaked one would
    // fail here.
    EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
}

TEST_F(SqliteHelperTest, ABatchStatementKeptOnTheConnectionStaysCorrect) {
    SqliteHelper helper(connection());
    const std::string insert = "insert into t (a, b) values (@a, @b)";
    // The same text twice in one batch: the second run must use its own values and keep nothing
    // from the first.
    ASSERT_TRUE(helper.ExecuteQueryWithTransaction({insert, insert}, {{{"@a", 1}, {"@b", "x"}}, {{"@a", 2}, {"@b", "y"}}}));

    // A failed run (a key taken twice) rolls back and leaves the kept statement usable.
    ASSERT_TRUE(helper.ExecuteQueryWithTransaction({"create unique index ix_t_a on t (a)"}));
    clearErrors();
    // Key 3 goes in, then key 1 collides with the unique index. The rollback removes 3 again,
    // which is why the rows below jump from 2 to 4.
    EXPECT_FALSE(helper.ExecuteQueryWithTransaction({insert, insert}, {{{"@a", 3}, {"@b", "z"}}, {{"@a", 1}, {"@b", "z"}}}));
    EXPECT_EQ(errors().size(), 1u);
    ASSERT_TRUE(helper.ExecuteQueryWithTransaction({insert}, {{{"@a", 4}, {"@b", "w"}}}));
    EXPECT_EQ(rows("select a || b from t order by a"), (std::vector<std::string>{"1x", "2y", "4w"}));

    // The table made again with its columns in another order, on another connection: the kept
    // statement prepares itself again and writes the columns by name.
    createDatabase(path_, "drop table t; create table t (b TEXT, c DATETIME, a INTEGER)");
    ASSERT_TRUE(helper.ExecuteQueryWithTransaction({insert}, {{{"@a", 5}, {"@b", "v"}}}));
    EXPECT_EQ(rows("select a || b from t"), (std::vector<std::string>{"5v"}));

    // Closing finalizes the kept statements: the last connection to close removes the log.
    helper.CloseConnection();
    EXPECT_FALSE(std::filesystem::exists(path_ + "-wal"));
}
