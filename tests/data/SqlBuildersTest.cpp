/*
 * Checks the SQL text and the bound parameters that row classes generate for inserts, updates and
 * merges, then runs such statements against a SQLite database. The plain tests compare strings
 * only, while those on SqlBuildersDatabaseTest execute the statements and read the table back. A
 * builder returns the SQL and fills a parameter list passed by the caller, so the two must be
 * handed on together. Rows of demo_checkout are matched by qorguid rather than by id.
 */
#include <gtest/gtest.h>

#include "DatabaseTest.h"
#include "ExampleRows.h"
#include "data/JsonModel.h"
#include "data/QorSqliteTool.h"

namespace {

// Keeps the order of the list, so callers can check the position of parameters as well as their
// presence.
std::vector<std::string> names(const SqliteParameters& parameters) {
    std::vector<std::string> out;
    for (const auto& p : parameters) out.push_back(p.name);
    return out;
}

// Makes a row whose id follows from its guid, so rows with different guids never share an id. The
// notes text tells versions of the same row apart; odometer, odometer_ms, hight and confirmed are
// not set.
demo_checkout downloaded(const std::string& guid, const std::string& notes) {
    demo_checkout row;
    row.id = guid + "-id";
    row.qorguid = guid;
    row.notes = notes;
    row.vehicleid = 3;
    row.checkout_time = DateTime::fromParts(2024, 3, 5, 7, 8, 9);
    row.local_status = 0;
    return row;
}

}  // namespace

TEST(SqlBuildersTest, InsertOfListedColumnsFollowsThePropertyOrder) {
    demo_checkout row;
    row.id = "12";
    row.vehicleid = 7;
    // The list only selects columns. Its order, blanks around names and an unknown name such as
    // nosuch leave the statement unchanged.
    for (const char* columns : {"id,vehicleid", "id, vehicleid", " vehicleid , id", "vehicleid,id,nosuch"}) {
        SqliteParameters parameters;
        EXPECT_EQ(row.GetInsertPartSql(parameters, columns),
                  "insert into demo_checkout (id,vehicleid) values(@id,@vehicleid)")
            << columns;
        EXPECT_EQ(names(parameters), (std::vector<std::string>{"@id", "@vehicleid"}));
        // The int property is bound as a 64-bit integer.
        EXPECT_EQ(parameters[1].value, SqlValue(int64_t{7}));
    }
    // The overload taking a vector follows the same rule: id comes before notes although it is
    // listed second.
    SqliteParameters parameters;
    EXPECT_EQ(row.GetInsertPartSql(parameters, std::vector<std::string>{"notes", "id"}),
              "insert into demo_checkout (id,notes) values(@id,@notes)");
    EXPECT_EQ(parameters[1].value, SqlValue(nullptr));  // no value binds NULL
    EXPECT_EQ(row.GetInsertPartSql(parameters, ""), "insert into demo_checkout () values()");
}

TEST(SqlBuildersTest, UpdateOfListedColumnsEndsInItsConditions) {
    demo_checkout row;
    row.id = "12";
    row.vehicleid = 7;
    row.notes = "n";
    struct Case {
        const char* values;
        const char* conditions;
        const char* sql;
        std::vector<std::string> parameters;
    };
    // Conditions are joined with "and" in property order, so "qorguid,id" tests id first.
    // Parameters also follow property order across both lists, which puts @id ahead of @vehicleid
    // although the text uses it last. In the final case " notes" keeps its blank, matches no
    // property and adds no condition.
    const Case cases[] = {
        {"notes,vehicleid", "id", "update demo_checkout set vehicleid=@vehicleid,notes=@notes where id= @id ",
         {"@id", "@vehicleid", "@notes"}},
        {"notes", "", "update demo_checkout set notes=@notes where ", {"@notes"}},
        {"notes", "qorguid,id", "update demo_checkout set notes=@notes where id= @id and qorguid= @qorguid ",
         {"@id", "@notes", "@qorguid"}},
        // A column in both lists has its parameter twice; blanks are kept in the conditions.
        {"id", "id, notes", "update demo_checkout set id=@id where id= @id ", {"@id", "@id"}},
    };
    for (const Case& c : cases) {
        SqliteParameters parameters;
        EXPECT_EQ(row.GetUpdatePartSql(parameters, c.values, c.conditions), c.sql);
        EXPECT_EQ(names(parameters), c.parameters) << c.sql;
    }
}

TEST(SqlBuildersTest, WholeRowInsertAndUpdateByKey) {
    demo_checkout row = downloaded("g1", "n");
    SqliteParameters insert;
    // The second argument names the columns an insert leaves out. Two of the ten are dropped,
    // leaving eight parameters.
    EXPECT_EQ(row.GetInsertSql2(insert, {"notes", "odometer_ms"}, {}, VarnuEnum::SqlAction::INSERT),
              "insert into demo_checkout (id,vehicleid,odometer,hight,confirmed,checkout_time,qorguid,local_status) "
              "values(@id,@vehicleid,@odometer,@hight,@confirmed,@checkout_time,@qorguid,@local_status)");
    EXPECT_EQ(insert.size(), 8u);

    SqliteParameters update;
    // For an update the third argument names the columns to leave out. Five of ten are dropped and
    // qorguid moves to the where clause, so four are set.
    EXPECT_EQ(row.GetInsertSql2(update, {}, {"id", "hight", "odometer", "odometer_ms", "confirmed"},
                                VarnuEnum::SqlAction::UPDATE),
              "update demo_checkout set vehicleid=@vehicleid,checkout_time=@checkout_time,notes=@notes,"
              "local_status=@local_status where qorguid= @qorguid");
    EXPECT_EQ(names(update).back(), "@qorguid");  // the key's parameter comes last
    // Index 1 is checkout_time, right after vehicleid, and it is bound as text.
    EXPECT_EQ(update[1].value, SqlValue(std::string("2024-03-05 07:08:09")));

    // A class may name another key.
    demo_options o;
    // Here the key is name. Every other column but label is left out, so a single assignment
    // remains.
    o.name = "k";
    SqliteParameters byName;
    EXPECT_EQ(o.GetInsertSql2(byName, {}, {"count", "total", "ratio", "weight", "enabled", "stamp", "mode", "flags",
                                           "rows", "event_1"},
                              VarnuEnum::SqlAction::UPDATE),
              "update demo_options set label=@label where name= @name");
}

TEST(SqlBuildersTest, TheMergeBatchDeletesTheKeysAndInsertsEveryRow) {
    std::vector<demo_checkout> rows{downloaded("a", "1"), downloaded("b", "2"), downloaded("c", "3")};
    std::vector<SqliteParameters> parameters;
    std::vector<int> progress;
    // Three rows give five statements: one delete for all keys, three inserts and one date-time
    // fix-up. The callback receives the zero-based index of each row.
    const auto sql = JsonModel::GetUpdateSql1(rows, parameters, {}, [&](int i) { progress.push_back(i); });
    ASSERT_EQ(sql.size(), 5u);
    // The lists run in parallel, statement i with parameters i, so even a statement without
    // parameters needs an empty entry.
    ASSERT_EQ(parameters.size(), sql.size());
    EXPECT_EQ(sql[0], "delete from demo_checkout where qorguid in ('a','b','c')");
    // The delete carries its keys as literals in the text and binds nothing.
    EXPECT_TRUE(parameters[0].empty());
    SqliteParameters scratch;
    const std::string insert = rows[0].GetInsertSql2(scratch, {}, {}, VarnuEnum::SqlAction::INSERT);
    EXPECT_EQ(insert,
              "insert into demo_checkout (id,vehicleid,odometer_ms,odometer,hight,confirmed,checkout_time,notes,"
              "qorguid,local_status) values(@id,@vehicleid,@odometer_ms,@odometer,@hight,@confirmed,@checkout_time,"
              "@notes,@qorguid,@local_status)");
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(sql[i], insert);
        EXPECT_EQ(parameters[i].size(), 10u);
        // Statement 0 is the delete, so insert i belongs to row i - 1. Index 8 is qorguid in
        // property order.
        EXPECT_EQ(parameters[i][8].value, SqlValue(*rows[i - 1].qorguid));
    }
    // The fix-up comes after the inserts so that it also reaches the new rows, turning the text
    // 'null' into a real NULL.
    EXPECT_EQ(sql[4], "update demo_checkout set checkout_time = null where checkout_time = 'null'");
    EXPECT_EQ(progress, (std::vector<int>{0, 1, 2}));

    // No rows means no statements at all, not even the delete or the fix-up.
    std::vector<SqliteParameters> none;
    EXPECT_TRUE(JsonModel::GetUpdateSql1(std::vector<demo_checkout>{}, none).empty());
    EXPECT_TRUE(none.empty());

    // One fix-up per date-time property, own and inherited.
    std::vector<std::string> fixups;
    std::vector<SqliteParameters> fixupParameters;
    // The class's own edit_dt comes before the inherited checkout_time, and each statement gets
    // its own parameter list.
    demo_checkoutEx().AppendUpdateSql1(fixups, fixupParameters);
    EXPECT_EQ(fixups, (std::vector<std::string>{
                          "update demo_checkoutEx set edit_dt = null where edit_dt = 'null'",
                          "update demo_checkoutEx set checkout_time = null where checkout_time = 'null'"}));
    EXPECT_EQ(fixupParameters.size(), 2u);
}

// Text comes back without quotes, so a statement that embeds it has to supply them.
TEST(SqlBuildersTest, ValueTextsForHandWrittenStatements) {
    EXPECT_EQ(JsonModel::sqlValue(std::optional<int>{}), "null");
    EXPECT_EQ(JsonModel::sqlValue(std::optional<int>{5}), "5");
    EXPECT_EQ(JsonModel::sqlValue(2.5), "2.5");
    EXPECT_EQ(JsonModel::sqlValue(std::string("x")), "x");
    EXPECT_EQ(JsonModel::sqlValue(DateTime::fromParts(2024, 1, 2, 3, 4, 5)), "2024-01-02 03:04:05");
}

class SqlBuildersDatabaseTest : public DatabaseTest {
protected:
    // The base set-up runs first, then the application database is created with the demo_checkout
    // table.
    void SetUp() override {
        DatabaseTest::SetUp();
        createAppDatabase(kDemoCheckoutTable);
    }

    // Builds a batch and runs it with its parameters, returning whether the update succeeded.
    // Columns in ignores are left out of the inserts.
    bool merge(const std::vector<demo_checkout>& rows, const std::vector<std::string>& ignores = {}) {
        std::vector<SqliteParameters> parameters;
        const auto sql = JsonModel::GetUpdateSql1(rows, parameters, ignores);
        return QorSqliteTool::updateDataToSqliteDB(sql, "merge", parameters);
    }
};

TEST_F(SqlBuildersDatabaseTest, AMergeReplacesRowsByKeyAndKeepsTheOthers) {
    demo_checkout local = downloaded("local", "kept");
    demo_checkout old = downloaded("b", "old");
    old.local_status = 2;
    ASSERT_TRUE(merge({local, old}));

    // The download leaves local_status out: the replaced row takes the column default, not
    // its old local value.
    ASSERT_TRUE(merge({downloaded("b", "new"), downloaded("c", "added")}, {"local_status"}));
    // Row b had local_status 2 and now shows 0, because a merge deletes and inserts instead of
    // updating. The row "local" was not in the second batch and is untouched.
    EXPECT_EQ(appColumn("select qorguid || ':' || notes || ':' || local_status from demo_checkout order by qorguid"),
              (std::vector<std::string>{"b:new:0", "c:added:0", "local:kept:0"}));
    // The type name is put in front of the value, so one string shows that the time is stored as
    // text and in which format.
    EXPECT_EQ(appColumn("select typeof(checkout_time) || checkout_time from demo_checkout where qorguid='b'"),
              (std::vector<std::string>{"text2024-03-05 07:08:09"}));
}

// Since the delete spells keys out as literals, a quote inside a key must not end its literal.
// Each key here would change the statement if it did.
TEST_F(SqlBuildersDatabaseTest, KeysWithQuotesOrSqlStayPlainValues) {
    const std::string quoted = "O'Neil";
    const std::string injected = "x') or 1=1 --";
    const std::string dropping = "'); drop table demo_checkout; --";
    ASSERT_TRUE(merge({downloaded("other", "stays"), downloaded(quoted, "1"), downloaded(injected, "1"),
                       downloaded(dropping, "1")}));
    // Replacing the three rows works only if the delete matches each key exactly. A leftover "1"
    // would mean a key was missed, and a lost "stays" would mean the "or 1=1" had taken effect.
    ASSERT_TRUE(merge({downloaded(quoted, "2"), downloaded(injected, "2"), downloaded(dropping, "2")}));
    EXPECT_EQ(appColumn("select notes from demo_checkout order by notes"),
              (std::vector<std::string>{"2", "2", "2", "stays"}));
    EXPECT_EQ(appColumn("select qorguid from demo_checkout where notes='2' order by qorguid"),
              (std::vector<std::string>{dropping, quoted, injected}));
}

TEST_F(SqlBuildersDatabaseTest, InsertOrUpdateByKeyExistence) {
    demo_checkout row = downloaded("k", "first");
    SqliteParameters parameters;
    // With UNKNOWN the builder chooses by whether the key is already in the table. The first call
    // finds no row and inserts; the second finds k and updates.
    std::string sql = row.GetInsertSql2(parameters, {}, {}, VarnuEnum::SqlAction::UNKNOWN);
    // A result of 0 from rfind with position 0 means the statement starts with this text.
    EXPECT_EQ(sql.rfind("insert into demo_checkout (", 0), 0u);
    ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB(sql, "t", parameters));

    row.notes = "second";
    // The list is emptied before reuse so that no parameters of the previous statement are carried
    // over.
    parameters.clear();
    sql = row.GetInsertSql2(parameters, {}, {}, VarnuEnum::SqlAction::UNKNOWN);
    EXPECT_EQ(sql.rfind("update demo_checkout set id=@id,", 0), 0u) << sql;
    ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB(sql, "t", parameters));

    row.notes = "third";
    parameters.clear();
    // GetInsertSql1 also picks an update for an existing key, but writes it as a column list set
    // from a select. Only notes is left after the ignored columns.
    sql = row.GetInsertSql1(parameters, {}, {"id", "vehicleid", "odometer_ms", "odometer", "hight", "confirmed",
                                            "checkout_time", "local_status"});
    EXPECT_EQ(sql, "update demo_checkout set (notes)=(select @notes) where qorguid= @qorguid");
    ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB(sql, "t", parameters));
    // A single result shows that the later statements changed the row and did not add others.
    EXPECT_EQ(appColumn("select notes from demo_checkout"), (std::vector<std::string>{"third"}));
}

TEST_F(SqlBuildersDatabaseTest, AKeyHoldingANulIsSkippedAndLoggedWhileTheOtherRowsMerge) {
    ASSERT_TRUE(merge({downloaded("a", "old"), downloaded("kept", "stays")}));
    // Clears the log so that the final check sees only what the merge below reports.
    clearErrors();
    // The explicit length is needed, because a string built from the literal alone would end at
    // the NUL and hold just "b".
    const std::string nul("b\0c", 3);
    std::vector<demo_checkout> rows{downloaded("a", "new"), downloaded(nul, "x"), downloaded("d", "added")};
    std::vector<SqliteParameters> parameters;
    std::vector<int> progress;
    const auto sql = JsonModel::GetUpdateSql1(rows, parameters, {}, [&](int i) { progress.push_back(i); });
    EXPECT_EQ(progress, (std::vector<int>{0, 1, 2}));  // the skipped row still counts as handled
    // The skipped key is missing from the delete too, so the batch neither removes nor inserts
    // anything for it.
    EXPECT_EQ(sql[0], "delete from demo_checkout where qorguid in ('a','d')");
    EXPECT_TRUE(QorSqliteTool::updateDataToSqliteDB(sql, "merge", parameters));
    EXPECT_EQ(appColumn("select qorguid || ':' || notes from demo_checkout order by qorguid"),
              (std::vector<std::string>{"a:new", "d:added", "kept:stays"}));
    // The position in the message is the row's zero-based index in the input, here the second of
    // three.
    EXPECT_EQ(errors(), (std::vector<std::string>{
                            "merge of demo_checkout: the row at 1 is skipped, its qorguid holds a NUL character"}));
}
