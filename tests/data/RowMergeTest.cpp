/*
 * Tests that RowMerge brings a JSON reply or a list of rows into a table by key, as one unit:
 * local rows with an incoming key are replaced, pending ones stay unless the options say
 * otherwise, and a failure leaves the table as it was. The fixture opens a helper on a new
 * database; the tests fill a table, merge through that helper and read the table back as texts.
 * One test also stores the same rows through the statement builder and requires equal columns. The
 * large replies cover storing that begins before the reading has ended.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "DatabaseTest.h"
#include "ExampleRows.h"
#include "data/JsonModel.h"
#include "data/QorSqliteTool.h"
#include "data/QorVar.h"
#include "data/RowMerge.h"
#include "data/SqliteHelper.h"

namespace {

using Texts = std::vector<std::string>;

const char* const kDemoOptionsTable =
    "create table demo_options (name TEXT, count INTEGER, total INTEGER, ratio REAL, weight REAL, enabled BOOLEAN, "
    "stamp DATETIME, mode INTEGER, flags TEXT, rows TEXT, event_1 TEXT, label TEXT)";

// Every column of a table, each value with its type (quote() writes texts quoted, numbers
// bare, NULL as NULL), in rowid order: what two ways of storing rows must agree on.
std::string dumpQuery(const std::string& table, const std::vector<std::string>& columns) {
    // For the columns a and b this gives quote(a) || '|' || quote(b). Without quote, a single NULL
    // would make the whole concatenated row NULL and hide its other values.
    std::string sql = "select ";
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i) sql += " || '|' || ";
        sql += "quote(" + columns[i] + ")";
    }
    return sql + " from " + table + " order by rowid";
}

// Options of a merge by their switches.
RowMergeOptions switches(bool keepPending, bool replaceTable) {
    // Both switches are set explicitly. Options left at their defaults keep pending rows and leave
    // rows outside the reply alone, as the tests that pass no options show.
    RowMergeOptions o;
    o.keepPending = keepPending;
    o.replaceTable = replaceTable;
    return o;
}
RowMergeOptions ignoring(const std::vector<std::string>& ignores) {
    RowMergeOptions o;
    o.ignores = ignores;
    return o;
}

class RowMergeTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // The index on qorguid is part of the test data: the large merge below checks that it
        // survives with its name and definition.
        createAppDatabase(std::string(kDemoCheckoutTable) +
                          ";\ncreate index ix_demo_checkout_qorguid on demo_checkout (qorguid);\n" + kDemoOptionsTable);
        // Opened last, since the helper needs the database that createAppDatabase has just made.
        db_ = QorSqliteTool::GetNewHelper();
    }
    void TearDown() override {
        // Released before the base class tears down, in the reverse order of SetUp, so that the
        // helper does not outlive the test's database setup.
        db_.reset();
        DatabaseTest::TearDown();
    }

    RowMergeResult merge(const std::string& json, const RowMergeOptions& options = {}) {
        return RowMerge::mergeJson<demo_checkout>(*db_, json, options);
    }
    // Rows stored the way the tests set up local data (the whole-row insert).
    void store(const std::vector<demo_checkout>& rows) {
        // A failing ASSERT_TRUE returns from store alone, so the calling test goes on with fewer
        // rows and may report further failures.
        for (const demo_checkout& r : rows) {
            SqliteParameters parameters;
            const std::string sql = r.GetInsertSql2(parameters, {}, {}, VarnuEnum::SqlAction::INSERT);
            ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB(sql, "test", parameters));
        }
    }
    // Each row as "key:notes:local_status", in rowid order.
    Texts table() {
        // ifnull keeps one NULL from swallowing the whole text. The rowid order also shows how a
        // row was stored: a replaced row is deleted and inserted again and so moves behind the
        // untouched ones, while a kept row holds its place.
        return appColumn("select qorguid || ':' || ifnull(notes, 'NULL') || ':' || ifnull(local_status, 'NULL') "
                         "from demo_checkout order by rowid");
    }

    static demo_checkout row(const std::string& guid, const std::string& notes, int localStatus = 0) {
        // The default local_status 0 makes a row count as synced, so that a merge may replace it;
        // 1 or 2 makes it pending. The class itself starts with 1, so rows read from JSON without
        // that member are pending for the next merge.
        demo_checkout r;
        r.id = guid + "-id";
        r.qorguid = guid;
        r.notes = notes;
        r.vehicleid = 3;
        r.odometer = 12.5;
        r.checkout_time = DateTime::fromParts(2024, 3, 5, 7, 8, 9);
        r.local_status = localStatus;
        return r;
    }
    static std::string text(const std::vector<demo_checkout>& rows) { return JsonModel::GetListString(rows); }

    std::shared_ptr<SqliteHelper> db_;
};

TEST_F(RowMergeTest, AnIncomingRowReplacesEveryLocalValueOfItsKeyAndOtherRowsStay) {
    store({row("a", "local a"), row("b", "local b"), row("c", "local c")});
    // The class's fix-ups run too: a local date-time holding the text 'null' becomes NULL.
    ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB("update demo_checkout set checkout_time = 'null' where qorguid = 'c'",
                                                    "test"));
    // b comes with its key and notes only: nothing local survives, the rest is NULL or the
    // class's own initial value (local_status 1).
    const RowMergeResult r = merge(R"([{"qorguid":"b","notes":"server b"},{"qorguid":"d","notes":"new d"}])");
    ASSERT_TRUE(r.ok) << r.error;
    // Both incoming rows count as written, whether they replace a local row (b) or are new (d).
    // The local rows a and c, which the reply does not name, enter no count.
    EXPECT_EQ(r.rows, 2);
    EXPECT_EQ(r.written, 2);
    EXPECT_EQ(r.kept, 0);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(appColumn("select qorguid || ':' || notes from demo_checkout order by qorguid"),
              (Texts{"a:local a", "b:server b", "c:local c", "d:new d"}));
    EXPECT_EQ(appColumn("select quote(id) || quote(vehicleid) || quote(odometer) || quote(checkout_time) || "
                        "quote(local_status) from demo_checkout where qorguid = 'b'"),
              (Texts{"NULLNULLNULLNULL1"}));
    EXPECT_EQ(appColumn("select quote(checkout_time) from demo_checkout where qorguid = 'c'"), (Texts{"NULL"}));
    EXPECT_EQ(errors(), Texts{});
}

TEST_F(RowMergeTest, TwoRowsOfOneReplyWithTheSameKeyAreBothStored) {
    store({row("a", "local")});
    // The second a must replace the local row but not the a that came in just before it, so a
    // delete by key alone would not do. The delete statement therefore also bounds the rowid.
    ASSERT_TRUE(merge(text({row("a", "first"), row("a", "second"), row("b", "x")})).ok);
    EXPECT_EQ(table(), (Texts{"a:first:0", "a:second:0", "b:x:0"}));
    // On an empty table too (no delete runs there at all).
    ASSERT_TRUE(merge("[]", switches(true, true)).ok);
    // The stored rows all have local_status 0, so the replace above has left nothing behind,
    // although it keeps pending rows.
    ASSERT_TRUE(merge(text({row("k", "1"), row("k", "2")})).ok);
    EXPECT_EQ(table(), (Texts{"k:1:0", "k:2:0"}));
}

TEST_F(RowMergeTest, APendingLocalRowIsKeptUnlessKeepPendingIsOff) {
    store({row("a", "pending", 2), row("b", "synced", 0)});
    RowMergeResult r = merge(text({row("a", "server a"), row("b", "server b")}));
    ASSERT_TRUE(r.ok) << r.error;
    // rows counts what was read, and each of these rows ends up either written or kept: 2 = 1 + 1.
    EXPECT_EQ(r.rows, 2);
    EXPECT_EQ(r.written, 1);
    EXPECT_EQ(r.kept, 1);
    EXPECT_EQ(table(), (Texts{"a:pending:2", "b:server b:0"}));

    // With keepPending off the server's row wins, its local_status included, so a is no longer
    // pending afterwards.
    r = merge(text({row("a", "server a")}), switches(false, false));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.kept, 0);
    EXPECT_EQ(appColumn("select notes || ':' || local_status from demo_checkout where qorguid = 'a'"),
              (Texts{"server a:0"}));
}

TEST_F(RowMergeTest, ReplaceTableLeavesExactlyTheIncomingRowsAndThePendingOnes) {
    store({row("a", "old"), row("p", "pending", 1), row("c", "gone"), row("n", "null status")});
    // A NULL local_status must count as not pending. In SQL a comparison with NULL yields NULL,
    // and so does its negation, so a delete that relied on the negated comparison alone would
    // leave n behind.
    ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB("update demo_checkout set local_status = null where qorguid = 'n'",
                                                    "test"));
    RowMergeResult r = merge(text({row("a", "new"), row("d", "added")}), switches(true, true));
    ASSERT_TRUE(r.ok) << r.error;
    // p is not in the reply and stays because it is pending. c and n are neither in the reply nor
    // pending, so they go.
    EXPECT_EQ(appColumn("select qorguid || ':' || notes from demo_checkout order by qorguid"),
              (Texts{"a:new", "d:added", "p:pending"}));

    r = merge(text({row("d", "again")}), switches(false, true));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(table(), (Texts{"d:again:0"}));

    // An array without elements empties the table too; no text at all touches nothing.
    store({row("p", "pending", 1), row("q", "synced")});
    ASSERT_TRUE(merge("", switches(true, true)).ok);
    // The row d from the merge before, plus the new p and q.
    EXPECT_EQ(table().size(), 3u);
    ASSERT_TRUE(merge("[]", switches(true, true)).ok);
    EXPECT_EQ(table(), (Texts{"p:pending:1"}));
}

TEST_F(RowMergeTest, AFailingRowRollsBackTheWholeMergeWithTheReplace) {
    store({row("a", "old a"), row("b", "old b")});
    const Texts before = table();
    const std::string json = R"([{"qorguid":"a","notes":"1"},{"qorguid":"x","notes":"2"},)"
                             R"(5,{"qorguid":"z"}])";
    std::vector<int> read;
    RowMergeOptions options = switches(true, true);
    options.rowRead = [&](int i) { read.push_back(i); };
    // An element that is no object fails the whole merge, unlike a member of the wrong type, which
    // costs only its own row. Two rows were reported as read by then, yet written is 0, because
    // nothing was committed.
    const RowMergeResult r = merge(json, options);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.written, 0);
    EXPECT_EQ(r.error, "A list element is not a JSON object.");
    EXPECT_EQ(read, (std::vector<int>{0, 1}));  // nothing after the third element counts as read
    EXPECT_EQ(table(), before);
}

TEST_F(RowMergeTest, UnreadableTextsFailAsTheDocumentReaderDoesAndWriteNothing) {
    store({row("a", "old")});
    const std::string good = R"({"qorguid":"b","notes":"new"})";
    // Seven of the ten texts open a list with a good row, so a merge that wrote while reading and
    // did not roll back would leave b in the table.
    const std::string cases[] = {
        "not json",
        "[" + good + ",",                              // truncated
        "[" + good + R"(,{"qorguid":)",                // truncated in an element
        good,                                          // an object at the top
        "5",                                           // a number at the top
        "[" + good + ",5]",                            // an element that is not an object
        "[" + good + ",[1]]",                          // an array as an element
        "[" + good + R"(,{"vehicleid":"x"},5)",        // a syntax error counts over the rows' errors
        "[" + good + "] x",                            // text after the array
        "[" + good + "]]",
    };
    for (const std::string& json : cases) {
        // The expected message comes from the document reader at run time, so both ways of reading
        // must fail with the same words. The ASSERT_NE below stops on a text that the document
        // reader accepts, since there would be nothing to compare.
        std::string expected;
        try {
            (void)JsonModel::getListByString<demo_checkout>(json);
        } catch (const std::exception& e) {
            expected = e.what();
        }
        ASSERT_NE(expected, "") << json;
        const RowMergeResult r = merge(json);
        EXPECT_FALSE(r.ok) << json;
        EXPECT_EQ(r.error, expected) << json;
        EXPECT_EQ(r.written, 0) << json;
        EXPECT_EQ(table(), (Texts{"a:old:0"})) << json;
    }
}

// An element with a member that does not read as its property's type costs only itself: the
// other rows merge, its local row stays as it was, and the result names it by its key alone.
TEST_F(RowMergeTest, ARowWithAMemberOfTheWrongTypeIsLeftOutAndTheOthersMerge) {
    // key is nullopt where the element carries no qorguid; the skipped entry must then have no key
    // either, but still name the member.
    struct Case {
        std::string element;
        std::optional<std::string> key;
        std::string member;
    };
    const std::vector<Case> cases{
        {R"({"qorguid":"b","vehicleid":"seven","notes":"server b"})", "b", "vehicleid"},
        {R"({"qorguid":"b","confirmed":"maybe"})", "b", "confirmed"},
        {R"({"qorguid":"b","vehicleid":[1]})", "b", "vehicleid"},
        {R"({"odometer":"far","qorguid":"b","vehicleid":"x"})", "b", "vehicleid"},  // the first in property order
        {R"({"vehicleid":"seven","notes":"no key"})", std::nullopt, "vehicleid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        // The previous round left a and c with local_status 1, the class's initial value. Without
        // this delete they would count as pending and stand next to the rows stored here.
        ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB("delete from demo_checkout", "test"));
        store({row("a", "local a"), row("b", "local b")});
        std::vector<int> read;
        RowMergeOptions options;
        options.rowRead = [&](int i) { read.push_back(i); };
        const RowMergeResult r =
            merge(R"([{"qorguid":"a","notes":"server a"},)" + c.element + R"(,{"qorguid":"c","notes":"new c"}])", options);
        ASSERT_TRUE(r.ok) << r.error;
        // The skipped element is not part of rows, and rowRead numbers the rows read, not the
        // places in the array: c is the third element but gets the index 1.
        EXPECT_EQ(r.rows, 2);
        EXPECT_EQ(r.written, 2);
        EXPECT_EQ(read, (std::vector<int>{0, 1}));
        ASSERT_EQ(r.skipped.size(), 1u);
        EXPECT_EQ(r.skipped[0].keyName, "qorguid");
        EXPECT_EQ(r.skipped[0].key, c.key);
        EXPECT_EQ(r.skipped[0].member, c.member);
        // b was not touched and comes first with its old rowid, while a was deleted and inserted
        // anew. The 1 at the end is the initial local_status, because the JSON gives none.
        EXPECT_EQ(table(), (Texts{"b:local b:0", "a:server a:1", "c:new c:1"}));
    }

    // A reply of nothing but such rows merges nothing and succeeds.
    const RowMergeResult r = merge(R"([{"qorguid":"x","vehicleid":"seven"},{"qorguid":"y","confirmed":"maybe"}])");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.written, 0);
    EXPECT_EQ(r.skipped.size(), 2u);
}

// The JSON texts of the comparison below: the reading rules (texts into numbers, numbers
// into texts, bools, null, date-times with and without a fraction, nested values), texts
// with quotes and escapes, keys written with escapes, a member given twice, unknown members.
const std::string kCheckoutRows = std::string("[") +
    R"({"id":"1","vehicleid":7,"odometer_ms":9007199254740993,"odometer":0.1,"hight":2.6,"confirmed":true,)"
    R"("checkout_time":"2024-03-05 07:08:09","notes":"O'Neil said \"hi\"","qorguid":"g1","local_status":0},)"
    R"({"id":12,"vehicleid":"8","odometer_ms":"15","odometer":"2.5","hight":3,"confirmed":"True",)"
    R"("checkout_time":"2024-03-05 07:08:09.1234567","notes":"Z\u00fcrich \u2713 caf\u00e9","qorguid":"g2"},)"
    R"({"id":true,"vehicleid":null,"odometer_ms":null,"odometer":null,"hight":null,"confirmed":"False",)"
    R"("checkout_time":null,"notes":["a",{"b":1.5}],"qorguid":"g3","local_status":null,"unknown":{"x":[1,2]}},)"
    R"({"id":"","vehicleid":-2147483648,"odometer":1e300,"confirmed":false,"checkout_time":"2024-03-05T07:08:09",)"
    R"("no\u0074es":"escaped key","qorguid":"g4","notes":"given twice"},)"
    R"({"id":2.5,"odometer_ms":-1,"checkout_time":"","notes":"","qorguid":"g5\ttab","local_status":"3"},)"
    R"({"qorguid":"g6","notes":")" + std::string(9000, 'x') + R"(\n)" + std::string(9000, 'y') + R"("},)"
    R"({"qorguid":"g7","odometer":18446744073709551615,"id":18446744073709551615,"checkout_time":"2024-02-30",)"
    R"("vehicleid":5,"vehicleid":null,"hight":"bad","hight":1.5}])";

// The member event goes to the column event_1, while a member spelled event_1 counts as unknown:
// n1 stores 'e1' and n2 stores NULL. n3 gives flags twice, and the later object replaces the
// earlier one as a whole, so z does not survive.
const std::string kOptionsRows = std::string("[") +
    R"({"name":"n1","count":3,"total":"40","ratio":0.5,"weight":2,"enabled":true,"stamp":"2024-01-02 03:04:05.5",)"
    R"("mode":2,"flags":{"a":true,"b":"False","c":"true"},"rows":[{"id":"x"}],"event":"e1","label":null},)"
    R"({"name":"n2","mode":"1","flags":{},"event_1":"ignored","label":"set","stamp":null},)"
    R"({"name":"n3","mode":null,"enabled":"True","count":"","flags":{"z":false},"flags":{"y":true}}])";

// Each row read into the same object: every member given in one row and then null, empty or
// missing in the next ones must store as if read into a fresh row.
const std::string kOptionsAfterFullRows = std::string("[") +
    R"({"name":"f1","count":3,"total":4,"ratio":0.5,"weight":2,"enabled":true,"stamp":"2024-01-02 03:04:05",)"
    R"("mode":2,"flags":{"a":true},"event":"e1","label":"set"},)"
    R"({"name":"f2","count":null,"total":null,"ratio":null,"weight":null,"enabled":null,"stamp":null,"mode":null,)"
    R"("flags":{},"event":null,"label":null},)"
    R"({"name":"f3","count":7,"total":8,"ratio":1,"weight":1.5,"enabled":true,"mode":1,"label":"again"},)"
    R"({"name":"f4","count":"","total":"","ratio":"","weight":"","enabled":"","stamp":"","mode":"","label":""},)"
    R"({"name":"f5","count":9,"enabled":false,"total":5},)"
    R"({"name":"f6"},)"
    R"({"name":"f7","enabled":"True","mode":"2","total":"12","count":"13"},)"
    R"({"name":"f8","event_1":"ignored"}])";

// The document reader with the statement builder serves as the reference, and the merge must leave
// the same table, so not every value has to be spelled out. This covers values such as
// 9007199254740993, which is 2^53 + 1 and would lose its last digit on the way through a double.
TEST_F(RowMergeTest, StoresWhatTheBatchOfGetUpdateSql1StoresForTheSameRows) {
    const Texts checkoutColumns{"id",          "vehicleid",     "odometer_ms", "odometer", "hight",
                                "confirmed",   "checkout_time", "notes",       "qorguid",  "local_status"};
    const Texts optionsColumns{"name", "count", "total", "ratio", "weight", "enabled",
                               "stamp", "mode", "flags", "rows", "event_1", "label"};
    // tag only carries the row type: decltype does not evaluate *tag, so the null pointers passed
    // below are not dereferenced. An ASSERT that fails inside the lambda ends that one comparison,
    // not the test.
    const auto compare = [&](const auto* tag, const std::string& json, const std::string& tableName,
                             const Texts& columns, const Texts& ignores) {
        using T = std::remove_cvref_t<decltype(*tag)>;
        const std::string dump = dumpQuery(tableName, columns);
        const std::string empty = "delete from " + tableName;
        // The batch path: the document reader, the builder, the transaction primitive.
        ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB(empty, "test"));
        const std::vector<T> rows = JsonModel::getListByString<T>(json);
        std::vector<SqliteParameters> parameters;
        const Texts statements = JsonModel::GetUpdateSql1(rows, parameters, ignores);
        ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB(statements, "test", parameters));
        const Texts batch = appColumn(dump);
        // A check on the reference itself: every row read must have arrived, or two incomplete
        // tables could agree with each other.
        ASSERT_EQ(batch.size(), rows.size());

        ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB(empty, "test"));
        RowMergeResult r = RowMerge::mergeJson<T>(*db_, json, ignoring(ignores));
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.written, static_cast<int>(rows.size()));
        const Texts streamed = appColumn(dump);
        ASSERT_EQ(streamed.size(), batch.size());
        // Cutting at 300 characters keeps a failure message readable, since the notes of g6 alone
        // hold over 18,000. The full texts are compared after the loop.
        for (size_t i = 0; i < batch.size(); ++i) EXPECT_EQ(streamed[i].substr(0, 300), batch[i].substr(0, 300)) << i;
        EXPECT_TRUE(streamed == batch) << tableName;

        // The rows held already, merged over the same rows: replaced one by one (in another
        // rowid order).
        r = RowMerge::mergeRows<T>(*db_, rows, ignoring(ignores));
        ASSERT_TRUE(r.ok) << r.error;
        // Rows inserted again get new rowids, so both dumps are sorted first and only their
        // content counts.
        Texts sorted = batch, merged = appColumn(dump);
        std::sort(sorted.begin(), sorted.end());
        std::sort(merged.begin(), merged.end());
        EXPECT_TRUE(merged == sorted) << tableName;
    };
    compare(static_cast<demo_checkout*>(nullptr), kCheckoutRows, "demo_checkout", checkoutColumns, {});
    // Leaving columns out must work alike on both paths, even for local_status, the column that
    // decides what is pending.
    compare(static_cast<demo_checkout*>(nullptr), kCheckoutRows, "demo_checkout", checkoutColumns,
            {"local_status", "hight"});
    compare(static_cast<demo_options*>(nullptr), kOptionsRows, "demo_options", optionsColumns, {});
    compare(static_cast<demo_options*>(nullptr), kOptionsAfterFullRows, "demo_options", optionsColumns, {});
    // demo_options has no local_status: nothing is pending, and a replace deletes every row.
    const RowMergeResult replaced = RowMerge::mergeJson<demo_options>(*db_, kOptionsRows, switches(true, true));
    ASSERT_TRUE(replaced.ok) << replaced.error;
    // The eight rows f1 to f8 of the last comparison are gone, and the three of kOptionsRows stand
    // in their place.
    EXPECT_EQ(appColumn("select count(*) from demo_options"), (Texts{"3"}));
    // A few of the values, so that the comparison cannot pass on two equal mistakes.
    EXPECT_EQ(appColumn("select quote(stamp) || quote(mode) || quote(flags) || quote(rows) || quote(event_1) || "
                        "quote(label) from demo_options order by rowid"),
              (Texts{"'2024-01-02 03:04:05'2'{\"a\":true,\"b\":false,\"c\":true}'NULL'e1''none'",
                     "'0001-01-01 00:00:00'1'{}'NULLNULL'set'", "'0001-01-01 00:00:00'0'{\"y\":true}'NULLNULL'none'"}));

    // Date-times with a fraction of a second (JSON texts give none) bind the same way.
    std::vector<demo_checkout> held{row("f1", "a"), row("f2", "b"), row("f3", "c")};
    // The last argument is in milliseconds. The 120 of the next row is stored as .12, without the
    // trailing zero, which the query for f2 below pins down.
    held[0].checkout_time = DateTime::fromParts(2024, 3, 5, 7, 8, 9, 500);
    held[1].checkout_time = DateTime::fromParts(2024, 3, 5, 7, 8, 9, 120);
    held[2].checkout_time.reset();
    held[2].confirmed = false;
    // 0.1f is about 0.10000000149 when widened to a double, so a path that passed the value
    // through a short text would store a different number.
    held[2].hight = 0.1f;
    const std::string dump = dumpQuery("demo_checkout", checkoutColumns);
    ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB("delete from demo_checkout", "test"));
    std::vector<SqliteParameters> parameters;
    ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB(JsonModel::GetUpdateSql1(held, parameters), "test", parameters));
    const Texts batch = appColumn(dump);
    ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB("delete from demo_checkout", "test"));
    ASSERT_TRUE(RowMerge::mergeRows(*db_, held).ok);
    EXPECT_EQ(appColumn(dump), batch);
    EXPECT_EQ(appColumn("select checkout_time from demo_checkout where qorguid = 'f2'"),
              (Texts{"2024-03-05 07:08:09.12"}));
    EXPECT_EQ(errors(), Texts{});
}

TEST_F(RowMergeTest, ALargeReplyIntoAnEmptyTableKeepsTheTablesIndexes) {
    ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB(
        "create index ix_demo_checkout_time on demo_checkout (vehicleid, checkout_time) where vehicleid > 0", "test"));
    const std::string indexes = "select name || ' ' || sql from sqlite_master where type = 'index' and tbl_name = "
                                "'demo_checkout' order by name";
    const Texts before = appColumn(indexes);
    // One index comes from SetUp, the other is the partial one above. Comparing names and SQL
    // texts means that an index dropped during the load would have to come back with the same
    // definition, its where clause included.
    ASSERT_EQ(before.size(), 2u);
    std::vector<demo_checkout> rows;
    for (int i = 0; i < 30000; ++i) rows.push_back(row("g" + std::to_string(i), "n" + std::to_string(i)));
    const RowMergeResult r = merge(text(rows));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.written, 30000);
    EXPECT_EQ(appColumn(indexes), before);
    // integrity_check also compares the index entries with the table's rows. In the next query,
    // indexed by raises an error if the index is gone or cannot serve the condition, so the 30000
    // is counted through the index itself.
    EXPECT_EQ(appColumn("pragma integrity_check"), (Texts{"ok"}));
    EXPECT_EQ(appColumn("select count(*) from demo_checkout indexed by ix_demo_checkout_qorguid where qorguid > ''"),
              (Texts{"30000"}));

    // A failing reply of that size restores them with the rest.
    ASSERT_TRUE(merge("[]", switches(false, true)).ok);
    rows[29999].notes.reset();
    std::string bad = text(rows);
    // The text ends in }], so the insertion lands inside the last object, just before its brace. x
    // is no JSON value, and the syntax error thus turns up only after 29,999 good rows.
    bad.insert(bad.size() - 2, ",\"vehicleid\":x");
    EXPECT_FALSE(merge(bad).ok);
    EXPECT_EQ(appColumn(indexes), before);
    EXPECT_EQ(appColumn("select count(*) from demo_checkout"), (Texts{"0"}));
}

// A reply this large is stored while its later rows are still being read.
std::vector<demo_checkout> manyRows(int count, const std::string& notes) {
    // Keys run from g0 to g(count - 1), so two lists made here share the keys of the shorter one,
    // and merging one over the other replaces rows.
    std::vector<demo_checkout> rows;
    for (int i = 0; i < count; ++i) {
        demo_checkout r;
        r.id = "g" + std::to_string(i) + "-id";
        r.qorguid = "g" + std::to_string(i);
        r.notes = notes + std::to_string(i);
        r.vehicleid = i % 7;
        r.checkout_time = DateTime::fromParts(2024, 3, 5, 7, 8, 9).addSeconds(i);
        // Set because the class starts with 1, which would make every held row pending and let a
        // later merge replace none of them.
        r.local_status = 0;
        rows.push_back(r);
    }
    return rows;
}

TEST_F(RowMergeTest, ALargeReplyOverHeldRowsReplacesThemKeepsThePendingAndReportsEachRowOnce) {
    std::vector<demo_checkout> held = manyRows(12000, "old ");
    held[100].local_status = 2;  // pending
    ASSERT_TRUE(RowMerge::mergeRows(*db_, held).ok);
    const std::string json = text(manyRows(12000, "new "));
    // 1 << 20 is 1,048,576 bytes. The check keeps a change to manyRows from quietly turning this
    // into a test of a small reply.
    ASSERT_GT(json.size(), size_t{1} << 20);

    // statementRun is called only while this flag is set; rowRead does not depend on it.
    QorVar::isAsyncing = true;
    std::vector<int> statements;
    RowMergeOptions options;
    options.statementRun = [&](int i, std::string_view) { statements.push_back(i); };
    const RowMergeResult r = merge(json, options);
    // Switched off before the first ASSERT that follows, because a failing ASSERT returns from the
    // test and would skip this line.
    QorVar::isAsyncing = false;
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.rows, 12000);
    EXPECT_EQ(r.written, 11999);
    EXPECT_EQ(r.kept, 1);
    // The delete, one insert per row (the kept one too), the follow-up; each once, in order.
    ASSERT_EQ(statements.size(), 12002u);
    // That makes 1 + 12000 + 1 reports, and an index equal to its place rules out a repeated,
    // missing or swapped one.
    for (size_t i = 0; i < statements.size(); ++i) ASSERT_EQ(statements[i], static_cast<int>(i));
    EXPECT_EQ(appColumn("select count(*) || ' ' || count(distinct qorguid) || ' ' || sum(notes like 'new %') from "
                        "demo_checkout"),
              (Texts{"12000 12000 11999"}));
    EXPECT_EQ(appColumn("select notes || ':' || local_status from demo_checkout where qorguid = 'g100'"),
              (Texts{"old 100:2"}));
    // Row 11999 lies 11,999 seconds, or 3:19:59, after 07:08:09, which gives 10:28:08.
    EXPECT_EQ(appColumn("select notes || ' ' || checkout_time from demo_checkout where qorguid = 'g11999'"),
              (Texts{"new 11999 2024-03-05 10:28:08"}));
}

TEST_F(RowMergeTest, AStoreFailingInTheMiddleOfALargeReplyStopsItAndRollsItBack) {
    const std::vector<demo_checkout> held = manyRows(3, "old ");
    ASSERT_TRUE(RowMerge::mergeRows(*db_, held).ok);
    const Texts before = table();
    // raise(abort) makes the insert of g5000 fail with this text, which the merge must hand on as
    // its own error.
    ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB(
        "create trigger refuse_one before insert on demo_checkout when new.qorguid = 'g5000' "
        "begin select raise(abort, 'row refused'); end",
        "test"));
    int read = 0;
    // The replace would remove g0 to g2, so finding them unchanged after the failure shows that
    // the delete is undone together with the inserts that came before g5000.
    RowMergeOptions options = switches(true, true);
    options.rowRead = [&](int) { ++read; };
    const RowMergeResult r = merge(text(manyRows(20000, "new ")), options);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "row refused");
    EXPECT_EQ(r.written, 0);
    EXPECT_LT(read, 20000);  // the reading stopped once the store had failed
    EXPECT_EQ(table(), before);
    // The connection is whole and free again.
    ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB("drop trigger refuse_one", "test"));
    EXPECT_TRUE(merge(text(manyRows(20000, "new "))).ok);
    // The held keys g0 to g2 are among the 20,000 incoming ones, so they are replaced and add
    // nothing to the count.
    EXPECT_EQ(appColumn("select count(*) from demo_checkout"), (Texts{"20000"}));
}

TEST_F(RowMergeTest, ReportsEachStatementOfTheBatchWhileASynchronisationRuns) {
    store({row("p", "pending", 1)});
    std::vector<std::pair<int, std::string>> run;
    std::vector<int> read;
    RowMergeOptions options;
    options.statementRun = [&](int i, std::string_view sql) { run.emplace_back(i, std::string(sql)); };
    options.rowRead = [&](int i) { read.push_back(i); };
    // adjust gets the row as its base class; the cast holds because these merges read
    // demo_checkout rows. It changes an incoming row before it is stored, so the kept local row p
    // still has p-id.
    options.adjust = [](JsonModel& r) { static_cast<demo_checkout&>(r).id = "adjusted"; };
    const std::string json = text({row("a", "1"), row("p", "2"), row("b", "3")});

    ASSERT_TRUE(merge(json, options).ok);
    EXPECT_EQ(run.size(), 0u);  // no synchronisation runs
    EXPECT_EQ(read, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(appColumn("select qorguid || ':' || id from demo_checkout order by qorguid"),
              (Texts{"a:adjusted", "b:adjusted", "p:p-id"}));

    QorVar::isAsyncing = true;
    const std::string insert = "insert into demo_checkout (id,vehicleid,odometer_ms,odometer,hight,confirmed,"
                               "checkout_time,notes,qorguid,local_status) values(@id,@vehicleid,@odometer_ms,"
                               "@odometer,@hight,@confirmed,@checkout_time,@notes,@qorguid,@local_status)";
    ASSERT_TRUE(merge(json, options).ok);
    // a and b are both replaced in this second merge, yet the delete is reported once, under index
    // 0, with its key as the parameter ?1. The inserts follow in the order of the reply, and the
    // fix-up of the whole table comes last.
    EXPECT_EQ(run, (std::vector<std::pair<int, std::string>>{
                       {0, "delete from demo_checkout where qorguid = ?1 and rowid <= ?2"},
                       {1, insert},
                       {2, insert},  // the kept row has its index too
                       {3, insert},
                       {4, "update demo_checkout set checkout_time = null where checkout_time = 'null'"}}));

    run.clear();
    // With _cancelSync set the merge still succeeds, but it reports no statement although
    // isAsyncing is on.
    QorSqliteTool::_cancelSync = true;
    ASSERT_TRUE(merge(json, options).ok);
    EXPECT_EQ(run.size(), 0u);
}

TEST_F(RowMergeTest, AKeyHoldingQuotesOrANulIsAPlainValue) {
    // The key with the NUL needs its length given, or the literal would end after b. The plain key
    // b stands beside it because a comparison that stopped at the NUL would take the two for the
    // same key.
    const std::string keys[] = {"O'Neil", "x') or 1=1 --", "'); drop table demo_checkout; --", std::string("b\0c", 3),
                                std::string("b", 1)};
    std::vector<demo_checkout> first, second;
    for (const std::string& k : keys) first.push_back(row(k, "1")), second.push_back(row(k, "2"));
    ASSERT_TRUE(merge(text(first)).ok);
    // The rows in first are synced, so all five must be replaced. A key that was not matched
    // exactly would leave its old row with the note 1 in the table.
    const RowMergeResult r = merge(text(second));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.written, 5);
    EXPECT_EQ(appColumn("select notes from demo_checkout"), (Texts{"2", "2", "2", "2", "2"}));
    EXPECT_EQ(appColumn("select count(*) from demo_checkout where qorguid = 'b' || char(0) || 'c'"), (Texts{"1"}));
    // Held rows merge the same way.
    ASSERT_TRUE(RowMerge::mergeRows(*db_, first).ok);
    EXPECT_EQ(appColumn("select notes from demo_checkout"), (Texts{"1", "1", "1", "1", "1"}));
}

TEST_F(RowMergeTest, AClosedConnectionFailsWithoutThrowing) {
    // The helper object stays and only its connection is closed. The test has no catch, so the
    // failure has to arrive through ok and error.
    db_->CloseConnection();
    const RowMergeResult r = merge(text({row("a", "1")}));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "The database connection is not open.");
}

TEST(RowMergeCountTest, CountsTheTopLevelElementsOfAnArray) {
    // Commas and brackets inside strings must not count, so the end of each string has to be
    // found: a quote closes it only after an even number of backslashes. In "a\"],[" the inner
    // quote follows one backslash and does not close, while in "b\\" the last quote follows two
    // and does.
    const std::pair<std::string, size_t> cases[] = {
        {"", 0},
        {"[]", 0},
        {" \n[ \t]", 0},
        {"[1]", 1},
        {"[1,2,3]", 3},
        {R"([{"a":[1,2,{"b":3}]},{"c":"x,]}"}])", 2},
        {R"(["a\"],[", "b\\", "c\\\"", "\\\\"])", 4},  // quotes after backslashes
        {R"([{"k":"\u0022,"},{}])", 2},
        {"{\"a\":1}", 0},  // not an array: some count
    };
    for (const auto& [text, count] : cases) EXPECT_EQ(RowMerge::countElements(text), count) << text;

    std::vector<demo_checkout> rows(257);
    // The notes hold 0 to 6 backslashes before a quote. In JSON each backslash is doubled and the
    // quote gets one more, so three become a run of seven. The run is odd for every row, and the
    // ,[{ behind the quote still belongs to the string.
    for (size_t i = 0; i < rows.size(); ++i) rows[i].notes = std::string(i % 7, '\\') + "\",[{" + std::to_string(i);
    EXPECT_EQ(RowMerge::countElements(JsonModel::GetListString(rows)), rows.size());
}

}  // namespace
