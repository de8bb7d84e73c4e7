// The synchronisation endpoints: server time, table lists, configuration, table upload and
// the incremental download with its gzip framing.
#include "FleetServerFixture.h"

namespace fleet::test {
namespace {

// Plays the phone's side of synchronisation: it reads the time and table lists, uploads rows and
// downloads those changed since a date. Uploaded and downloaded rows travel as JSON text inside a
// JSON record, which the two helpers wrap and unwrap. The server stamps each stored row with its
// own clock, and a download compares that stamp with the requested pick date. Tests therefore move
// the clock between writes to decide which rows a later download returns.
class SyncEndpointsTest : public FleetServerTest {
protected:
    // The rows are dumped once into the tabledata string and the record around them once more, so
    // quotes inside the rows arrive escaped.
    Reply upload(const std::string& table, const Json& rows) {
        return client().post(ApiClient::app("postsynchrodata"),
                             Json{{"tablename", table}, {"tabledata", rows.dump()}}.dump());
    }
    // The rows of one table in a download reply, read the way the app reads them.
    static Json tableRows(const Json& records, const std::string& table) {
        for (const auto& r : records)
            if (r["tablename"] == table) return parseJson(r["tabledata"].get<std::string>());
        // ADD_FAILURE marks the test as failed and carries on. The fatal assertions cannot be used
        // here, since they return without a value.
        ADD_FAILURE() << "no record for " << table;
        return Json::array();
    }
};

TEST_F(SyncEndpointsTest, ServerTimeFollowsTheControlledClock) {
    auto c = client();
    EXPECT_EQ(c.get(ApiClient::app("getsyncdate")).body, "\"2024-05-20 09:00:00\"");
    // 90 seconds after 09:00:00 is 09:01:30.
    server().clock().advance(90);
    // Without this setting the time is sent as a JSON string in quotes; with false it is bare
    // text.
    model().setQuotedSyncDate(false);
    EXPECT_EQ(c.get(ApiClient::app("getsyncdate")).body, "2024-05-20 09:01:30");
    // The time is read with GET only; the app never posts to it.
    EXPECT_EQ(c.post(ApiClient::app("getsyncdate"), "").status, 404);
}

TEST_F(SyncEndpointsTest, TableListsAndConfiguration) {
    auto c = client();
    const Json up = c.get(ApiClient::app("getsynchrouploadtables")).json();
    const Json down = c.get(ApiClient::app("getsynchrodownloadtables")).json();
    ASSERT_TRUE(up.is_array());
    // The default download list, before a test replaces it.
    EXPECT_EQ(down.size(), 33u);
    EXPECT_EQ(down.front(), Json({{"name", "booking"}}));
    // Only tables that carry local_status are worth uploading; the phone adds trigger_message.
    EXPECT_TRUE(std::find(up.begin(), up.end(), Json({{"name", "inspection_report"}})) != up.end());
    EXPECT_TRUE(std::find(up.begin(), up.end(), Json({{"name", "config"}})) == up.end());
    EXPECT_TRUE(std::find(up.begin(), up.end(), Json({{"name", "trigger_message"}})) == up.end());

    // The list given here replaces the default one and is answered in the same order.
    model().setDownloadTables({"vehicle", "t_user"});
    EXPECT_EQ(c.get(ApiClient::app("getsynchrodownloadtables")).body, R"([{"name":"vehicle"},{"name":"t_user"}])");

    const Json config = c.get(ApiClient::app("getappconfig")).json();
    // The page address is built on the server's own base address, so it can be fetched from this
    // server, as done below.
    EXPECT_EQ(config["safetyIncidentUrl"], server().baseUrl() + "/pages/safety-incident.html");
    EXPECT_TRUE(config["odometerHugeHeight"].is_number());
    EXPECT_TRUE(config["UserDataCacheDays"].is_string());
    EXPECT_EQ(c.get("/pages/safety-incident.html").status, 200);

    model().setAppConfig({{"safetyIncidentUrl", ""}, {"laserficheUrl", nullptr}, {"odometerHugeHeight", nullptr},
                          {"hourHugeHeight", 50}, {"UserDataCacheDays", ""}});
    // Compared as text, because null and an empty string must stay distinct and the keys must keep
    // their order.
    EXPECT_EQ(c.get(ApiClient::app("getappconfig")).body,
              R"({"safetyIncidentUrl":"","laserficheUrl":null,"odometerHugeHeight":null,"hourHugeHeight":50,"UserDataCacheDays":""})");
}

// Uploads the same row twice with a new status, then rows of a table that may lack a key. The
// running row count shows which uploads added a row and which did not.
TEST_F(SyncEndpointsTest, UploadUpsertsByQorguidAndStampsTheServerTime) {
    const Json row = completeRow("inspection_report", {{"inspectionid", "200110001"}, {"vehicleid", 101},
                                                       {"status", 1}, {"qorguid", "g-1"}, {"local_status", nullptr}});
    EXPECT_EQ(upload("inspection_report", Json::array({row})).body, "true");
    // Moves the clock so that the second upload gets a later stamp, 09:01:00, which shows that an
    // update stamps the row afresh.
    server().clock().advance(60);
    Json changed = row;
    changed["status"] = 2;
    EXPECT_EQ(upload("inspection_report", Json::array({changed})).body, "true");

    const auto rows = model().rows("inspection_report");
    // Both uploads carried the key g-1, so the second replaced the first.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["status"], 2);
    EXPECT_EQ(rows[0]["local_status"], 0);  // in step on the server
    EXPECT_EQ(model().changedAt("inspection_report", "g-1"), "2024-05-20 09:01:00");

    // Rows without a key are always added.
    const Json notice = completeRow("trigger_message", {{"ftitle", "Unit T-101 status changed to In Service "},
                                                        {"fmsgtype", 3}, {"local_status", 1}});
    EXPECT_EQ(upload("trigger_message", Json::array({notice, notice})).body, "true");
    EXPECT_EQ(model().rowCount("trigger_message"), 2u);

    // A notice with its fid is held once, as it first came, however often it is sent again.
    Json first = notice;
    // Larger than a 32-bit integer can hold, so it also shows that a long fid gets through
    // unharmed.
    first["fid"] = 4503599627370495;
    Json again = first;
    again["ftitle"] = "sent again";
    // The repeat comes within the same upload here and in an upload of its own below; the first
    // title has to survive both.
    EXPECT_EQ(upload("trigger_message", Json::array({first, again})).body, "true");
    server().clock().advance(60);
    EXPECT_EQ(upload("trigger_message", Json::array({again})).body, "true");
    const auto held = model().rowsWhere("trigger_message", "fid", 4503599627370495);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0]["ftitle"], notice["ftitle"]);
    // Two notices without a key plus one with a fid.
    EXPECT_EQ(model().rowCount("trigger_message"), 3u);
    // The same content under another fid is a new notice and brings the count to four.
    Json other = first;
    other["fid"] = 12;
    EXPECT_EQ(upload("trigger_message", Json::array({other})).body, "true");
    EXPECT_EQ(model().rowCount("trigger_message"), 4u);
}

// A refusal is told by the body, not by the status: each case answers 200 with false.
TEST_F(SyncEndpointsTest, UploadRefusalsAnswerFalseAndStoreNothing) {
    const Json rows = Json::array({completeRow("vehicle", {{"vehicleid", 101}, {"qorguid", "v-1"}})});
    model().setUploadRefused("vehicle", true);
    struct Case {
        const char* what;
        std::string body;
    } cases[] = {
        {"refused table", Json{{"tablename", "vehicle"}, {"tabledata", rows.dump()}}.dump()},
        {"table not on the upload list", Json{{"tablename", "category"}, {"tabledata", "[]"}}.dump()},
        {"tabledata not JSON", R"({"tablename":"inspection_report","tabledata":"[{"})"},
        {"tabledata not an array of rows", R"({"tablename":"inspection_report","tabledata":"[1,2]"})"},
        {"body not JSON", "tablename=vehicle"},
    };
    auto c = client();
    for (const auto& k : cases) {
        const Reply r = c.post(ApiClient::app("postsynchrodata"), k.body);
        EXPECT_EQ(r.status, 200) << k.what;
        EXPECT_EQ(r.body, "false") << k.what;
    }
    // The refused upload held a complete row, so a count of zero shows that it was turned away
    // before anything was written.
    EXPECT_EQ(model().rowCount("vehicle"), 0u);
    // The same rows pass once the refusal is lifted, so nothing in the rows themselves caused it.
    model().setUploadRefused("vehicle", false);
    EXPECT_EQ(upload("vehicle", rows).body, "true");
}

// Asks for a filled table, an unknown one and an empty one, and expects a record for each, in the
// order of the request.
TEST_F(SyncEndpointsTest, DownloadIsOneGzipStreamWithOneRecordPerRequestedTable) {
    model().upsertRow("vehicle", completeRow("vehicle", {{"vehicleid", 101}, {"qorguid", "v-101"}}));
    auto c = client();
    const Reply r = c.postGzipMarked(ApiClient::app("getsynchrodata5"),
                                     downloadRequest({{"vehicle", ""}, {"no_such_table", ""}, {"booking", ""}}));
    ASSERT_EQ(r.status, 200);
    ASSERT_GE(r.body.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(r.body[0]), 0x1F);
    // The cast matters where char is signed: 0x8B is 139, but would read as -117 and never match.
    // Together with 0x1F it is the mark a gzip stream starts with.
    EXPECT_EQ(static_cast<unsigned char>(r.body[1]), 0x8B);
    // The app gunzips whatever the headers say; the server does not mark it as encoded.
    EXPECT_EQ(r.header("Content-Encoding"), "");

    const Json records = r.gunzippedJson();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0]["tablename"], "vehicle");
    // An unknown table does not fail the request; its record simply holds no rows.
    EXPECT_EQ(records[1]["tablename"], "no_such_table");
    EXPECT_EQ(records[2]["tablename"], "booking");
    for (const auto& record : records) {
        ASSERT_TRUE(record["tabledata"].is_string());  // the rows' array as text
        // The account named in the request comes back in each record.
        EXPECT_EQ(record["faccount"], "driver1");
    }
    EXPECT_EQ(tableRows(records, "vehicle")[0]["qorguid"], "v-101");
    EXPECT_EQ(records[1]["tabledata"], "[]");
    EXPECT_EQ(records[2]["tabledata"], "[]");  // up to date still answers its record

    // The request said its plain body was gzip; the log keeps the header as sent.
    const auto logged = server().log().forEndpoint("getsynchrodata5");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].header("Content-Encoding"), "gzip");
    // The server parsed the body as plain JSON in spite of its gzip header.
    EXPECT_TRUE(logged[0].json->is_array());
}

// Three rows are written at 09:00, 10:00 and 11:00, and each case asks from a different date.
// 10:00:00 returns the row written at that moment, while 10:00:01 leaves it out.
TEST_F(SyncEndpointsTest, DownloadAnswersRowsChangedAtOrAfterThePickDate) {
    model().upsertRow("t_message", completeRow("t_message", {{"fid", 1}, {"qorguid", "m-early"}}));  // 09:00:00
    server().clock().set("2024-05-20 10:00:00");
    model().upsertRow("t_message", completeRow("t_message", {{"fid", 2}, {"qorguid", "m-at"}}));
    server().clock().set("2024-05-20 11:00:00");
    model().upsertRow("t_message", completeRow("t_message", {{"fid", 3}, {"qorguid", "m-late"}}));

    struct Case {
        std::string pickdate;
        std::vector<std::string> keys;
    } cases[] = {
        {"", {"m-early", "m-at", "m-late"}},
        {"2024-05-20 10:00:00", {"m-at", "m-late"}},
        {"2024-05-20 10:00:01", {"m-late"}},
        {"2024-05-20T10:00:00.000", {"m-at", "m-late"}},
        {"2024-05-20 12:00:00", {}},
        {"not a date", {"m-early", "m-at", "m-late"}},  // unreadable: the whole table
    };
    auto c = client();
    for (const auto& k : cases) {
        const Json records =
            c.postGzipMarked(ApiClient::app("getsynchrodata5"), downloadRequest({{"t_message", k.pickdate}})).gunzippedJson();
        std::vector<std::string> keys;
        for (const auto& row : tableRows(records, "t_message")) keys.push_back(row["qorguid"]);
        // The vectors are compared in order, so the rows must also arrive oldest first.
        EXPECT_EQ(keys, k.keys) << "pickdate " << k.pickdate;
        // The pick date comes back as it was sent, even when it could not be read.
        EXPECT_EQ(records[0]["pickdate"], k.pickdate);
    }
}

// The time is taken before the upload and the clock does not move, so the row's stamp equals the
// pick date. A download that wanted strictly later rows would miss it.
TEST_F(SyncEndpointsTest, UploadedRowsComeBackInTheNextDownload) {
    const std::string since = server().clock().nowText();
    const Json note = completeRow("inspection_notes", {{"id", "2001100"}, {"notes", "Cracked lens"}, {"vehicleid", 101},
                                                       {"qorguid", "n-1"}, {"local_status", nullptr}});
    ASSERT_EQ(upload("inspection_notes", Json::array({note})).body, "true");
    const Json records = client()
                             .postGzipMarked(ApiClient::app("getsynchrodata5"), downloadRequest({{"inspection_notes", since}}))
                             .gunzippedJson();
    const Json rows = tableRows(records, "inspection_notes");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["notes"], "Cracked lens");
    // Uploaded as null, it comes back as 0.
    EXPECT_EQ(rows[0]["local_status"], 0);
}

// Other users' rows are still sent, but with an empty password field.
TEST_F(SyncEndpointsTest, OnlyTheSignedInAccountReceivesItsPasswordHash) {
    model().addUser(user(11, "Driver1", "pw1"));
    model().addUser(user(12, "driver2", "pw2"));
    auto c = client();
    const auto hashes = [&](const std::string& endpoint, const Json& account) {
        const Reply r = c.postGzipMarked(ApiClient::app(endpoint), downloadRequest({{"t_user", ""}}, account));
        // getsynchrodata2 answers plain JSON, the other endpoint a gzip stream.
        const Json records = endpoint == "getsynchrodata2" ? r.json() : r.gunzippedJson();
        std::map<std::string, std::string> out;
        for (const auto& u : tableRows(records, "t_user")) out[u["faccount"]] = u["fpassword"];
        return out;
    };
    // The account differs from the stored Driver1 in case only, so it has to be matched without
    // regard to case.
    const auto mine = hashes("getsynchrodata5", "DRIVER1");
    EXPECT_EQ(mine.at("Driver1"), md5UpperHex("pw1"));
    // at() throws for a missing user, so an empty string here means that the row was sent with its
    // hash blanked.
    EXPECT_EQ(mine.at("driver2"), "");
    // Without an account in the request, nobody counts as signed in and Driver1's own hash is held
    // back too.
    const auto nobody = hashes("getsynchrodata2", nullptr);
    EXPECT_EQ(nobody.at("Driver1"), "");
}

TEST_F(SyncEndpointsTest, CheckOutRowsAndOneTableRefreshShareTheDownloadShape) {
    model().upsertRow("vehicle", completeRow("vehicle", {{"vehicleid", 105}, {"status", 1}, {"qorguid", "v-105"}}));
    model().upsertRow("booking", completeRow("booking", {{"id", 1}, {"vehicleid", 105}, {"qorguid", "b-1"}}));
    auto c = client();
    const Reply four = c.postGzipMarked(ApiClient::app("getsynchrodata4"), downloadRequest({{"vehicle", ""}}));
    EXPECT_EQ(tableRows(four.gunzippedJson(), "vehicle")[0]["status"], 1);
    // The one-table refresh answers plain JSON.
    const Reply two = c.post(ApiClient::app("getsynchrodata2"), downloadRequest({{"booking", ""}}, nullptr));
    EXPECT_EQ(tableRows(two.json(), "booking")[0]["qorguid"], "b-1");
    // A null account is sent back as null, not as an empty string.
    EXPECT_EQ(two.json()[0]["faccount"], nullptr);
    // A body that is not a list of table requests is a client error.
    EXPECT_EQ(c.postGzipMarked(ApiClient::app("getsynchrodata5"), R"({"tablename":"vehicle"})").status, 400);
}

TEST_F(SyncEndpointsTest, NotesHistoryPagesNewestFirstWithoutThePlaceholder) {
    // The notes refer to this item by itemid, and its name has to appear in each note of the
    // history.
    model().upsertRow("checklist_item", completeRow("checklist_item", {{"itemid", 7}, {"name", "Horn"}, {"qorguid", "i-7"}}));
    // The key serves as both id and qorguid, so each call with a new key adds a row of its own.
    const auto note = [&](const std::string& key, const std::string& when, const std::string& text, int vehicle) {
        model().upsertRow("inspection_notes", completeRow("inspection_notes", {{"id", key}, {"notes", text},
                                                                               {"notetype", 1}, {"create_dt", when},
                                                                               {"itemid", 7}, {"vehicleid", vehicle},
                                                                               {"qorguid", key}}));
    };
    note("n1", "2024-05-01 08:00:00", "first", 101);
    // Written second but dated third, so returning the notes in the order they were written would
    // fail.
    note("n2", "2024-05-03 08:00:00", "third", 101);
    note("n3", "2024-05-02 08:00:00", "second", 101);
    // This has the latest date for unit 101 and would head the first page if it were not left out.
    note("n4", "2024-05-04 08:00:00", "Please use the \"Show all notes\" option to review notes on this item.", 101);
    // Newer still, but it belongs to another unit.
    note("n5", "2024-05-05 08:00:00", "other unit", 102);
    model().setNotesPageSize(2);
    auto c = client();
    // The page number travels in the pickdate field and counts from 1.
    const auto page = [&](const std::string& number) {
        const Json request = {{"tablename", "v_notes_history3"}, {"pickdate", number}, {"tabledata", nullptr},
                              {"faccount", nullptr}, {"vehicleid", 101}};
        const Reply r = c.postGzipMarked(ApiClient::app("getsynchrodatanotes"), request.dump());
        const Json record = r.gunzippedJson();
        EXPECT_TRUE(record.is_object());  // one record, not a list
        std::vector<std::string> texts;
        for (const auto& n : parseJson(record["tabledata"].get<std::string>())) {
            EXPECT_EQ(n["name"], "Horn");
            texts.push_back(n["notes"]);
        }
        return texts;
    };
    // Three notes remain for unit 101. At two to a page, the first page holds those of 3 and 2 May
    // and the second that of 1 May; a page past the end is empty, not an error.
    EXPECT_EQ(page("1"), (std::vector<std::string>{"third", "second"}));
    EXPECT_EQ(page("2"), (std::vector<std::string>{"first"}));
    EXPECT_TRUE(page("3").empty());
}

}  // namespace
}  // namespace fleet::test
