// The check-in: every unit handed back in one transaction, the statement order per unit, the
// messages of the state written, and one readings report per unit after the commit.
#include <nlohmann/json.hpp>

#include <algorithm>

#include "OperationsFixture.h"
#include "operations/QorSqliteTool+Vehicles.h"

namespace operations_test {
namespace {

tmpvehiclesum reading(int vehicleid, double odometer, double hour, double previousOdometer, double previousHour) {
    tmpvehiclesum r;
    r.vehicleid = vehicleid;
    r.odometer = odometer;
    r.hour = hour;
    r.previous_odometer = previousOdometer;
    r.previous_hour = previousHour;
    return r;
}

class VehicleCheckInTest : public OperationsTest {
protected:
    void SetUp() override {
        OperationsTest::SetUp();
        // driver1 has three units out: 101 taken while out of service, 102 and 104 from
        // available.
        exec("update vehicle set status=1, driver='driver1', prev_status=2, edit_by='mechanic1', "
             "edit_dt='2024-03-19 08:00:00' where vehicleid=101;"
             "update vehicle set status=1, driver='driver1', prev_status=3 where vehicleid in (102, 104);");
        setLimits(500, 500);
    }

    // Three readings; 104's odometer jumps by 600.
    std::vector<tmpvehiclesum> threeUnits() const {
        return {reading(101, 412400, 15240, 412345.6, 15234.5), reading(102, 298200, 11021, 298110.2, 11020),
                reading(104, 187820, 8033, 187220, 8032.7)};
    }

    // Every write of the tables the check-in touches, in the order the database ran them.
    void journalWrites() {
        exec("CREATE TABLE test_journal (seq INTEGER PRIMARY KEY, what TEXT);"
             "CREATE TRIGGER test_j1 AFTER UPDATE ON vehicle BEGIN "
             "INSERT INTO test_journal (what) VALUES ('vehicle ' || NEW.vehicleid); END;"
             "CREATE TRIGGER test_j2 AFTER INSERT ON trigger_message BEGIN "
             "INSERT INTO test_journal (what) VALUES ('message' || NEW.fmsgtype || ' ' || NEW.vehicleid); END;"
             "CREATE TRIGGER test_j3 AFTER INSERT ON checkout_history BEGIN "
             "INSERT INTO test_journal (what) VALUES ('checkin ' || NEW.vehicleid); END;");
    }

    std::string unitState(int vehicleid) {
        return value("select status || '|' || coalesce(driver, 'NULL') || '|' || coalesce(prev_status, 'NULL') || "
                     "'|' || odometer || '|' || hour || '|' || coalesce(local_status, 'NULL') || '|' || "
                     "coalesce(edit_by, 'NULL') from vehicle where vehicleid=" +
                     std::to_string(vehicleid));
    }

    std::vector<fleet::RecordedPost> readingPosts() { return model().posts("setOdometerAndHour"); }
};

TEST_F(VehicleCheckInTest, HandsBackThreeUnitsInOneTransactionAndReportsEachReadingAfterTheCommit) {
    journalWrites();
    const std::string now = nowText();
    ASSERT_TRUE(api().updateVehicleStatus(3, "", "", "driver1", threeUnits()));

    // Per unit: the vehicle update, the abnormal-reading message when due, the check-in row,
    // the status message when due.
    EXPECT_EQ(column("select what from test_journal order by seq"),
              (std::vector<std::string>{"vehicle 101", "checkin 101", "message3 101", "vehicle 102", "checkin 102",
                                        "vehicle 104", "message4 104", "checkin 104"}));

    // Available with no driver and the new readings; prev_status stays.
    EXPECT_EQ(unitState(101), "3||2|412400.0|15240.0|2|driver1");
    EXPECT_EQ(unitState(102), "3||3|298200.0|11021.0|2|driver1");
    EXPECT_EQ(unitState(104), "3||3|187820.0|8033.0|2|driver1");
    EXPECT_EQ(value("select count(distinct edit_dt) || ' ' || min(edit_dt) from vehicle where vehicleid in "
                    "(101, 102, 104)"),
              "1 " + now);

    // Check-in rows: no checkout_time, the unit's display name, distinct ids increasing in list
    // order, all in the driver's id range ("2" + fid 0011).
    EXPECT_EQ(column("select vehicleid || '|' || vehiclename || '|' || create_by || '|' || edit_by || '|' || "
                     "checkin_time || '|' || coalesce(checkout_time, 'NULL') || '|' || odometer || '|' || hour || "
                     "'|' || local_status || '|' || length(qorguid) from checkout_history where checkin_time is "
                     "not null order by rowid"),
              (std::vector<std::string>{"101|T-101|driver1|driver1|" + now + "|NULL|412400.0|15240.0|1|36",
                                        "102|T-102|driver1|driver1|" + now + "|NULL|298200.0|11021.0|1|36",
                                        "104|ST-201|driver1|driver1|" + now + "|NULL|187820.0|8033.0|1|36"}));
    const auto ids = column("select id from checkout_history where checkin_time is not null order by rowid");
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_LT(std::stoll(ids[0]), std::stoll(ids[1]));
    EXPECT_LT(std::stoll(ids[1]), std::stoll(ids[2]));
    for (const auto& id : ids) EXPECT_EQ(id.substr(0, 5), "20011") << id;

    // The status message is built from the row as stored before the check-in: 101 was taken
    // out while out of service (status 1 after 2), so it reads "In Service" again, with the
    // sender and time of that stored row. 102 and 104 were taken from available: none.
    EXPECT_EQ(column("select ftitle || '|' || fcontent || '|' || fsender || '|' || ftimestamp || '|' || "
                     "other_param || '|' || frecipient || '|' || local_status from trigger_message where fmsgtype=3"),
              (std::vector<std::string>{"Unit T-101 status changed to In Service |Unit T-101 status changed to "
                                        "In Service |mechanic1|2024-03-19 08:00:00|||1"}));

    // Nothing goes out in the frame of the call; then one report per unit with its readings.
    EXPECT_TRUE(readingPosts().empty());
    ASSERT_TRUE(runUntil([this] { return readingPosts().size() >= 3; }));
    std::vector<nlohmann::json> bodies;
    for (const auto& post : readingPosts()) bodies.push_back(nlohmann::json::parse(post.body));
    // The three requests travel side by side, so they may arrive in any order.
    std::sort(bodies.begin(), bodies.end(), [](const nlohmann::json& a, const nlohmann::json& b) { return a["id"] < b["id"]; });
    EXPECT_EQ(bodies, (std::vector<nlohmann::json>{{{"id", 101}, {"odometer", 412400}, {"hours", 15240}},
                                                   {{"id", 102}, {"odometer", 298200}, {"hours", 11021}},
                                                   {{"id", 104}, {"odometer", 187820}, {"hours", 8033}}}));
    EXPECT_TRUE(waitForIdle());
    EXPECT_EQ(readingPosts().size(), 3u);
}

TEST_F(VehicleCheckInTest, AFailureOnTheThirdUnitLeavesAllThreeAsTheyWereAndSendsNothing) {
    failInserts("checkout_history", "NEW.vehicleid = 104");
    const std::vector<std::string> before = {unitState(101), unitState(102), unitState(104)};
    const int history = countRows("checkout_history");

    EXPECT_FALSE(api().updateVehicleStatus(3, "", "", "driver1", threeUnits()));

    EXPECT_EQ((std::vector<std::string>{unitState(101), unitState(102), unitState(104)}), before);
    EXPECT_EQ(countRows("checkout_history"), history);
    EXPECT_EQ(countRows("trigger_message"), 0);
    EXPECT_TRUE(engine().idle());
    runFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(readingPosts().empty());
}

TEST_F(VehicleCheckInTest, OfflineStoresEverythingAndSendsNothing) {
    setOnline(false);
    ASSERT_TRUE(api().updateVehicleStatus(3, "", "", "driver1", threeUnits()));

    EXPECT_EQ(countRows("vehicle", "vehicleid in (101, 102, 104) and status = 3 and local_status = 2"), 3);
    EXPECT_EQ(countRows("checkout_history", "checkin_time is not null"), 3);
    EXPECT_TRUE(engine().idle());
    runFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(readingPosts().empty());
    EXPECT_EQ(server().log().forEndpoint("setOdometerAndHour").size(), 0u);
}

TEST_F(VehicleCheckInTest, RefusesBeforeWritingWhenAUnitOrTheAccountIsUnknown) {
    const std::vector<std::string> before = {unitState(101), unitState(102), unitState(104)};
    const int history = countRows("checkout_history");

    std::vector<tmpvehiclesum> withUnknownUnit = threeUnits();
    withUnknownUnit.push_back(reading(999, 1, 1, 0, 0));
    EXPECT_FALSE(api().updateVehicleStatus(3, "", "", "driver1", withUnknownUnit));
    // An account without a user row gets no row ids.
    EXPECT_FALSE(api().updateVehicleStatus(3, "", "", "nobody", threeUnits()));
    EXPECT_NE(logText().find("no user row"), std::string::npos);

    EXPECT_EQ((std::vector<std::string>{unitState(101), unitState(102), unitState(104)}), before);
    EXPECT_EQ(countRows("checkout_history"), history);
    EXPECT_EQ(countRows("trigger_message"), 0);
    EXPECT_TRUE(engine().idle());

    // An empty list has nothing to refuse.
    EXPECT_TRUE(api().updateVehicleStatus(3, "", "", "nobody", {}));
    EXPECT_TRUE(engine().idle());
}

}  // namespace
}  // namespace operations_test
