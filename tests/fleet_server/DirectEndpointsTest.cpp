// The endpoints the app calls outside the table synchronisation: sign-in, readings,
// bookings, version and push reports, check-out notices, problem reports, PDF export and
// attachments.
#include "FleetServerFixture.h"

namespace fleet::test {
namespace {

// Each test gets a freshly started server whose clock stands at 2024-05-20 09:00:00, filled with
// the rows below, so bookings, readings and uploads made in one test are gone in the next.
class DirectEndpointsTest : public FleetServerTest {
protected:
    void SetUp() override {
        // The base SetUp starts the server first; the rows then go straight into its model,
        // without an HTTP upload.
        FleetServerTest::SetUp();
        NewUser driver = user(11, "driver1", "Secret#1");
        driver.firstName = "Dana";
        driver.lastName = "Miller";
        NewUser locked = user(31, "locked1", "Secret#1");
        locked.locked = true;
        NewUser inactive = user(32, "inactive1", "Secret#1");
        inactive.inactive = true;
        for (const auto& u : {driver, locked, inactive}) model().addUser(u);
        // Id 101 ties these rows together: the device gives the unit its name T-101, and
        // vehicle_category links it to category 1, Tractor. The booking test expects both names
        // back, and the readings test starts from odometer 1000.5 and hour 40.25.
        model().upsertRow("devices", completeRow("devices", {{"id", 101}, {"name", "T-101"}, {"qorguid", "d-101"}}));
        model().upsertRow("vehicle", completeRow("vehicle", {{"vehicleid", 101}, {"odometer", 1000.5}, {"hour", 40.25},
                                                             {"edit_dt", "2024-05-19 17:00:00"}, {"qorguid", "v-101"}}));
        model().upsertRow("category", completeRow("category", {{"id", 1}, {"name", "Tractor"}, {"qorguid", "c-1"}}));
        model().upsertRow("vehicle_category",
                          completeRow("vehicle_category", {{"vehicleid", 101}, {"categoryid", 1}, {"qorguid", "vc-101"}}));
    }

    // Sends one call and parses the reply. Refusals read through this helper also come with status
    // 200 and are told by the body; a call that should end in 400 goes to client().post instead.
    // The check is EXPECT because gtest's fatal assertions need a function returning void.
    Json post(const std::string& endpoint, const std::string& body) {
        const Reply r = client().post(ApiClient::app(endpoint), body);
        EXPECT_EQ(r.status, 200) << endpoint << ": " << r.body;
        return r.json();
    }

    // Builds a booking as JSON text with id 0 and the vehicle name and category left null; the
    // list test shows the server filling those in. Only the vehicle and the two times vary, so a
    // refusal can be put down to them.
    static std::string booking(int vehicle, const std::string& from, const std::string& to) {
        return Json{{"id", 0},        {"vehicleid", vehicle}, {"vehiclename", nullptr}, {"fromdatetime", from},
                    {"enddatetime", to}, {"create_by", "driver1"}, {"create_dt", nullptr}, {"edit_by", "driver1"},
                    {"edit_dt", nullptr}, {"delete_dt", nullptr}, {"category", nullptr}, {"bookinguser", "Miller,Dana"}}
            .dump();
    }
};

TEST_F(DirectEndpointsTest, SignInAnswersTheUserRowOrTheFailureCode) {
    struct Case {
        const char* account;
        const char* password;
        Json result;
    } cases[] = {
        {"driver1", "Secret#1", nullptr},  // accepted
        {"DRIVER1", "Secret#1", nullptr},  // accounts ignore case
        {"driver1", "secret#1", "2"},      // passwords do not
        {"nobody", "Secret#1", "0"},
        {"locked1", "Secret#1", "1"},
        {"inactive1", "Secret#1", "1"},
    };
    for (const auto& k : cases) {
        const Json reply = post("applogin", Json{{"account", k.account}, {"password", k.password}}.dump());
        // A null result marks an accepted sign-in, where the reply holds a whole user row; the
        // refusal codes are strings, so null cannot be mistaken for one.
        if (k.result.is_null()) {
            EXPECT_EQ(reply["success"], true) << k.account;
            // The row carries the stored spelling of the account, so signing in as DRIVER1 still
            // answers driver1.
            EXPECT_EQ(reply["result"]["faccount"], "driver1");
            EXPECT_EQ(reply["result"]["fpassword"], md5UpperHex("Secret#1"));
            EXPECT_EQ(reply["result"]["fpassword"].get<std::string>().size(), 32u);
        } else {
            // The whole object is compared, so an additional key or a code sent as the number 2
            // instead of the text "2" fails.
            EXPECT_EQ(reply, Json({{"success", false}, {"result", k.result}})) << k.account;
        }
    }
    // Form text is not the JSON object this endpoint takes, and here the HTTP status itself
    // reports it.
    EXPECT_EQ(client().post(ApiClient::app("applogin"), "account=driver1").status, 400);
}

TEST_F(DirectEndpointsTest, PasswordChangeAndPhoneLockArriveThroughTheUserTable) {
    // The row returned by sign-in is edited and sent back whole, so the upload keeps the fields
    // that this test does not touch.
    Json user = post("applogin", R"({"account":"driver1","password":"Secret#1"})")["result"];
    user["fpassword"] = md5UpperHex("New#2");
    user["finitpassword"] = nullptr;
    // The rows are encoded twice: tabledata is a string holding the text of a JSON array. ASSERT
    // stops the test here, since the sign-ins below mean nothing if the upload was refused.
    ASSERT_EQ(client().post(ApiClient::app("postsynchrodata"),
                            Json{{"tablename", "t_user"}, {"tabledata", Json::array({user}).dump()}}.dump()).body,
              "true");
    // The uploaded hash replaces the old one at once: the former password now gets code 2 and the
    // new one is accepted.
    EXPECT_EQ(post("applogin", R"({"account":"driver1","password":"Secret#1"})")["result"], "2");
    EXPECT_EQ(post("applogin", R"({"account":"driver1","password":"New#2"})")["success"], true);

    user["fpassword"] = md5UpperHex("New#2");
    user["locked"] = 1;
    user["fstate"] = 1;
    client().post(ApiClient::app("postsynchrodata"),
                  Json{{"tablename", "t_user"}, {"tabledata", Json::array({user}).dump()}}.dump());
    // The password is right, yet the answer is 1 and not a user row, so the lock that came in
    // through the table wins over a matching password.
    EXPECT_EQ(post("applogin", R"({"account":"driver1","password":"New#2"})")["result"], "1");
}

TEST_F(DirectEndpointsTest, OdometerReadingsInBothReplyForms) {
    // The tracking form: the reading as the text of an object.
    Json reply = post("getOdometerAndHour", "101");
    ASSERT_EQ(reply["success"], true);
    ASSERT_TRUE(reply["result"].is_string());
    // In this form result is itself JSON text and needs a second parse before its members can be
    // read.
    Json tracking = parseJson(reply["result"].get<std::string>());
    EXPECT_EQ(tracking["lastOdometer"], 1000.5);
    EXPECT_EQ(tracking["lastHours"], 40.25);

    const Json reading = {{"id", 101}, {"odometer", 1200.75}, {"hours", 44.5}, {"timestamp", "2024-05-20 08:30:00"}};
    EXPECT_EQ(post("setOdometerAndHour", reading.dump())["success"], true);
    ASSERT_EQ(model().posts("setOdometerAndHour").size(), 1u);
    // The recorded body is compared as parsed JSON, so the order of the keys does not matter, but
    // each field must have arrived unchanged.
    EXPECT_EQ(parseJson(model().posts("setOdometerAndHour")[0].body), reading);
    tracking = parseJson(post("getOdometerAndHour", "101")["result"].get<std::string>());
    // The posted reading has replaced the seeded one, 1000.5 becoming 1200.75, and setTime repeats
    // the timestamp sent with it, not the server clock.
    EXPECT_EQ(tracking["lastOdometer"], 1200.75);
    EXPECT_EQ(tracking["setTime"], "2024-05-20 08:30:00");

    // The vehicle form: a vehicle row object carrying the latest reading.
    model().setOdometerReplyForm(OdometerReplyForm::VehicleObject);
    reply = post("getOdometerAndHour", "101");
    ASSERT_TRUE(reply["result"].is_object());
    EXPECT_EQ(reply["result"]["vehicleid"], 101);
    EXPECT_EQ(reply["result"]["odometer"], 1200.75);
    EXPECT_EQ(reply["result"]["hour"], 44.5);

    // Three refusals told by success alone: a unit with no row, an id sent as a quoted JSON
    // string, and a reading without an id.
    EXPECT_EQ(post("getOdometerAndHour", "999")["success"], false);
    EXPECT_EQ(post("getOdometerAndHour", "\"101\"")["success"], false);  // the id goes as bare text
    EXPECT_EQ(post("setOdometerAndHour", R"({"odometer":1})")["success"], false);
}

TEST_F(DirectEndpointsTest, BookingsAreListedAddedAndDeletedOnTheServer) {
    // This booking, 08:00 to 17:00 on the day after the server's clock, is the one that the
    // overlap case below runs into.
    EXPECT_EQ(post("addbooking", booking(101, "2024-05-21 08:00:00", "2024-05-21 17:00:00")),
              Json({{"ret", true}, {"msg", ""}}));
    // Each body breaks one rule and keeps the others. The overlap starts at 16:00, an hour before
    // the first booking ends; the past one ends on 2024-05-19 at 12:00, 21 hours before the clock;
    // the last is valid JSON but a number, not an object.
    struct Refusal {
        const char* what;
        std::string body;
    } refusals[] = {
        {"overlap", booking(101, "2024-05-21 16:00:00", "2024-05-21 18:00:00")},
        {"end before start", booking(101, "2024-05-22 10:00:00", "2024-05-22 09:00:00")},
        {"in the past", booking(101, "2024-05-19 10:00:00", "2024-05-19 12:00:00")},
        {"unknown unit", booking(555, "2024-05-23 10:00:00", "2024-05-23 12:00:00")},
        {"not a booking", "101"},
    };
    for (const auto& k : refusals) {
        const Json reply = post("addbooking", k.body);
        EXPECT_EQ(reply["ret"], false) << k.what;
        // The wording of the message is left open; it only has to be there, so the texts can
        // change without breaking this test.
        EXPECT_TRUE(reply["msg"].is_string() && !reply["msg"].get<std::string>().empty()) << k.what;
    }

    Json list = post("getlistbooking", "101");
    ASSERT_EQ(list["ret"], true);
    // Five refusals and one accepted booking leave one entry, so a refused booking is not stored.
    ASSERT_EQ(list["result"].size(), 1u);
    const Json b = list["result"][0];
    // The request sent null for the vehicle name and category; the server looked them up from the
    // rows for unit 101.
    EXPECT_EQ(b["vehiclename"], "T-101");
    EXPECT_EQ(b["category"], "Tractor");
    EXPECT_EQ(b["bookinguser"], "Miller,Dana");
    EXPECT_EQ(b["create_by"], "driver1");
    EXPECT_EQ(b["fromdatetime"], "2024-05-21 08:00:00");
    // The posted booking had no qorguid at all, so this one was given by the server.
    EXPECT_TRUE(b["qorguid"].is_string());
    // A new booking reaches phones through the booking table as well.
    EXPECT_EQ(model().rowCount("booking"), 1u);

    model().setBookingListForm(BookingListForm::Text);
    list = post("getlistbooking", "101");
    ASSERT_TRUE(list["result"].is_string());
    // The text form wraps the same list in a string; after the second parse it shows the same id
    // as the object form.
    EXPECT_EQ(parseJson(list["result"].get<std::string>())[0]["id"], b["id"]);

    // The id has to come from the list, because the booking was posted with id 0.
    EXPECT_EQ(post("delbooking", b["id"].dump()), Json({{"ret", true}, {"msg", ""}}));
    EXPECT_EQ(post("delbooking", b["id"].dump())["ret"], false);  // already gone
    // The text form is still switched on, so an empty list is the string "[]" and not an empty
    // array.
    EXPECT_EQ(post("getlistbooking", "101")["result"], "[]");
    // Deleting keeps the row and stamps delete_dt; the list leaves such a row out, while the table
    // still holds it.
    EXPECT_TRUE(model().rows("booking")[0]["delete_dt"].is_string());
    EXPECT_EQ(post("getlistbooking", "abc"), Json({{"ret", false}, {"result", nullptr}}));
}

TEST_F(DirectEndpointsTest, AppVersionAndTheRecordedReports) {
    Json reply = post("getLateAppVersion", "1");
    ASSERT_EQ(reply["success"], true);
    EXPECT_EQ(reply["result"]["late_version"], server().options().appVersion);
    EXPECT_EQ(reply["result"]["update_tag"], 0);
    // The new version counts for "1" alone: "0" goes on answering the version from the server
    // options, and "7" is refused.
    model().setAppVersion(1, "9.0.0", 1);
    EXPECT_EQ(post("getLateAppVersion", "1")["result"]["late_version"], "9.0.0");
    EXPECT_EQ(post("getLateAppVersion", "0")["result"]["late_version"], server().options().appVersion);
    EXPECT_EQ(post("getLateAppVersion", "7")["success"], false);

    auto c = client();
    // The bodies are written out as raw text, not built with Json, so that the recorded post can
    // be compared character for character.
    const std::string token = R"({"fid":null,"faccount":"driver1","ftoken":"push-1","type":1})";
    const std::string version =
        R"({"id":null,"current_version":"7.1.0","pre_version":null,"platform":1,"faccount":"driver1","edit_dt":null,"qorguid":null})";
    const std::string notice =
        R"({"vehicleids":"101","driver":"driver1","edit_dt":"2024-05-20 08:59:00","oldstatus":"3","olddriver":"","vehiclename":"T-101"})";
    const std::string problem =
        R"({"id":1,"status":0,"local_status":1,"description":"Sync hangs","photos":null,"attachment":"M_0011_2024_05_20_09_00_00.zip","create_by":"driver1","create_dt":"2024-05-20 09:00:00","edit_by":"driver1","edit_dt":"2024-05-20 09:00:00","delete_dt":null})";
    EXPECT_EQ(c.post(ApiClient::app("setUserToken"), token).body, "true");
    EXPECT_EQ(c.post(ApiClient::app("setUserAppVersion"), version).body, "true");
    EXPECT_EQ(c.post(ApiClient::app("postcheckoutvehicles"), notice).body, "true");
    // The three calls above answer the bare text true; this one answers an object with ret and
    // msg.
    EXPECT_EQ(post("addproblem", problem), Json({{"ret", true}, {"msg", ""}}));
    EXPECT_EQ(post("addproblem", "not json")["ret"], false);

    const auto posts = model().posts();
    // Four posts are the four accepted reports. Neither the version queries nor the refused "not
    // json" body was recorded, and the indexes below depend on this count.
    ASSERT_EQ(posts.size(), 4u);
    EXPECT_EQ(posts[0].endpoint, "setUserToken");
    EXPECT_EQ(posts[0].body, token);
    EXPECT_EQ(posts[2].endpoint, "postcheckoutvehicles");
    // The time of receipt comes from the server's clock, which the fixture holds still, so it can
    // be compared exactly.
    EXPECT_EQ(posts[3].receivedAt, kStart);
}

TEST_F(DirectEndpointsTest, PdfExportNamesAPathThatServesTheGeneratedPdf) {
    // The three rows form one report: the object points to the report by inspectionid and to the
    // checklist item by itemid. The PDF must join them, printing the item's name and the object's
    // nc0 as "Air brake system 1/c".
    model().upsertRow("inspection_report", completeRow("inspection_report", {{"inspectionid", "200110001"},
                                                                             {"inspectionname", "B11-16199999"},
                                                                             {"vehiclename", "T-101"},
                                                                             {"inspectresult", 2},
                                                                             {"qorguid", "r-1"}}));
    model().upsertRow("checklist_item", completeRow("checklist_item", {{"itemid", 1}, {"name", "Air brake system"}, {"qorguid", "i-1"}}));
    model().upsertRow("inspection_object", completeRow("inspection_object", {{"inspectionid", "200110001"}, {"itemid", 1},
                                                                             {"driver0", 1}, {"nc0", "1/c"},
                                                                             {"qorguid", "o-1"}}));
    const Json reply = post("getexportedpdf", "200110001");
    ASSERT_EQ(reply["ret"], true);
    const std::string path = reply["pdf"];
    EXPECT_NE(path.front(), '/');  // relative: the app puts it after the base and "/"
    const Reply pdf = client().get("/" + path);
    ASSERT_EQ(pdf.status, 200);
    EXPECT_EQ(pdf.header("Content-Type"), "application/pdf");
    // With start position 0, rfind can match only at the front, so this tests the prefix without
    // searching the whole file.
    EXPECT_EQ(pdf.body.rfind("%PDF-1.4", 0), 0u);
    // The search runs over the raw bytes, so the text has to stand uncompressed in the PDF.
    EXPECT_NE(pdf.body.find("Air brake system 1/c"), std::string::npos);
    EXPECT_NE(pdf.body.find("%%EOF"), std::string::npos);

    // An unknown report is still answered with status 200; the null path and the message tell the
    // app that there is nothing to fetch.
    const Json missing = post("getexportedpdf", "42");
    EXPECT_EQ(missing["ret"], false);
    EXPECT_EQ(missing["pdf"], nullptr);
    EXPECT_TRUE(missing["msg"].is_string());
}

TEST_F(DirectEndpointsTest, AttachmentsGoUpAsMultipartFieldFileAndComeBackByName) {
    auto c = client();
    // These literals begin with the real signature bytes of their formats, which matter more than
    // the rest: the content type below follows them. The space after \xE0 also ends that hex
    // escape.
    const std::string jpeg = "\xFF\xD8\xFF\xE0 pretend jpeg";
    const std::string png = "\x89PNG\r\n\x1a\n pretend png";
    EXPECT_EQ(c.upload(ApiClient::app("postattachdata"), "file", "0123abcphoto.jpg", jpeg).status, 200);
    // Gallery pictures are PNG data under a .jpg name.
    EXPECT_EQ(c.upload(ApiClient::app("postattachdata"), "file", "4567defphoto.jpg", png).status, 200);
    // Only the field name is wrong here, and that is enough for a 400.
    EXPECT_EQ(c.upload(ApiClient::app("postattachdata"), "photo", "x.jpg", jpeg).status, 400);
    EXPECT_EQ(c.upload(ApiClient::app("postproblemattachdata"), "file", "M_0011_2024_05_20_09_00_00.zip", "PK..").status, 200);

    Reply r = c.get("/Attachments/0123abcphoto.jpg");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, jpeg);
    EXPECT_EQ(r.header("Content-Type"), "image/jpeg");
    r = c.get("/Attachments/4567defphoto.jpg");
    // The name ends in .jpg, yet the type is image/png, so it is taken from the data and not from
    // the extension.
    EXPECT_EQ(r.header("Content-Type"), "image/png");
    EXPECT_EQ(c.get("/Attachments/missingphoto.jpg").status, 404);
    EXPECT_EQ(model().fileNames(FileKind::ProblemArchive), std::vector<std::string>{"M_0011_2024_05_20_09_00_00.zip"});
    // Problem archives are not served back as photos.
    EXPECT_EQ(c.get("/Attachments/M_0011_2024_05_20_09_00_00.zip").status, 404);

    const auto logged = server().log().forEndpoint("postattachdata");
    // The log counts requests, so it holds the refused upload too, three in all; the model's posts
    // further down hold just the two that were stored.
    ASSERT_EQ(logged.size(), 3u);
    ASSERT_EQ(logged[0].parts.size(), 1u);
    EXPECT_EQ(logged[0].parts[0].name, "file");
    EXPECT_EQ(logged[0].parts[0].fileName, "0123abcphoto.jpg");
    EXPECT_EQ(logged[0].parts[0].contentType, "application/octet-stream");
    EXPECT_EQ(logged[0].parts[0].content, jpeg);

    // Only the stored uploads are recorded, each with its stored name.
    std::vector<std::string> recorded;
    for (const auto& p : model().posts("postattachdata")) recorded.push_back(p.body);
    EXPECT_EQ(recorded, (std::vector<std::string>{"0123abcphoto.jpg", "4567defphoto.jpg"}));
    ASSERT_EQ(model().posts("postproblemattachdata").size(), 1u);
    EXPECT_EQ(model().posts("postproblemattachdata")[0].body, "M_0011_2024_05_20_09_00_00.zip");
}

}  // namespace
}  // namespace fleet::test
