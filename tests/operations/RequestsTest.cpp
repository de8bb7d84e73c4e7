// The maintenance request queries on the demo fleet: open request items with their defect
// texts, open and noted item ids, the request of a report, the request numbers of a report's
// item rows, today's requests of a driver and the notes behind an item's requests.
#include <algorithm>

#include "OperationsFixture.h"
#include "data/SubcodeMMGroup.h"
#include "operations/QorSqliteTool+Queries.h"

namespace operations_test {
namespace {

class RequestsTest : public OperationsTest {
protected:
    void SetUp() override {
        OperationsTest::SetUp();
        writeQueryTables();
        brake_ = value("select inspectionid from inspection_report where vehicleid=103");
        lamp_ = value("select inspectionid from inspection_report where vehicleid=101");
        brakeRow_ = itemRow(brake_, 1);
    }
    std::string itemRow(const std::string& report, int itemid) {
        return value("select inspobjectid from inspection_object where inspectionid='" + report +
                     "' and itemid=" + std::to_string(itemid));
    }
    void setRequest(const std::string& requestid, int status) {
        exec("update maintenance_request set status=" + std::to_string(status) + " where requestid='" + requestid + "'");
    }
    void setRequestItem(const std::string& reqobjectid, int status) {
        exec("update request_object set status=" + std::to_string(status) + " where reqobjectid='" + reqobjectid + "'");
    }

    std::string brake_;
    std::string lamp_;
    std::string brakeRow_;
};

TEST_F(RequestsTest, OpenRequestItemsCarryTheItemsSubcodesWithTheRequestedOnesChecked) {
    // Request item 6001 (T-103, item 1) asks for sub-code 13 ("c").
    exec("update request_object set rsubcodemm0='13|0|1||20240318061000' where reqobjectid='6001'");
    const auto items = api().getOpenRequestItems(103, 1);
    ASSERT_EQ(items.size(), 1u);
    const auto& item = items[0];
    EXPECT_EQ(item.reqobjectid, "6001");
    EXPECT_EQ(item.nsc0, "1/c");
    // The whole list of the item, only 13 checked, dated with the request item's create_dt.
    const std::string created = item.create_dt->format("yyyyMMddHHmmss");
    ASSERT_TRUE(item.dsubcodemm0);
    const SubcodeMMGroup group(item.dsubcodemm0, ItemUseType::DEFECT);
    ASSERT_EQ(group.getSize(), 4);
    for (int i = 0; i < 4; ++i) {
        const auto entry = group.getObject(i);
        SCOPED_TRACE(entry->id);
        EXPECT_EQ(entry->isChk, entry->id == 13);
        if (entry->id == 13) {
            EXPECT_EQ(entry->actionDate, created);
        }
    }

    // A request item without a readable create_dt dates its sub-codes 0.
    exec("update request_object set create_dt=null where reqobjectid='6001'");
    const auto undated = api().getOpenRequestItems(103, 1);
    ASSERT_EQ(undated.size(), 1u);
    EXPECT_NE(undated[0].dsubcodemm0->find("13|1|1|0"), std::string::npos) << *undated[0].dsubcodemm0;

    EXPECT_TRUE(api().getOpenRequestItems(std::nullopt, 1).empty());
    EXPECT_TRUE(api().getRequestOpenItemIds(std::nullopt).empty());
}

TEST_F(RequestsTest, OnlyOpenItemsOfOpenRequestsAreListed) {
    struct Case {
        int requestStatus;
        int itemStatus;
        bool open;
    };
    const Case cases[] = {{2, 0, true},  {5, 0, true},  {0, -1, true}, {6, 0, false}, {7, 0, false},
                          {8, 0, false}, {2, 1, false}, {2, 3, false}, {2, 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "request " << c.requestStatus << ", item " << c.itemStatus);
        setRequest("5001", c.requestStatus);
        setRequestItem("6001", c.itemStatus);
        EXPECT_EQ(api().getOpenRequestItems(103, 1).size(), c.open ? 1u : 0u);
        EXPECT_EQ(api().getRequestOpenItemIds(103), c.open ? std::vector<int>{1} : std::vector<int>{});
    }
    // A deleted request item is never listed; the request's own delete_dt is not looked at.
    setRequest("5001", 2);
    setRequestItem("6001", 0);
    exec("update maintenance_request set delete_dt='2024-03-19 00:00:00' where requestid='5001'");
    EXPECT_EQ(api().getRequestOpenItemIds(103), std::vector<int>{1});
    exec("update request_object set delete_dt='2024-03-19 00:00:00' where reqobjectid='6001'");
    EXPECT_TRUE(api().getRequestOpenItemIds(103).empty());
}

TEST_F(RequestsTest, RequestNotesCountOpenAndClosedNotedItems) {
    // The notes behind request item 6001 are those of the brake report's item row.
    struct Case {
        int itemStatus;
        size_t notes;
    };
    const Case cases[] = {{0, 1}, {3, 1}, {1, 0}, {2, 0}, {4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.itemStatus);
        setRequestItem("6001", c.itemStatus);
        EXPECT_EQ(Q::getRequestandReportNotesById(103, 1, "").size(), c.notes);
        // Status 3 is closed: no open list has it.
        EXPECT_EQ(api().getOpenRequestItems(103, 1).size(), c.itemStatus == 0 ? 1u : 0u);
    }
    setRequestItem("6001", 0);
    EXPECT_TRUE(Q::getRequestandReportNotesById(103, 1, brakeRow_).empty());  // that row left out
    EXPECT_TRUE(Q::getRequestandReportNotesById(std::nullopt, 1, "").empty());
    EXPECT_TRUE(Q::getRequestandReportNotesById(101, 1, "").empty());

    // Noted item ids, whatever the request's status, once each.
    EXPECT_TRUE(api().getRequestNotedItemIds(103, std::nullopt).empty());
    exec("update request_object set noted=1 where reqobjectid='6001'");
    request_object again;
    again.reqobjectid = "6009";
    again.requestid = "5001";
    again.itemid = 1;
    again.noted = 1;
    again.status = 3;
    again.qorguid = "test-noted";
    put(again);
    setRequest("5001", 7);
    EXPECT_EQ(api().getRequestNotedItemIds(103, std::nullopt), std::vector<std::string>{"1"});
}

TEST_F(RequestsTest, TheRequestOfAReport) {
    EXPECT_EQ(api().getRequestInfo(brake_).requestnum, "MR-5001");
    const maintenance_request none = api().getRequestInfo("no-such-report");
    EXPECT_FALSE(none.requestid);
    EXPECT_FALSE(api().getRequestInfo("").requestid);
    exec("update maintenance_request set inspectionid='-1', relinspid='" + brake_ +
         "', delete_dt='2024-03-19 00:00:00' where requestid='5001'");
    EXPECT_EQ(api().getRequestInfo(brake_).requestnum, "MR-5001");  // related, deleted or not
    EXPECT_EQ(Q::getNSCFromChecklistItemID(14), "18");
    EXPECT_EQ(Q::getNSCFromChecklistItemID(999), "");
}

TEST_F(RequestsTest, RequestNumbersOfAReportsItemRows) {
    const std::string lampRow = itemRow(lamp_, 14);  // a defect on trailer 1 (TR-501)
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        std::optional<int> trailer1;
        const char* expected;
    };
    const Case cases[] = {
        {"two rows of one request", {brakeRow_, brakeRow_}, std::nullopt, "MR-5001"},
        {"the first id has no row", {"404", brakeRow_}, std::nullopt, ""},
        {"the scan stops at a missing row", {brakeRow_, "404", lampRow}, 201, "MR-5001"},
        {"a trailer defect without the trailer", {brakeRow_, lampRow}, std::nullopt, "MR-5001"},
        {"a trailer the report writes as -1", {lampRow}, -1, ""},
        {"with the trailer", {brakeRow_, lampRow}, 201, "MR-5001 MR-5002"},
        {"no rows", {}, 201, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Q::GetRequestNumByInspObjIds1(c.rows, 103, c.trailer1, std::nullopt, ""), c.expected);
    }

    // A row no request item names finds the newest earlier request of its item on the unit.
    inspection_object later;
    later.inspectionid = "R-later";
    later.inspobjectid = "55501";
    later.itemid = 1;
    later.driver0 = 1;
    later.create_dt = DateTime::now();
    later.qorguid = "test-later";
    put(later);
    EXPECT_EQ(Q::GetRequestNumByInspObjIds1({"55501"}, 103, std::nullopt, std::nullopt, ""), "MR-5001");
    exec("update inspection_object set create_dt='2024-01-01 00:00:00' where inspobjectid='55501'");
    EXPECT_EQ(Q::GetRequestNumByInspObjIds1({"55501"}, 103, std::nullopt, std::nullopt, ""), "");
}

TEST_F(RequestsTest, TheOpenRequestsADriverMadeToday) {
    maintenance_request today;
    today.requestid = "9001";
    today.vehicleid = 101;
    today.create_by = "driver1";
    today.create_dt = DateTime::now();
    today.status = 0;
    today.qorguid = "test-today";
    put(today);
    EXPECT_EQ(Q::getOpenRequestByUser(101, "driver1").size(), 1u);
    EXPECT_TRUE(Q::getOpenRequestByUser(101, "DRIVER1").empty());
    EXPECT_TRUE(Q::getOpenRequestByUser(102, "driver1").empty());
    setRequest("9001", 6);
    EXPECT_TRUE(Q::getOpenRequestByUser(101, "driver1").empty());
    // The demo's requests were made on earlier days.
    setRequest("5001", 0);
    EXPECT_TRUE(Q::getOpenRequestByUser(103, "driver1").empty());
}

}  // namespace
}  // namespace operations_test
