// The report queries on the demo fleet: the repair result and repair state of a report, the
// time filters of the report lists, the item rows of a report, the new checklist of a template
// and the additional drivers.
#include <algorithm>
#include <map>

#include "OperationsFixture.h"
#include "data/ItemType.h"
#include "operations/QorSqliteTool+Queries.h"

namespace operations_test {
namespace {

class ReportQueriesTest : public OperationsTest {
protected:
    void SetUp() override {
        OperationsTest::SetUp();
        writeQueryTables();
    }

    std::string reportOf(int vehicleid) {
        return value("select inspectionid from inspection_report where vehicleid=" + std::to_string(vehicleid));
    }
    std::string itemRow(const std::string& report, int itemid) {
        return value("select inspobjectid from inspection_object where inspectionid='" + report +
                     "' and itemid=" + std::to_string(itemid));
    }
    // The repair state both queries give the report; they must agree.
    RepaireStatus stateOf(int vehicleid) {
        const std::string id = reportOf(vehicleid);
        const auto list = api().initInspectionReport1(std::to_string(vehicleid), "3");
        const auto found = std::find_if(list.begin(), list.end(), [&](const auto& r) { return r.inspectionid == id; });
        EXPECT_NE(found, list.end());
        const RepaireStatus single = Q::getInspectionReportEx2(id).repaireStatus;
        if (found != list.end()) {
            EXPECT_EQ(found->repaireStatus, single);
        }
        return single;
    }
    static std::vector<std::string> ids(const std::vector<inspectionreportEx>& reports) {
        std::vector<std::string> out;
        for (const auto& r : reports) out.push_back(r.inspectionid.value_or("?"));
        return out;
    }

    inspection_report report(const std::string& id, int vehicleid, const std::string& created,
                             const std::string& edited) {
        inspection_report r;
        r.inspectionid = id;
        r.vehicleid = vehicleid;
        r.status = 2;
        r.driver = "driver1";
        r.create_by = "driver1";
        r.create_dt = DateTime::parseExact(created, "yyyy-MM-dd HH:mm:ss");
        r.edit_dt = DateTime::parseExact(edited, "yyyy-MM-dd HH:mm:ss");
        r.qorguid = "test-report-" + id;
        return r;
    }
};

constexpr int64_t kDay = 86400;

TEST_F(ReportQueriesTest, RepairResultAndRepairStateFollowTheDefectsLinksAndRequestItems) {
    // The demo: T-103's brake defect is linked to request item 6001, still open; ST-201's
    // report has no defect.
    EXPECT_EQ(stateOf(103), RepaireStatus::Pending);
    EXPECT_EQ(api().getReportInfo(reportOf(103)).repairresult, 0);
    EXPECT_EQ(stateOf(104), RepaireStatus::None);
    EXPECT_EQ(api().getReportInfo(reportOf(104)).repairresult, 2);

    struct Case {
        const char* what;
        const char* link;     // the link's reqobjectid, none: no link
        const char* request;  // the stored request item's reqobjectid
        int requestStatus;
        bool confirmed;
        RepaireStatus expected;
    };
    const Case cases[] = {
        {"no link", nullptr, "6001", 1, false, RepaireStatus::Pending},
        {"an open request item", "6001", "6001", 0, true, RepaireStatus::Pending},
        {"a negative status counts as open", "6001", "6001", -1, true, RepaireStatus::Pending},
        {"closed, not confirmed", "6001", "6001", 1, false, RepaireStatus::ConfirmRepaire},
        {"closed and confirmed", "6001", "6001", 2, true, RepaireStatus::Repaired},
        {"a request item never downloaded", "7777", "6001", 0, true, RepaireStatus::Repaired},
        {"never downloaded, not confirmed", "7777", "6001", 0, false, RepaireStatus::ConfirmRepaire},
        {"the number written with a leading zero", "6001", "06001", 0, true, RepaireStatus::Pending},
        {"a non-numeric id matches its exact text", "R-1", "R-1", 0, true, RepaireStatus::Pending},
        {"a non-numeric id of another case", "R-1", "r-1", 0, true, RepaireStatus::Repaired},
    };
    const std::string brake = reportOf(103);
    const std::string row = itemRow(brake, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("delete from insp_req_obj_link; update request_object set reqobjectid='" + std::string(c.request) +
             "', status=" + std::to_string(c.requestStatus) + " where requestid='5001'");
        if (c.link) {
            insp_req_obj_link link;
            link.vehicleid = 103;
            link.inspobjectid = std::stoll(row);
            link.confirmed_by = c.confirmed ? std::optional<std::string>("driver1") : std::nullopt;
            link.qorguid = "test-link";
            put(link);
            exec("update insp_req_obj_link set reqobjectid='" + std::string(c.link) + "'");
        }
        EXPECT_EQ(stateOf(103), c.expected);
    }

    // The repair result counts deleted item rows too; an empty repairer column does not count
    // as unrepaired.
    exec("update inspection_object set repairer0=1 where inspobjectid='" + row + "'");
    EXPECT_EQ(api().getReportInfo(brake).repairresult, 1);
    exec("update inspection_object set driver2=1, repairer2=0, delete_dt='2024-03-19 10:00:00' "
         "where inspectionid='" + brake + "' and itemid=2");
    EXPECT_EQ(api().getReportInfo(brake).repairresult, 0);
    exec("update inspection_object set repairer2=null where inspectionid='" + brake + "' and itemid=2");
    EXPECT_EQ(api().getReportInfo(brake).repairresult, 1);

    // Not found: the empty forms.
    const inspection_report none = api().getReportInfo("no-such-report");
    EXPECT_FALSE(none.inspectionid);
    EXPECT_FALSE(none.repairresult);
    const inspectionreportEx2 empty = Q::getInspectionReportEx2("no-such-report");
    EXPECT_FALSE(empty.inspectionid);
    EXPECT_EQ(empty.repaireStatus, RepaireStatus::None);
}

TEST_F(ReportQueriesTest, TheTimeFiltersWorkOnTheDayOfTheLastChange) {
    // On T-102: the demo's report (5 days old) and its trailer reports (a draft of 16 and a
    // completed report of 17 days), one created 3 days ago and changed today, one changed 10,
    // 20 and 40 days ago, and one deleted.
    const std::string demo = reportOf(102);
    const std::string draft = "1001199000000102", hitch = "1001199000000101";
    const size_t before = Q::getInspectionReport("", "3").size();
    put(std::vector<inspection_report>{report("R-today", 102, timeText(-3 * kDay), timeText(-60)),
                                       report("R-10", 102, timeText(-10 * kDay), timeText(-10 * kDay)),
                                       report("R-20", 102, timeText(-20 * kDay), timeText(-20 * kDay)),
                                       report("R-40", 102, timeText(-40 * kDay), timeText(-40 * kDay))});
    auto deleted = report("R-deleted", 102, timeText(-60), timeText(-60));
    deleted.delete_dt = DateTime::now();
    put(deleted);

    struct Case {
        const char* code;
        std::vector<std::string> expected;  // newest created first
    };
    const Case cases[] = {
        {"0", {"R-today"}},
        {"1", {"R-today", demo}},
        {"4", {"R-today", demo, "R-10"}},
        {"2", {"R-today", demo, "R-10", draft, hitch, "R-20"}},
        {"3", {"R-today", demo, "R-10", draft, hitch, "R-20", "R-40"}},
        {"9", {"R-today", demo, "R-10", draft, hitch, "R-20", "R-40"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ids(Q::getInspectionReport("102", c.code)), c.expected);
    }
    // Every unit without an id; the unit's group and category come with each report.
    const auto all = Q::getInspectionReport("", "0");
    EXPECT_EQ(ids(all), std::vector<std::string>{"R-today"});
    EXPECT_EQ(all[0].category, "Tractor");
    EXPECT_EQ(all[0].group, "Linehaul");
    // Whatever else the demo fleet holds: the four live ones put here came in.
    EXPECT_EQ(Q::getInspectionReport("", "3").size(), before + 4);

    // The trailer list: a report carrying a trailer, the account in any letter case, 28 days.
    for (const char* id : {"R-10", "R-40"}) exec(std::string("update inspection_report set trailer1id=201 where inspectionid='") + id + "'");
    std::vector<std::string> trailer;
    for (const auto& r : Q::getInspectionReportForTrailer("DRIVER1", "2")) trailer.push_back(*r.inspectionid);
    EXPECT_EQ(trailer, (std::vector<std::string>{reportOf(101), "R-10", draft, hitch}));
}

TEST_F(ReportQueriesTest, TheItemRowsOfAReportCarryTheirFoldedItemType) {
    const std::string brake = reportOf(103);
    const std::string other = itemRow(brake, 2);
    // Item 2 has a template type; item 3 has none.
    exec("update template_object set itemtype=2 where templateid=1 and itemid=2");
    struct Case {
        const char* what;
        int itemid;
        const char* column;
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"a checked major sub-code on the power unit", 1, "dsubcodemm0", "13|1|1|20240318061000", ItemType::MAJOR},
        {"a checked major sub-code on trailer 2", 3, "dsubcodemm2", "32|1|1|20240318061000", ItemType::MAJOR},
        {"a checked minor one", 3, "dsubcodemm1", "31|1|0|20240318061000", ItemType::MINOR},
        {"no checked sub-code, the template's type", 2, "dsubcodemm0", "22|0|1|20240318061000", 2},
        {"no sub-codes and no template type", 3, "dsubcodemm0", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("update inspection_object set dsubcodemm0=null, dsubcodemm1=null, dsubcodemm2=null where itemid=" +
             std::to_string(c.itemid) + " and inspectionid='" + brake + "'");
        exec(std::string("update inspection_object set ") + c.column + "='" + c.text + "' where itemid=" +
             std::to_string(c.itemid) + " and inspectionid='" + brake + "'");
        const auto rows = api().getTractorTruckByReportExForTrip(brake);
        const auto found = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.itemid == c.itemid; });
        ASSERT_NE(found, rows.end());
        EXPECT_EQ(found->itemtype, c.expected);
    }
    // Live rows only, in the template's order, options defaulted.
    exec("update inspection_object set delete_dt='2024-03-19 10:00:00' where inspobjectid='" + other + "'");
    const auto rows = api().getTractorTruckByReportExForTrip(brake);
    ASSERT_EQ(rows.size(), 19u);
    EXPECT_EQ(rows[0].itemid, 1);
    EXPECT_EQ(rows[1].itemid, 3);
    EXPECT_EQ(rows.back().itemid, 20);
    ASSERT_TRUE(rows[0].itemOptions);
    EXPECT_EQ(rows[0].itemOptions->requiredchecked, "Y");
    EXPECT_EQ(rows[0].local_status, 0);
}

TEST_F(ReportQueriesTest, TheNewChecklistHasOneRowPerItemWithItsSubcodes) {
    EXPECT_TRUE(api().getTractorTruck(std::nullopt, 1, "").empty());
    EXPECT_TRUE(api().getTractorTruck(103, 2, "").empty());  // not a template of T-103

    // Template 1 lists item 5 a second time, as a major item; a noted request item of T-103
    // for item 5 colours its notes. A noted item of another unit does not count.
    template_object again;
    again.templateobjectid = 99;
    again.templateid = 1;
    again.itemid = 5;
    again.itemtype = ItemType::MAJOR;
    again.listorder = 30;
    again.qorguid = "test-template-object";
    put(again);
    maintenance_request request;
    request.requestid = "9001";
    request.vehicleid = 103;
    request.status = 8;
    request.qorguid = "test-request";
    request_object noted;
    noted.reqobjectid = "9101";
    noted.requestid = "9001";
    noted.itemid = 5;
    noted.status = 3;
    noted.noted = 1;
    noted.qorguid = "test-noted";
    request_object elsewhere = noted;
    elsewhere.requestid = "5003";  // ST-202's request
    elsewhere.itemid = 6;
    elsewhere.qorguid = "test-noted-elsewhere";
    put(request);
    put(std::vector<request_object>{noted, elsewhere});

    const auto rows = api().getTractorTruck(103, 1, "");
    ASSERT_EQ(rows.size(), 20u);
    std::vector<int> order;
    for (const auto& r : rows) order.push_back(r.itemid.value_or(-1));
    EXPECT_EQ(order[4], 5);  // in the place of its first occurrence
    EXPECT_EQ(std::count(order.begin(), order.end(), 5), 1);
    EXPECT_EQ(rows[4].notescolor, 2);
    EXPECT_EQ(rows[4].noted, 1);
    EXPECT_EQ(rows[4].itemtype, ItemType::MAJOR);
    EXPECT_EQ(rows[5].itemid, 6);
    EXPECT_EQ(rows[5].notescolor, 0);
    EXPECT_EQ(rows[5].noted, 0);

    // The fixed columns and unit 0's unchecked sub-codes.
    const auto& first = rows[0];
    EXPECT_EQ(first.inspobjectid, "-1");
    EXPECT_EQ(first.inspectionid, "-1");
    EXPECT_EQ(first.nc0, "1");
    EXPECT_EQ(first.nc2, "1");
    EXPECT_EQ(first.repairer1, 0);
    ASSERT_TRUE(first.dsubcodemm0);
    EXPECT_EQ(first.dsubcodemm0->substr(0, 8), "11|0|0|2");
    EXPECT_NE(first.dsubcodemm0->find(";14|0|1|"), std::string::npos);
    EXPECT_EQ(first.dsubcodemm1, "");
    EXPECT_FALSE(first.create_dt);
}

TEST_F(ReportQueriesTest, SingleReportsVehiclesAndTemplates) {
    const std::string brake = reportOf(103);
    EXPECT_EQ(api().getLastReportInfo("103", "ignored")->inspectionid, brake);
    EXPECT_FALSE(api().getLastReportInfo("201", "driver1"));
    const auto opened = api().initInspectionById(brake);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->templateid, 1);
    EXPECT_EQ(api().getReportObjectInfoByInspectionid(brake)->inspectionid, brake);
    EXPECT_EQ(Q::getInspectionItem(brake, 1).size(), 1u);

    EXPECT_FALSE(api().initVehicleById(""));
    EXPECT_EQ(api().initVehicleById("103")->vehicleid, 103);
    EXPECT_FALSE(api().initTemplate(""));
    const auto templates = api().initTemplate("103");
    ASSERT_TRUE(templates);
    ASSERT_EQ(templates->size(), 1u);
    EXPECT_EQ((*templates)[0].name, "Tractor Trip Inspection");
    EXPECT_TRUE(api().initTemplate("999")->empty());

    // The last report of an account today: created today by that account.
    EXPECT_FALSE(Q::getLastReportInfoByAccount("102", "driver1"));
    put(report("R-now", 102, timeText(-60), timeText(-60)));
    EXPECT_EQ(Q::getLastReportInfoByAccount("102", "driver1")->inspectionid, "R-now");
    EXPECT_FALSE(Q::getLastReportInfoByAccount("102", "driver2"));
}

TEST_F(ReportQueriesTest, AdditionalDriversInListOrder) {
    const std::string brake = reportOf(103);
    EXPECT_TRUE(Q::getUsersByReportId(brake).empty());  // the demo lists none
    EXPECT_TRUE(Q::getUsersByReportAdditionalInfo(std::nullopt).empty());

    t_user caps;
    caps.fid = 77;
    caps.faccount = "CapsDriver";
    caps.qorguid = "test-user-caps";
    put(caps);
    t_report_additional_info info;
    info.id = 2;
    info.inspectionid = brake;
    info.info = R"({"additional_driver":"driver2,Driver1,nobody,capsdriver,driver2"})";
    info.edit_dt = DateTime::now();
    info.qorguid = "test-info";
    put(info);

    std::vector<std::string> accounts;
    for (const auto& user : Q::getUsersByReportId(brake)) accounts.push_back(user.faccount.value_or("?"));
    EXPECT_EQ(accounts, (std::vector<std::string>{"driver2", "driver1", "CapsDriver", "driver2"}));
}

}  // namespace
}  // namespace operations_test
