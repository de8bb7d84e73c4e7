/*
 * Checks the records that the app exchanges with its server, in both directions. The first fixture
 * works without requests: it compares versions, and it compares the JSON text of filled records
 * with the exact expected string, so field names, order and null values are all pinned. The second
 * sends real requests to the test server and parses the replies into records, which shows that the
 * names match on the reading side too.
 */
#include <boost/json.hpp>

#include "ServerApiTest.h"
#include "data/AppTool.h"
#include "fleet-server/FaultScript.h"
#include "platform/Paths.h"
#include "net/AppGetConfig.h"
#include "net/AppGetData.h"
#include "net/AppGetData2.h"
#include "net/AppGetDataHistoryNotes.h"
#include "net/AppPostData.h"
#include "net/App_VehicleOdometerAndHour.h"
#include "net/App_VehicleOdometerAndHourAVL.h"
#include "net/App_VehicleOdometerAndHourWithTime.h"
#include "net/CheckoutVehicle.h"
#include "net/TAppVersion.h"
#include "net/TUserAppVersion.h"
#include "net/TUserToken.h"

namespace {

TAppVersion late(const std::string& version) {
    TAppVersion v;
    v.late_version = version;
    return v;
}

}  // namespace

class MessageRecordsTest : public TempDataFolderTest {};

TEST_F(MessageRecordsTest, IsNewComparesVersionsPartByPartAsNumbers) {
    // Compared as numbers, 10 is more than 9, although "1.2.10" sorts before "1.2.9" as text; for
    // the same reason 07 equals 7. Whatever cannot be compared, such as an empty version, a part
    // that is no number or a different count of parts, answers false, so no update is announced on
    // doubtful data.
    const struct {
        const char* late;
        const char* local;
        bool newer;
    } cases[] = {
        {"1.2.10", "1.2.9", true},
        {"1.3", "1.2.9", false},  // two parts against three are not compared
        {"2.0.0", "2.0.0", false},
        {"1.10.0", "2.0.0", false},
        {"2.0.1", "2.0.0", true},
        {"7.1.0", "07.1.0", false},
        {"", "1.0", false},
        {"1.x.0", "1.2.0", false},
    };
    for (const auto& c : cases) EXPECT_EQ(late(c.late).isNew(c.local), c.newer) << c.late << " against " << c.local;
    EXPECT_FALSE(TAppVersion().isNew("1.0"));
    EXPECT_NE(logText("2024_03_20").find("isNew 1.x.0 against 1.2.0"), std::string::npos) << "the bad part is logged";

    // Without a local version the app's own counts.
    const std::string own = platform::appVersion();
    EXPECT_FALSE(late(own).isNew(""));
    std::string next = own;
    // Raises the last character by one, for example 7.1.0 to 7.1.1. This needs a version that ends
    // in a digit below 9, since the character after 9 is no digit.
    next.back() = static_cast<char>(next.back() + 1);
    EXPECT_TRUE(late(next).isNew(""));
}

TEST_F(MessageRecordsTest, RecordsWriteEveryFieldUnderItsOwnName) {
    // Fields without a value are written as null and not left out, so the server finds each name
    // in the text.
    EXPECT_EQ(App_VehicleOdometerAndHour().JsonStr(), R"({"id":null,"odometer":null,"hours":null})");
    App_VehicleOdometerAndHourWithTime reading;
    reading.id = 101;
    reading.odometer = 120345.5;
    reading.hours = 2034.25;
    reading.timestamp = DateTime::fromParts(2024, 3, 20, 7, 5, 0);
    EXPECT_EQ(reading.JsonStr(), R"({"timestamp":"2024-03-20 07:05:00","id":101,"odometer":120345.5,"hours":2034.25})");

    AppGetDataHistoryNotes notes;
    notes.tablename = "v_notes_history3";
    notes.pickdate = "2";
    notes.vehicleid = 103;
    EXPECT_EQ(notes.JsonStr(),
              R"({"vehicleid":103,"tablename":"v_notes_history3","pickdate":"2","tabledata":null,"faccount":null})");
    // Arguments that are not given become null, while an empty text passed on purpose, as in the
    // vehicle record below, stays an empty text.
    EXPECT_EQ(AppGetData2("booking", "2024-03-19 08:00:00").JsonStr(),
              R"({"tablename":"booking","pickdate":"2024-03-19 08:00:00","tabledata":null,"faccount":null})");
    EXPECT_EQ(AppGetData2("vehicle", "", "driver1", "[]").JsonStr(),
              R"({"tablename":"vehicle","pickdate":"","tabledata":"[]","faccount":"driver1"})");
    // The rows travel as JSON text inside a JSON string, so their quotation marks are escaped once
    // more.
    EXPECT_EQ(AppPostData("t_message", R"([{"qorguid":"g1"}])").JsonStr(),
              R"({"tablename":"t_message","tabledata":"[{\"qorguid\":\"g1\"}]"})");
    // A date without a time is written as midnight.
    EXPECT_EQ(AppGetData("vehicle", DateTime::fromParts(2024, 1, 2)).JsonStr(),
              R"({"tablename":"vehicle","pickdate":"2024-01-02 00:00:00"})");

    TUserToken token;
    token.faccount = "driver1";
    token.ftoken = "";
    token.type = 1;
    EXPECT_EQ(token.JsonStr(), R"({"fid":null,"faccount":"driver1","ftoken":"","type":1})");
    TUserAppVersion installed;
    installed.current_version = "7.1.0";
    installed.platform = 1;
    installed.faccount = "driver1";
    EXPECT_EQ(installed.JsonStr(),
              R"({"id":null,"current_version":"7.1.0","pre_version":null,"platform":1,"faccount":"driver1",)"
              R"("edit_dt":null,"qorguid":null})");
}

TEST_F(MessageRecordsTest, ACheckOutNoticeWithoutAnEarlierStatusSaysAvailable) {
    // An empty earlier status and a missing one both turn into "3", while a given one such as "2"
    // is kept. The fallback belongs to the constructor with arguments; the one without leaves the
    // field empty.
    const CheckoutVehicle unknown("101", "driver1", "2024-03-20 10:20:30", "", "driver2", "T-101");
    EXPECT_EQ(unknown.oldstatus, "3");
    EXPECT_EQ(CheckoutVehicle("101", "driver1", "2024-03-20 10:20:30", std::nullopt, "", "T-101").oldstatus, "3");
    const CheckoutVehicle outOfService("101", "driver1", "2024-03-20 10:20:30", "2", "driver2", "T-101");
    EXPECT_EQ(outOfService.JsonStr(),
              R"({"vehicleids":"101","driver":"driver1","edit_dt":"2024-03-20 10:20:30","oldstatus":"2",)"
              R"("olddriver":"driver2","vehiclename":"T-101"})");
    EXPECT_FALSE(CheckoutVehicle().oldstatus) << "made without arguments, every field is empty";
}

class MessageRecordsServerTest : public ServerApiTest {};

// The records read what the server sends.
TEST_F(MessageRecordsServerTest, RepliesReadIntoTheirRecords) {
    fleet::seedDemoFleet(model());
    // The 1 in front is the platform that the version request below sends as its body, and the 1
    // at the end comes back as the update tag.
    model().setAppVersion(1, "7.2.0", 1);
    std::string config, version, odometer;
    // Three routines are started before any is waited for. Their callbacks write to locals of this
    // test by reference, so the texts may be read only after the host has run to idle.
    host_->startRoutine(HttpUtil::getDataSync(QorApi::configUrl, [&](std::any r) { config = text(r); }));
    host_->startRoutine(HttpUtil::postDataSync2(QorApi::getLateAppVersionUrl, "1",
                                                [&](std::any r, std::any) { version = text(r); }, 15));
    host_->startRoutine(HttpUtil::postDataSync2(QorApi::getOdometerAndHourUrl, "101",
                                                [&](std::any r, std::any) { odometer = text(r); }, 15));
    ASSERT_TRUE(runUntilIdle());
    // An error code is a bare number in text form and would not parse into the record, so it is
    // ruled out first.
    ASSERT_FALSE(AppTool::IsWWWError(config));

    const auto appConfig = JsonModel::Parse<AppGetConfig>(config);
    EXPECT_EQ(appConfig.safetyIncidentUrl, server().baseUrl() + "/pages/safety-incident.html");
    EXPECT_TRUE(appConfig.laserficheUrl);

    const auto versionReply = boost::json::parse(version).as_object();
    // Here the result is a nested object and goes straight into the record. The odometer reply
    // below carries its result as a string that holds JSON, so that one has to be parsed a second
    // time.
    const auto latest = JsonModel::Parse<TAppVersion>(versionReply.at("result").as_object());
    EXPECT_EQ(latest.late_version, "7.2.0");
    EXPECT_EQ(latest.update_tag, 1);
    EXPECT_TRUE(latest.isNew("7.1.0"));

    const auto odometerReply = boost::json::parse(odometer).as_object();
    ASSERT_TRUE(odometerReply.at("success").as_bool());
    const auto avl =
        JsonModel::Parse<App_VehicleOdometerAndHourAVL>(std::string(odometerReply.at("result").as_string()));
    // Only the presence of the readings is checked, so the demo data may change its numbers.
    EXPECT_TRUE(avl.lastOdometer);
    EXPECT_TRUE(avl.lastHours);
}
