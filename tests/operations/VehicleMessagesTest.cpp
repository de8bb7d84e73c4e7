// The notices left for the server: the unit status message of a stored row, the abnormal
// odometer or hour message, and their two forms (into a caller's transaction, or at once).
#include "OperationsFixture.h"
#include "operations/QorSqliteTool+Vehicles.h"

namespace operations_test {
namespace {

class VehicleMessagesTest : public OperationsTest {
protected:
    void storeStatus(const std::string& status, const std::string& prevStatus) {
        exec("update vehicle set status=" + status + ", prev_status=" + prevStatus +
             ", edit_by='mechanic1', edit_dt='2024-03-19 08:00:00' where vehicleid=103");
    }
    std::vector<std::string> messages() {
        return column("select ftitle || '|' || fcontent || '|' || fsender || '|' || frecipient || '|' || fmsgtype || "
                      "'|' || ftimestamp || '|' || other_param || '|' || vehicleid || '|' || edit_dt || '|' || "
                      "local_status || '|' || other_param2 || '|' || (case when typeof(fid) = 'integer' and fid between 1 "
                      "and 9007199254740991 then 'fid' else coalesce(fid, 'NULL') end) from trigger_message "
                      "order by rowid");
    }
};

TEST_F(VehicleMessagesTest, TheStatusMessageNamesTheChangeTheStoredRowRecords) {
    struct Case {
        const char* status;
        const char* prevStatus;
        const char* word;  // nullptr: no message
    };
    const Case cases[] = {
        {"2", "3", "Out of service"}, {"2", "1", "Out of service"}, {"2", "2", nullptr}, {"2", "NULL", nullptr},
        {"3", "2", "Available"},      {"1", "2", "In Service"},     {"1", "3", nullptr}, {"3", "3", nullptr},
        {"NULL", "2", nullptr},       {"4", "2", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.status) + " after " + c.prevStatus);
        exec("delete from trigger_message");
        storeStatus(c.status, c.prevStatus);
        const std::string sql = Q::addtriggermessageforvehicle(nullptr, 103, "T12", "mechanic1,admin");
        if (!c.word) {
            EXPECT_EQ(sql, "");
            EXPECT_TRUE(messages().empty());
            continue;
        }
        EXPECT_NE(sql, "");
        // Title and content end in a blank; sender and time are the stored row's.
        const std::string title = std::string("Unit T12 status changed to ") + c.word + " ";
        EXPECT_EQ(messages(), (std::vector<std::string>{title + "|" + title +
                                                        "|mechanic1||3|2024-03-19 08:00:00|mechanic1,admin|103|"
                                                        "2024-03-19 08:00:00|1||fid"}));
    }
    // Each notice gets an fid of its own when it is made: the server knows it by that alone.
    exec("delete from trigger_message");
    storeStatus("2", "3");
    for (int i = 0; i < 50; ++i) Q::addtriggermessageforvehicle(nullptr, 103, "T12", "");
    EXPECT_EQ(column("select count(distinct fid) from trigger_message"), std::vector<std::string>{"50"});
    // A unit without a vehicle row has no message.
    EXPECT_EQ(Q::addtriggermessageforvehicle(nullptr, 999, "T12", ""), "");
    EXPECT_EQ(Q::addtriggermessageforvehicle(nullptr, std::nullopt, "T12", ""), "");
}

TEST_F(VehicleMessagesTest, TheAbnormalReadingMessageReportsAllFourReadings) {
    setLimits(1000, 50);
    const std::string now = nowText();
    EXPECT_NE(Q::addtriggermessageforOdometer2(nullptr, 103, "T12", "driver1", 13500, 410, 12000, 400), "");
    EXPECT_EQ(messages(),
              (std::vector<std::string>{
                  "Abnormal odometer or hour input notice|Unit T12 has abnormal odometer or hour input "
                  "<br/>Previous odometer value: 12000<br/>New odometer value: 13500<br/>Previous hour: 400"
                  "<br/>New hour: 410|driver1||4|" +
                  now + "||103|" + now + "|1||fid"}));

    // Numbers in the general format: no grouping, no trailing zeros, 15 significant digits.
    exec("delete from trigger_message");
    Q::addtriggermessageforOdometer2(nullptr, 103, "T12", "driver1", 1500.5, 400.25, 0.1 + 0.2, 123456789.123456789);
    EXPECT_EQ(value("select fcontent from trigger_message"),
              "Unit T12 has abnormal odometer or hour input <br/>Previous odometer value: 0.3<br/>New odometer "
              "value: 1500.5<br/>Previous hour: 123456789.123457<br/>New hour: 400.25");
}

TEST_F(VehicleMessagesTest, TheLimitsDecideWhatIsAbnormal) {
    struct Case {
        std::optional<double> odometerLimit, hourLimit;
        double odometer, hour;  // from 12000 and 400
        bool abnormal;
    };
    const Case cases[] = {
        {1000, 50, 12000, 451, true},         // the hours alone
        {1000, 50, 12000, 450, false},        // exactly the limit is normal
        {1000, 50, 13500, 410, true},         // the odometer alone
        {1000, std::nullopt, 13500, 410, false},
        {std::nullopt, 50, 13500, 410, false},
        {500, 500, 12500, 900, false},        // changes of exactly 500
        {500, 500, 12500.5, 400, true},       // 500.5
        {500, 500, 12000, 900.5, true},
        {500, 500, 11499.5, 400, true},       // a fall counts like a rise
        {500, 0, 99000, 9000, false},         // a limit of 0 switches the rule off
        {0, 500, 99000, 9000, false},
        {-1, 500, 99000, 9000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.odometerLimit.value_or(-99) << "/" << c.hourLimit.value_or(-99) << " "
                                        << c.odometer << " " << c.hour);
        exec("delete from trigger_message");
        setLimits(c.odometerLimit, c.hourLimit);
        const std::string sql = Q::addtriggermessageforOdometer2(nullptr, 103, "T12", "driver1", c.odometer, c.hour,
                                                                 12000, 400);
        EXPECT_EQ(!sql.empty(), c.abnormal);
        EXPECT_EQ(countRows("trigger_message"), c.abnormal ? 1 : 0);
    }
}

TEST_F(VehicleMessagesTest, TheStatementListFormWritesNothingUntilTheCallersTransactionCommits) {
    setLimits(1000, 50);
    storeStatus("2", "3");
    std::vector<std::string> statements;
    std::vector<SqliteParameters> parameters;
    for (int i = 0; i < 2; ++i) {
        SqliteParameters p;
        statements.push_back(i == 0 ? Q::addtriggermessageforvehicle(&p, 103, "T12", "")
                                    : Q::addtriggermessageforOdometer2(&p, 103, "T12", "driver1", 13500, 410, 12000,
                                                                       400));
        EXPECT_FALSE(p.empty());
        parameters.push_back(std::move(p));
    }
    EXPECT_EQ(countRows("trigger_message"), 0);

    // A caller whose transaction fails leaves no message.
    statements.push_back("insert into no_such_table values (1)");
    parameters.emplace_back();
    EXPECT_FALSE(Q::updateDataToSqliteDB(statements, "test", parameters));
    EXPECT_EQ(countRows("trigger_message"), 0);

    statements.pop_back();
    parameters.pop_back();
    EXPECT_TRUE(Q::updateDataToSqliteDB(statements, "test", parameters));
    EXPECT_EQ(column("select fmsgtype from trigger_message order by rowid"), (std::vector<std::string>{"3", "4"}));
}

TEST_F(VehicleMessagesTest, TheStoredReadingsCheckUsesTheUnitsOwnReadings) {
    setLimits(1000, 50);
    exec("update vehicle set odometer=13500, hour=410, previous_odometer=12000, previous_hour=400 "
         "where vehicleid=103");
    Q::addtriggermessageforOdometer(103, "driver1");
    EXPECT_EQ(value("select fcontent from trigger_message"),
              "Unit T-103 has abnormal odometer or hour input <br/>Previous odometer value: 12000<br/>New odometer "
              "value: 13500<br/>Previous hour: 400<br/>New hour: 410");

    // A stored reading missing while the limits apply: no message, logged.
    exec("delete from trigger_message; update vehicle set previous_hour=null where vehicleid=103");
    Q::addtriggermessageforOdometer(103, "driver1");
    EXPECT_EQ(countRows("trigger_message"), 0);
    EXPECT_NE(logText().find("addtriggermessageforOdometer a reading is missing"), std::string::npos);

    // A unit without a vehicle row: nothing, and no error.
    Q::addtriggermessageforOdometer(999, "driver1");
    EXPECT_EQ(countRows("trigger_message"), 0);
}

}  // namespace
}  // namespace operations_test
