// The download: the merge of one table (here and on a worker), the pass over a reply's tables,
// and the request to the stand-in fleet server over HTTPS.
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "fleet-server/FaultScript.h"
#include "net/AppGetData2.h"
#include "sync/DownloadReply.h"
#include "sync/SyncServerTest.h"

namespace {

using namespace sync_test;

// SetUp stores this in Q::current_syncdate, so a pick date equal to it is one that was written
// from there. The test that calls fullSync expects a different date, because a full run does not
// keep this one.
const std::string kSyncDate = "2024-03-20 10:00:00";

// Gives one object without brackets, so callers wrap it in [ and ] themselves. The arguments go in
// unescaped and must hold no quotes or backslashes, and extra must bring its own leading comma.
// The id is 7 in each row: rows that must stay apart need different guids.
std::string vehicleRow(const std::string& guid, const std::string& make, const std::string& extra = "") {
    return "{\"id\": 7, \"qorguid\": \"" + guid + "\", \"make\": \"" + make + "\"" + extra + "}";
}

std::string categoryRows(const std::vector<std::string>& guids, const std::string& badAt = "") {
    std::string text = "[";
    for (size_t i = 0; i < guids.size(); ++i) {
        if (i) text += ",";
        // The row whose guid equals badAt gets bare unquoted words, which break the JSON text
        // itself and not just one value. For c3, c4, c5 with badAt c5, the ids are 1, 2 and then
        // the break, so two good rows come before it.
        const std::string id = guids[i] == badAt ? "not a number" : std::to_string(i + 1);
        text += "{\"vehicleid\": " + id + ", \"categoryid\": 3, \"qorguid\": \"" + guids[i] + "\"}";
    }
    return text + "]";
}

// Item rows as the server sends a fleet's: count rows, the last one breaking the text when asked.
std::string itemRows(int count, bool lastUnreadable = false) {
    std::string text = "[";
    for (int i = 0; i < count; ++i) {
        if (i) text += ",";
        // Forty items make one inspection: rows 0 to 39 get items 500 to 539 under 2004200000000,
        // and row 40 starts again at 500 under 2004200000001. The guid counts on through all rows,
        // so no two share a key. The bare x stands in the last row, behind as much readable text
        // as possible.
        const std::string itemid = lastUnreadable && i == count - 1 ? "x" : std::to_string(500 + i % 40);
        text += "{\"inspectionid\": \"" + std::to_string(2004200000000 + i / 40) + "\", \"itemid\": " + itemid +
                ", \"code\": \"1\", \"status\": 0, \"qorguid\": \"guid-" + std::to_string(i) +
                "\", \"create_dt\": \"2024-03-05 07:08:09\", \"nc0\": \"10.4\", \"local_status\": 0}";
    }
    return text + "]";
}

class DownloadTest : public SyncServerTest {
protected:
    void SetUp() override {
        SyncServerTest::SetUp();
        Q::current_syncdate = kSyncDate;
    }
    // In SQL, joining text with NULL gives NULL, so coalesce is needed to show a row without a
    // make as guid:NULL. Sorting by key keeps the expectations independent of the order in which
    // rows were stored.
    std::vector<std::string> makes() { return column("select qorguid || ':' || coalesce(make, 'NULL') from vehicle order by qorguid"); }
    std::vector<std::string> categoryGuids() { return column("select qorguid from vehicle_category order by qorguid"); }
    // These local rows carry vehicleid 9 and no local_status. The tests compare them by qorguid
    // alone.
    void addCategories(const std::vector<std::string>& guids) {
        for (const std::string& g : guids) exec("insert into vehicle_category (vehicleid, qorguid) values (9, '" + g + "')");
    }
};

// ---- One table ------------------------------------------------------------------------------

TEST_F(DownloadTest, AKeyMatchReplacesTheWholeRowAndUnsentChangesStayHereAndOnAWorker) {
    for (const bool inSync : {false, true}) {
        SCOPED_TRACE(inSync ? "during a synchronisation" : "outside one");
        // Both rounds start from the same three rows: g1 is unchanged here and in the reply, g2
        // has an unsent change (local_status 2) and is in the reply, g3 is absent from the reply.
        // Clearing t_download_table as well is what lets the second round expect "none" as the
        // pick date.
        exec("delete from vehicle; delete from t_download_table;"
             "insert into vehicle (id, qorguid, make, model, local_status) values (1, 'g1', 'old', 'kept?', 0),"
             " (2, 'g2', 'changed here', 'mine', 2), (3, 'g3', 'not sent', 'x', 0)");
        QorVar::isAsyncing = inSync;
        const std::string text = "[" + vehicleRow("g1", "new") + "," + vehicleRow("g2", "server") + "]";
        // The answer is 0 although g2 was held back: a row with an unsent change does not count as
        // a failure.
        EXPECT_EQ(downloadOne("vehicle", text), 0);
        EXPECT_EQ(makes(), (std::vector<std::string>{"g1:new", "g2:changed here", "g3:not sent"}));
        // The incoming row names neither model nor local_status, so both must be NULL afterwards.
        // An update of the named columns alone would have left 'kept?' and 0 behind.
        EXPECT_EQ(column("select coalesce(model, 'NULL') || '|' || coalesce(local_status, 'NULL') from vehicle where qorguid='g1'"),
                  std::vector<std::string>{"NULL|NULL"});
        EXPECT_EQ(column("select model || '|' || local_status from vehicle where qorguid='g2'"),
                  std::vector<std::string>{"mine|2"});
        // Outside a synchronisation the table's pick date moves at once; inside, with the pass.
        EXPECT_EQ(pickDate("vehicle"), inSync ? "none" : kSyncDate);
        EXPECT_FALSE(Q::_isTasking);
        QorVar::isAsyncing = false;
    }
    // The one row not applied is g2. The log is searched after both rounds, so the line may come
    // from either.
    EXPECT_NE(logText().find("vehicle: 1 downloaded rows were not applied"), std::string::npos);
}

TEST_F(DownloadTest, OnlyTheSignedInAccountKeepsItsPasswordHash) {
    // The case differs on purpose from the Driver1 of the reply: the account match must ignore
    // case. The other account's hash is expected as an empty text; a NULL would print as
    // driver2:NULL.
    signIn("DRIVER1");
    const std::string text =
        "[{\"fid\": 1, \"faccount\": \"Driver1\", \"fpassword\": \"HASH1\", \"qorguid\": \"u1\"},"
        " {\"fid\": 2, \"faccount\": \"driver2\", \"fpassword\": \"HASH2\", \"qorguid\": \"u2\"}]";
    EXPECT_EQ(downloadOne("t_user", text), 0);
    EXPECT_EQ(column("select faccount || ':' || coalesce(fpassword, 'NULL') from t_user order by fid"),
              (std::vector<std::string>{"Driver1:HASH1", "driver2:"}));
}

TEST_F(DownloadTest, CategoriesAreReplacedWholeOutsideASynchronisationAndMergedInside) {
    addCategories({"c1", "c2"});
    // An answer without rows replaces nothing.
    EXPECT_EQ(downloadOne("vehicle_category", "[ ]"), 0);
    EXPECT_EQ(categoryGuids(), (std::vector<std::string>{"c1", "c2"}));
    EXPECT_EQ(downloadOne("vehicle_category", categoryRows({"c3", "c4", "c5"})), 0);
    EXPECT_EQ(categoryGuids(), (std::vector<std::string>{"c3", "c4", "c5"}));

    // Inside a synchronisation the answer is merged by key. Starting from c1, c3, c4, c5, an
    // answer of c3 and c6 replaces c3, adds c6 and leaves the other three. Replaced whole, the
    // table would hold c3 and c6 alone.
    QorVar::isAsyncing = true;
    addCategories({"c1"});
    EXPECT_EQ(downloadOne("vehicle_category", categoryRows({"c3", "c6"})), 0);
    EXPECT_EQ(categoryGuids(), (std::vector<std::string>{"c1", "c3", "c4", "c5", "c6"}));
}

TEST_F(DownloadTest, AnUnreadableTextRollsTheTableBackAndClearsItsPickDate) {
    addCategories({"c1", "c2"});
    // Gives the table a pick date first, so that the NULL expected below proves the date was
    // cleared. A table that never had a row there reads as "none".
    Q::UdpateLocalDownloadTableInfo("vehicle_category");
    // Outside a synchronisation the table is replaced whole, so the rollback has to bring back the
    // old c1 and c2 as well as keep out the readable c3 and c4.
    EXPECT_EQ(downloadOne("vehicle_category", categoryRows({"c3", "c4", "c5"}, "c5")), 2);
    EXPECT_EQ(categoryGuids(), (std::vector<std::string>{"c1", "c2"}));
    EXPECT_EQ(pickDate("vehicle_category"), "NULL");
    EXPECT_NE(logText().find("qor updateDataToSqliteDB Str==>vehicle_category"), std::string::npos);
}

TEST_F(DownloadTest, EachTableTextGetsItsAnswer) {
    struct Case {
        std::string table, text;
        int answer;
        // The start value and the sync date are the same, so kSyncDate here says that the date was
        // not cleared, not whether it was written again.
        std::string pickDate;  // after the answer, from kSyncDate before it
    };
    // Answer 1 means there was nothing to merge, 0 that the merge ended well, and 2 that it
    // failed; the last one alone clears the pick date. Blanks around the text are ignored but a
    // blank between the brackets is not: " [] " answers 1, while "[ ]" goes through as a list
    // without rows and answers 0. The bare codes 2 and 3 both end as 2.
    const std::vector<Case> cases{
        {"vehicle", "", 1, kSyncDate},
        {"vehicle", " [] ", 1, kSyncDate},
        {"vehicle", "[ ]", 0, kSyncDate},
        {"vehicle", " 2 ", 2, "NULL"},
        {"vehicle", "3", 2, "NULL"},
        {"vehicle", "[{\"qorguid\": ", 2, "NULL"},
        {"vehicle", "{\"qorguid\": \"g\"}", 2, "NULL"},
        {"no_such_table", "[{\"qorguid\": \"g\"}]", 1, kSyncDate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table + " " + c.text);
        Q::UdpateLocalDownloadTableInfo(c.table);
        // An unknown table answers 1 whatever the merge before it did.
        EXPECT_EQ(downloadOne("trailer", "[{\"id\": x}]"), 2);
        EXPECT_EQ(downloadOne(c.table, c.text), c.answer);
        EXPECT_EQ(pickDate(c.table), c.pickDate);
    }
}

// ---- On a worker ------------------------------------------------------------------------------

TEST_F(DownloadTest, AWorkerMergeShowsItsEstimatesAndLeavesNoFlagSet) {
    QorVar::isAsyncing = true;
    // The expected times fit together: 3 s for parsing and 10,000 / 400 = 25 s for writing make
    // the 28 s that the second text and _TaskingTimeout show. A change to either rate or to the
    // row count moves all of these numbers.
    EXPECT_EQ(downloadOne("inspection_object", itemRows(10000)), 0);
    EXPECT_EQ(column("select count(*) from inspection_object"), std::vector<std::string>{"10000"});
    EXPECT_FALSE(Q::_isTasking);
    EXPECT_TRUE(Q::_isTaskingSuccess);
    EXPECT_EQ(Q::_TaskingTimeout, 28);

    // Must be an ASSERT, since the lines below index the list and would read past its end if texts
    // were missing.
    ASSERT_GE(helpTexts.size(), 3u);
    EXPECT_EQ(helpTexts[0], "inspection_object parsing estimated time 3s");
    EXPECT_EQ(helpTexts[1], "inspection_object estimated time 28s");
    // Then the write counts down from 25 s (10,000 rows at 400 a second), a second at a time.
    EXPECT_EQ(helpTexts[2], "inspection_object estimated time 25s");
    EXPECT_EQ(helpTexts.back(), "inspection_object estimated time 1s");
    // Two opening texts and one for each second from 25 down to 1 give 27. A skipped or repeated
    // second changes the count even when the first and last texts are right.
    EXPECT_EQ(helpTexts.size(), 2u + 25u);
    EXPECT_NE(logText().find("update 10000 rows to table -------inspection_object"), std::string::npos);
}

TEST_F(DownloadTest, AMainThreadWriteDuringAWorkerMergeCommitsOnItsOwn) {
    QorVar::isAsyncing = true;
    // Shared with the callback, so it stays valid if a failed ASSERT leaves the test while the
    // routine still runs. The value -1 is none of the answers 0, 1 and 2, and so marks that none
    // has come yet.
    auto answer = std::make_shared<int>(-1);
    // Started by hand rather than through downloadOne, because the test has to act while the merge
    // is under way. The 20,000 rows keep the worker busy long enough, and the broken last one
    // makes the merge fail, which brings the rollback that the checks at the end rely on.
    Q::syncOwner()->startRoutine(
        Q::goDownloadData3("inspection_object", itemRows(20000, true), [answer](std::any a) { *answer = std::any_cast<int>(a); }, {}));
    // The write step has run: the merge's transaction is open.
    ASSERT_TRUE(runUntil([] { return Q::_timeOuted20Test.load(); }));
    // Read before the write, while it can still tell whether the two overlapped; after the wait
    // below the flag is false in any case.
    const bool mergeRunning = Q::_isTasking;
    EXPECT_TRUE(Q::updateDataToSqliteDB("insert into t_message (fid, ftitle, qorguid) values (1, 'written meanwhile', 'm1')",
                                        "test"));
    ASSERT_TRUE(runUntil([answer] { return *answer != -1; }));
    EXPECT_EQ(*answer, 2);
    EXPECT_FALSE(Q::_isTasking);
    EXPECT_FALSE(Q::_isTaskingSuccess);
    EXPECT_EQ(column("select count(*) from inspection_object"), std::vector<std::string>{"0"});
    // The merge rolled back and left no item, yet the message is there. Had the write joined the
    // worker's open transaction, the rollback would have taken it along.
    EXPECT_EQ(column("select ftitle from t_message"), std::vector<std::string>{"written meanwhile"});
    EXPECT_TRUE(mergeRunning) << "the merge ended before the write; the test proved nothing";
}

// ---- The pass over a reply's tables -------------------------------------------------------------

class DownloadPassTest : public DownloadTest {
protected:
    // Plays a whole pass and gives its result, "0" for success and "1" for a failed table. A
    // callback that never comes leaves "none", which matches neither. The records are taken by
    // value because the pass consumes them.
    std::string pass(std::vector<AppGetData2> records) {
        auto result = std::make_shared<std::string>("none");
        EXPECT_TRUE(play(Q::syncDownloadTableData3(std::move(records), 0, 0,
                                                   [result](std::any r) { *result = std::any_cast<std::string>(r); })));
        return *result;
    }
    // Sets the table name and its text and leaves the other two fields empty, since the pass can
    // work from these alone.
    static AppGetData2 record(const std::string& table, const std::string& text) {
        return AppGetData2(table, std::nullopt, std::nullopt, text);
    }
    // Reads the whole of t_download_table, not one table's date, so a row that should not have
    // been written fails the comparison too.
    std::vector<std::string> downloadTableRows() {
        return column("select tablename || '|' || coalesce(pickdate, 'NULL') from t_download_table order by tablename");
    }
};

TEST_F(DownloadPassTest, MergedTablesGetTheSyncDateTogetherAtTheEnd) {
    // Needed before the pass: outside a synchronisation each merge would move its own pick date at
    // once, and the common step at the end could not be seen.
    QorVar::isAsyncing = true;
    EXPECT_EQ(pass({}), "0");
    EXPECT_EQ(downloadTableRows(), std::vector<std::string>{});

    // The trailer text "[]" has nothing to merge. It neither fails the pass nor gets a pick date,
    // so two of the three tables are expected below.
    EXPECT_EQ(pass({record("vehicle", "[" + vehicleRow("g1", "new") + "]"), record("trailer", "[]"),
                    record("vehicle_category", categoryRows({"c1"}))}),
              "0");
    EXPECT_EQ(makes(), std::vector<std::string>{"g1:new"});
    EXPECT_EQ(downloadTableRows(),
              (std::vector<std::string>{"vehicle|" + kSyncDate, "vehicle_category|" + kSyncDate}));
    EXPECT_FALSE(host().processBar->activeInHierarchy());
}

TEST_F(DownloadPassTest, AFailingTableEndsThePassWithoutPickDatesWhereverItStands) {
    QorVar::isAsyncing = true;
    struct Case {
        std::vector<AppGetData2> records;
        std::vector<std::string> makes, categories;
    };
    std::vector<Case> cases;
    // The failure stands in the middle: vehicle is already merged and keeps its rows, while
    // vehicle_category behind it is never reached and stays empty.
    cases.push_back({{record("vehicle", "[" + vehicleRow("g1", "new") + "]"), record("trailer", "3"),
                      record("vehicle_category", categoryRows({"c1"}))},
                     {"g1:new"},
                     {}});
    // The failure stands last, this time through unreadable text instead of a code. Both tables
    // before it keep their rows, yet neither gets a pick date: merged rows are not undone, but the
    // dates wait for a pass that succeeds as a whole.
    cases.push_back({{record("vehicle", "[" + vehicleRow("g1", "new") + "]"),
                      record("vehicle_category", categoryRows({"c1"})), record("trailer", "[{\"id\": x}]")},
                     {"g1:new"},
                     {"c1"}});
    for (Case& c : cases) {
        exec("delete from vehicle; delete from vehicle_category; delete from t_download_table");
        EXPECT_EQ(pass(std::move(c.records)), "1");
        EXPECT_EQ(makes(), c.makes);
        EXPECT_EQ(categoryGuids(), c.categories);
        // Only the failed table's row exists, cleared; the merged ones come again next time.
        EXPECT_EQ(downloadTableRows(), std::vector<std::string>{"trailer|NULL"});
        EXPECT_FALSE(host().processBar->activeInHierarchy());
        EXPECT_EQ(toastText(), Q::kSyncFailedNotice);
    }
}

// ---- The request ------------------------------------------------------------------------------

class DownloadRequestTest : public DownloadPassTest {
protected:
    struct Reply {
        bool ok = false;
        std::vector<AppGetData2> records;
    };
    // Sends the request, waits for its end and hands back what the callback received. The default
    // asks for vehicle first and trailer second, and tests that read records by index depend on
    // that order.
    Reply request(const std::string& tables = "[{\"name\": \"vehicle\"}, {\"name\": \"trailer\"}]") {
        auto reply = std::make_shared<Reply>();
        reply->ok = true;  // a reply that never comes fails the test through its records
        auto called = std::make_shared<int>(0);
        EXPECT_TRUE(play(Q::syncDownloadTableDataHttp3(tables, [reply, called](std::any ok, std::any records) {
            ++*called;
            reply->ok = std::any_cast<bool>(ok);
            reply->records = std::any_cast<std::vector<AppGetData2>>(records);
        })));
        // The callback must come exactly once, on success and on failure. A second call would
        // overwrite the reply unnoticed without this count.
        EXPECT_EQ(*called, 1);
        return *reply;
    }
    void addServerVehicle(const std::string& guid, const std::string& make) {
        model().upsertRow("vehicle", fleet::Json::parse(vehicleRow(guid, make)));
    }
};

// The reply's records are read by a quick reader of the plain shape, and by the document
// reader when the reply is of any other: either way the records (or the failure) are the
// document reader's.
TEST(DownloadReplyTest, TheRecordsOfAReplyAreTheDocumentReadersWhateverItsShape) {
    // The list covers plain shapes, escapes, nulls, repeated and unknown fields, values of other
    // types, broken syntax and invalid UTF-8. In the first entry the raw string holds A\\\\B
    // inside a quoted text; decoding the reply once leaves A\\B, which is still JSON and stands
    // for A\B when the table text is read in turn.
    const std::vector<std::string> replies = {
        R"([{"tablename":"vehicle","pickdate":"","tabledata":"[{\"qorguid\":\"g1\",\"make\":\"A\\\\B\"}]","faccount":"d1"}])",
        " \r\n[ { \"tablename\" : \"trailer\" ,\t\"tabledata\" : \"[]\" } , {\"tablename\":\"vehicle\"} ]\n ",
        R"([{"tablename":"t\n\t\r\b\f\/\"\\x","tabledata":"é ü 漢 😀"}])",
        R"([{"tablename":"\u00e9","tabledata":"\ud83d\ude00"}])",
        R"([{"tablename":null,"tabledata":"","faccount":null}])",
        R"([{"tablename":"first","tablename":"second","tabledata":"a","tabledata":null}])",
        R"([{"tablename":"vehicle","other":"x","count":3,"flag":true,"tabledata":"[]"}])",
        R"([{"tablename":"vehicle","nested":{"a":[1]},"tabledata":"[]"}])",
        R"([{"tablename":"vehicle","tabledata":[{"qorguid":"g1"}]}])",
        R"([{"tablename":"vehicle","tabledata":5}])",
        R"([{}, {"pickdate":"2024-01-01"}])",
        "[]",
        "  [ ]  ",
        R"([{"tablename":"vehicle"}] x)",
        R"([{"tablename":"vehicle"})",
        R"([{"tablename":"vehicle",}])",
        R"([{"tablename" "vehicle"}])",
        R"(["vehicle"])",
        R"({"tablename":"vehicle"})",
        "[{\"tablename\":\"bad \xC3\x28\"}]",
        "[{\"tablename\":\"overlong \xC0\xAF\"}]",
        "[{\"tablename\":\"surrogate \xED\xA0\x80\"}]",
        "[{\"tablename\":\"above \xF4\x90\x80\x80\"}]",
        "[{\"tablename\":\"cut \xE6\xBC\"}]",
        "[{\"tablename\":\"control \x01\"}]",
        R"([{"tablename":"bad escape \q"}])",
        R"([{"tablename":"cut)",
        R"([{"tablename":nul}])",
    };
    // Quotes a value that is present, so an empty text shows as '' and cannot be confused with an
    // absent one, shown as none.
    const auto text = [](const std::optional<std::string>& v) { return v ? "'" + *v + "'" : std::string("none"); };
    const auto describe = [&](const std::vector<AppGetData2>& records) {
        std::string out;
        for (const AppGetData2& r : records)
            out += "{" + text(r.tablename) + " " + text(r.pickdate) + " " + text(r.tabledata) + " " + text(r.faccount) + "}";
        return out;
    };
    // Turns a failure into the plain word "fails". The two readers must fail on the same replies,
    // but their messages may differ.
    const auto read = [&](auto&& reader) {
        try {
            return describe(reader());
        } catch (const std::exception&) {
            return std::string("fails");
        }
    };
    for (const std::string& reply : replies) {
        SCOPED_TRACE(reply);
        EXPECT_EQ(read([&] { return Q::readDownloadReply(reply); }),
                  read([&] { return JsonModel::getListByString<AppGetData2>(reply); }));
    }
    // The comparison above would also hold if both readers were wrong in the same way, so one
    // result is written out in full. It also fixes that an empty pickdate reads as none.
    EXPECT_EQ(read([&] { return Q::readDownloadReply(replies[0]); }),
              "{'vehicle' none '[{\"qorguid\":\"g1\",\"make\":\"A\\\\B\"}]' 'd1'}");
}

TEST_F(DownloadRequestTest, EachTableIsAskedForFromItsPickDateForTheSignedInAccount) {
    signIn("driver.one");
    // Only vehicle gets a pick date here, so the posted body shows both cases: the stored date for
    // vehicle and an empty text for trailer.
    Q::UdpateLocalDownloadTableInfo("vehicle");
    addServerVehicle("g1", "server");
    const Reply reply = request();
    ASSERT_TRUE(reply.ok);
    const auto posts = server().log().forEndpoint("getsynchrodata5");
    ASSERT_EQ(posts.size(), 1u);
    ASSERT_TRUE(posts[0].json.has_value());
    EXPECT_EQ(posts[0].json->dump(),
              "[{\"tablename\":\"vehicle\",\"pickdate\":\"" + kSyncDate +
                  "\",\"tabledata\":null,\"faccount\":\"driver.one\"},"
                  "{\"tablename\":\"trailer\",\"pickdate\":\"\",\"tabledata\":null,\"faccount\":\"driver.one\"}]");

    // The whole road: the reply's tables merged, their pick dates moved to the sync date.
    QorVar::isAsyncing = true;
    EXPECT_EQ(pass(reply.records), "0");
    EXPECT_EQ(makes(), std::vector<std::string>{"g1:server"});
}

TEST_F(DownloadRequestTest, AReplyThatIsNoListOfTablesFailsTheRequest) {
    // An empty list as the whole reply is a failure here, unlike an empty list as one table's
    // text, which a pass accepts. In the same way the codes 2 and 3 fail the request itself when
    // they are the body, but fail a single table when they are its tabledata.
    const std::vector<std::pair<std::string, fleet::Fault>> cases{
        {"empty text", fleet::Fault::body("")},        {"empty list", fleet::Fault::body(" [] ")},
        {"code 2", fleet::Fault::body("2")},           {"code 3", fleet::Fault::body("3")},
        {"junk", fleet::Fault::body("<html>busy</html>")}, {"no body", fleet::Fault::emptyBody()},
        {"corrupt gzip", fleet::Fault::corruptGzip()}, {"truncated gzip", fleet::Fault::truncatedGzip()},
        {"plain text", fleet::Fault::plainBody()},     {"server error", fleet::Fault::httpStatus(500)},
        {"dropped", fleet::Fault::drop()},
    };
    for (const auto& [name, fault] : cases) {
        SCOPED_TRACE(name);
        server().faults().script("getsynchrodata5", fault);
        const Reply reply = request();
        EXPECT_FALSE(reply.ok);
        EXPECT_TRUE(reply.records.empty());
    }
}

TEST_F(DownloadRequestTest, AGzipReplyMarkedAsSuchIsInflatedOnce) {
    addServerVehicle("g1", "server");
    server().faults().script("getsynchrodata5", fleet::Fault::gzipHeader());
    const Reply reply = request();
    ASSERT_TRUE(reply.ok);
    ASSERT_EQ(reply.records.size(), 2u);
    // The row can be found in the text only if the body was inflated to JSON and then left alone;
    // a second inflation would meet text that is no longer compressed. With value_or a missing
    // tabledata fails the check without reading an empty optional.
    EXPECT_NE(reply.records[0].tabledata.value_or("").find("\"make\":\"server\""), std::string::npos);
}

TEST_F(DownloadRequestTest, TableTextsOfTheServerGetTheirAnswers) {
    addServerVehicle("g1", "server");
    // Changes the text of trailer alone. The reply is still a list of tables, so the request
    // succeeds and the failure appears in the pass, after vehicle has been merged.
    server().faults().script("getsynchrodata5", fleet::Fault::tableData("trailer", "3"));
    QorVar::isAsyncing = true;
    EXPECT_EQ(pass(request().records), "1");
    EXPECT_EQ(makes(), std::vector<std::string>{"g1:server"});
    EXPECT_EQ(downloadTableRows(), std::vector<std::string>{"trailer|NULL"});

    // A table's rows sent as a JSON array rather than its text read the same.
    server().faults().script("getsynchrodata5",
                             fleet::Fault::body("[{\"tablename\": \"vehicle\", \"tabledata\": [" +
                                                vehicleRow("g2", "array") + "]}]"));
    EXPECT_EQ(pass(request().records), "0");
    EXPECT_EQ(makes(), (std::vector<std::string>{"g1:server", "g2:array"}));
}

// A row the app cannot read (a text where a number belongs) costs only itself: the table's other
// rows merge, the run ends 0, the pick date moves, and the log names the row by its key alone.
TEST_F(DownloadRequestTest, ARowThatDoesNotReadIsLeftOutAndTheRestOfItsTableMerges) {
    // Narrows the run to one table, so its result, pick date and log depend on vehicle alone.
    model().setUploadTables({"vehicle"});
    model().setDownloadTables({"vehicle"});
    exec("insert into vehicle (vehicleid, qorguid, status, odometer, local_status) values"
         " (101, 'v-101', 3, 10, 0), (102, 'v-102', 3, 20, 0)");
    // T-101 put out of service on the server; T-102's row carries a reading in words.
    model().upsertRow("vehicle", fleet::Json{{"vehicleid", 101}, {"qorguid", "v-101"}, {"status", 2}, {"odometer", 11}});
    model().upsertRow("vehicle",
                      fleet::Json{{"vehicleid", 102}, {"qorguid", "v-102"}, {"status", 2}, {"odometer", "twelve"}});
    EXPECT_EQ(fullSync(true), "0");
    // v-101 takes the server's status 2 and reading 11. v-102 keeps its local status 3 and reading
    // 20: the unreadable row is dropped before its key deletes the stored one. The readings print
    // as 11.0 and 20.0 because they come back as real numbers.
    EXPECT_EQ(column("select qorguid || ':' || status || ':' || odometer from vehicle order by qorguid"),
              (std::vector<std::string>{"v-101:2:11.0", "v-102:3:20.0"}));
    EXPECT_EQ(pickDate("vehicle"), "2024-03-20 10:20:30");
    const std::string log = logText();
    EXPECT_NE(log.find("vehicle: the downloaded row with qorguid v-102 cannot be read (odometer) and was left out"),
              std::string::npos);
    // The log may name the key and the field, but must not repeat the value that could not be
    // read. The next check makes sure that the line logged for a failed table is absent.
    EXPECT_EQ(log.find("twelve"), std::string::npos);
    EXPECT_EQ(log.find("qor updateDataToSqliteDB Str==>vehicle"), std::string::npos);
}

TEST_F(DownloadRequestTest, EachMergedReportFetchesItsAttachmentAndAFailedOneIsListed) {
    const std::string text = "[{\"id\": 1, \"qorguid\": \"r1\", \"attatchment\": \"abc.jpg\"},"
                             " {\"id\": 2, \"qorguid\": \"r2\", \"attatchment\": \"\"}]";
    EXPECT_EQ(downloadOne("inspection_report", text), 0);
    // The merge has already answered 0 while the attachment is fetched separately, so the test
    // waits for it. Both conditions are needed: the engine could be idle before the fetch begins,
    // and a logged request alone does not mean that its failure has been recorded.
    ASSERT_TRUE(runUntil([this] { return !server().log().forEndpoint("Attachments").empty() && engine().idle(); }));
    const auto fetches = server().log().forEndpoint("Attachments");
    // One fetch for two rows: r2 has an empty attatchment and asks for nothing.
    ASSERT_EQ(fetches.size(), 1u);
    EXPECT_EQ(fetches[0].path, "/Attachments/abc.jpg");
    // The list holds the name as the row gave it, without the /Attachments/ folder of the request
    // path.
    EXPECT_EQ(AppTool::GetString(std::string(ConstVar::KeyGlobalDownloadFailedAttachPaths)), "abc.jpg");
}

}  // namespace
