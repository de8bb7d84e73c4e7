// The phone-side maintenance-request chain: which reports it takes, the requests, objects and
// notifications it writes for their defects, and what a second run leaves alone.
#include <stdexcept>

#include "alternatives/QorSqliteTool+Superseded.h"
#include "data/trigger_message.h"
#include "operations/OperationsFixture.h"

namespace operations_test {
namespace {

class RequestChainTest : public OperationsTest {
protected:
    void SetUp() override {
        OperationsTest::SetUp();
        writeCatalogue();
        for (const char* table :
             {"inspection_report", "inspection_object", "maintenance_request", "request_object", "trigger_message"})
            exec(std::string("delete from ") + table);
    }

    void putReport(const std::string& id, int vehicleid, std::optional<int> trailer1id, const DateTime& edited,
                   const std::string& editor = "driver1") {
        inspection_report r;
        r.inspectionid = id;
        r.vehicleid = vehicleid;
        r.trailer1id = trailer1id;
        r.trailer2id = -1;
        r.edit_by = editor;
        r.edit_dt = edited;
        r.qorguid = "guid-" + id;
        put(r);
    }
    struct Item {
        int itemid;
        std::optional<int> forwardto;
        std::string dtext;
        std::string rtext = "";
        int repairer = 0;
        int driver = 1;
    };
    void putItems(const std::string& report, const std::vector<Item>& items) {
        std::vector<inspection_object> rows;
        for (const Item& i : items) {
            inspection_object o;
            o.inspectionid = report;
            o.inspobjectid = report + "-" + std::to_string(i.itemid);
            o.qorguid = "guid-" + *o.inspobjectid;
            o.itemid = i.itemid;
            o.templateid = 1;
            o.forwardto = i.forwardto;
            o.driver0 = i.driver;
            o.repairer0 = i.repairer;
            o.dsubcodemm0 = i.dtext;
            o.rsubcodemm0 = i.rtext;
            rows.push_back(o);
        }
        put(rows);
    }
    // Each request of the report: forward-to group of its message, desc, item type, priority,
    // and its objects' items.
    std::vector<std::string> requests(const std::string& report) {
        return column(
            "select coalesce(desc, 'NULL') || '|' || itemtype || '|' || prioritytype || '|' || "
            "(select group_concat(itemid, ',') from (select itemid from request_object ro where "
            "ro.requestid=mr.requestid order by itemid)) from maintenance_request mr where inspectionid='" +
            report + "' order by desc");
    }
};

TEST_F(RequestChainTest, TheDefectsOfAReportBecomeOneRequestPerForwardToGroup) {
    putReport("rep-c", 101, -1, DateTime::now());
    putItems("rep-c", {
                          {1, 1, "13|1|1|20240320101000", "13|1|1|mechanic1|20240320101500", 1},  // another user's repair
                          {2, 1, "21|1|0|20240320101000"},
                          {3, 1, "31|1|1|20240320101000"},
                          {4, 2, "41|1|0|20240320101000"},
                          {5, std::nullopt, "51|1|0|20240320101000"},  // no forward-to: the group ""
                          {6, 1, "61|1|0|20240320101000", "61|1|0|driver1|20240320101500", 1},  // repaired by the user
                          {7, 1, "71|1|1|20240320101000", "", 0, 0},  // not defective on the power unit
                      });

    EXPECT_TRUE(Q::generateMaintenanceObjects("driver1", "rep-c", 101, 0));

    EXPECT_EQ(requests("rep-c"), (std::vector<std::string>{"Cab|1|2|2,3,6", "Coupling devices|0|1|4",
                                                           "Driver controls|0|1|5"}));
    EXPECT_EQ(value("select rsubcodemm0 from request_object where itemid=6"), "61|1|0|driver1|20240320101500")
        << "the user's own repair is requested with its repair text";
    EXPECT_EQ(value("select rsubcodemm0 from request_object where itemid=2"), "21|0|0||20240320101000");
    EXPECT_EQ(value("select count(distinct requestid) || '|' || count(distinct reqobjectid) from request_object"), "3|5");
    EXPECT_EQ(column("select change_his from maintenance_request where change_his like '%items changed%'"),
              std::vector<std::string>{})
        << "requests made in this call get no change line";
    EXPECT_EQ(value("select substr(requestnum, 1, 4) || '|' || vehiclename || '|' || local_status || '|' || forwardto "
                    "|| '|' || substr(change_his, 1, 19) from maintenance_request limit 1"),
              "M11-|T-101|2|-1|Request created at ");

    // One notification per new request, written with its objects.
    EXPECT_EQ(column("select other_param || '>' || fcontent from trigger_message order by other_param"),
              (std::vector<std::string>{">Driver controls:Minor deficiency<br/>",
                                        "1>Cab:Minor deficiency<br/>Cargo securement:Major deficiency<br/>"
                                        "Driver seat:Minor deficiency<br/>",
                                        "2>Coupling devices:Minor deficiency<br/>"}));
    EXPECT_EQ(value("select substr(ftitle, 1, 30) || '|' || fsender || '|' || vehicleid || '|' || local_status from "
                    "trigger_message limit 1"),
              "A new maintenance request M11-|driver1|101|1");

    // A second run finds every defect requested: no second object, request or message.
    const auto before = snapshot("request_object");
    EXPECT_FALSE(Q::generateMaintenanceObjects("driver1", "rep-c", 101, 0));
    EXPECT_EQ(snapshot("request_object"), before);
    EXPECT_EQ(countRows("maintenance_request"), 3);
    EXPECT_EQ(countRows("trigger_message"), 3);

    // A repair recorded after the object was made brings the object up to date, and its
    // request, which existed before this run, gets a change line.
    exec("update inspection_object set rsubcodemm0='21|1|0|driver1|20990101000000' where itemid=2");
    EXPECT_FALSE(Q::generateMaintenanceObjects("driver1", "rep-c", 101, 0));
    EXPECT_EQ(value("select rsubcodemm0 || '|' || local_status from request_object where itemid=2"),
              "21|1|0|driver1|20990101000000|2");
    EXPECT_EQ(value("select count(*) from maintenance_request where change_his like '%Request items changed at " +
                    nowText() + " by driver1.<br>'"),
              "1");
}

TEST_F(RequestChainTest, TheUsersNewestReportsOfTheLastFourteenDaysAreTaken) {
    const DateTime now = DateTime::now();
    putReport("rep-old", 101, -1, now.addDays(-14).addSeconds(-1));
    putReport("rep-recent", 102, -1, now.addDays(-14).addMinutes(1));
    putReport("rep-superseded", 104, -1, now.addMinutes(-30));
    putReport("rep-newest", 104, -1, now.addMinutes(-10));
    putReport("rep-no-trailer-id", 105, std::nullopt, now);
    putReport("rep-other-user", 103, -1, now, "driver2");
    for (const char* id :
         {"rep-old", "rep-recent", "rep-superseded", "rep-newest", "rep-no-trailer-id", "rep-other-user"})
        putItems(id, {{2, 1, "21|1|0|20240320101000"}});

    EXPECT_TRUE(Q::generateMaintenanceObjects("driver1"));
    EXPECT_EQ(column("select inspectionid from maintenance_request order by inspectionid"),
              (std::vector<std::string>{"rep-newest", "rep-recent"}));
}

TEST_F(RequestChainTest, AnItemWhoseRequestCouldNotBeMadeGetsNoObject) {
    putReport("rep-f", 101, -1, DateTime::now());
    putItems("rep-f", {{2, 1, "21|1|0|20240320101000"}, {4, 2, "41|1|0|20240320101000"}});
    failInserts("maintenance_request", "NEW.inspectionid = 'rep-f'");
    EXPECT_FALSE(Q::generateMaintenanceObjects("driver1", "rep-f", 101, 0));
    EXPECT_EQ(countRows("request_object"), 0) << "no object under the request id \"-1\"";
    EXPECT_EQ(countRows("trigger_message"), 0);
}

TEST_F(RequestChainTest, TheTypeWordOfARepairText) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "Minor"},
        {"13|0|1|mechanic1|20240320101500;", "Major"},
        {"13|0|0|mechanic1|20240320101500;", "Minor"},
        {"11|0|0||;13|1|1||", "Major"},
    };
    for (const auto& [text, word] : cases) EXPECT_EQ(Q::getTypeforItem(text), word) << text;
    EXPECT_THROW(Q::getTypeforItem("13|0"), std::runtime_error);
    EXPECT_THROW(Q::getTypeforItem("13|0|x|a|b"), std::runtime_error);

    // A request whose object's text cannot be read gets no notification; the chain logs it.
    putReport("rep-t", 101, -1, DateTime::now());
    putItems("rep-t", {{2, 1, "21|1|0|20240320101000"}});
    ASSERT_TRUE(Q::generateMaintenanceObjects("driver1", "rep-t", 101, 0));
    exec("delete from trigger_message");
    exec("update request_object set rsubcodemm0='21|0'");
    Q::addtriggermessageforrequest(value("select qorguid from maintenance_request"), "1,");
    EXPECT_EQ(countRows("trigger_message"), 0);
}

TEST_F(RequestChainTest, ARequestWithoutRepairTextsHasNoTypeAndTheLowestPriority) {
    putReport("rep-e", 101, -1, DateTime::now());
    const std::string requestid = Q::createMaintenanceRequest(101, "rep-e", 1, "driver1", "");
    ASSERT_NE(requestid, "-1");
    ASSERT_NE(Q::createRequestObject(requestid, 2, "", "", "", "rep-e-2", "driver1"), "-1");
    Q::updateRequestBasedonObjects(requestid, "driver1", false);
    EXPECT_EQ(value("select itemtype || '|' || prioritytype || '|' || desc from maintenance_request"), "-1|0|Cab");
    EXPECT_EQ(Q::getVehicleNameFromID(101), "T-101");
    EXPECT_EQ(Q::getVehicleNameFromID(999), "");
}

}  // namespace
}  // namespace operations_test
