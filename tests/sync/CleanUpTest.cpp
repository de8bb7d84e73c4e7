// The old-data clean-up against a database of the app's schema, on the test clock at
// 2026-05-20 09:00 with a retention of 14 days: which reports, items, requests and check-out
// rows go, and that nothing the server has not received yet is deleted.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "data/DateTime.h"
#include "data/QorSqliteTool.h"
#include "data/QorVar.h"
#include "host/PersistentHostFixture.h"
#include "host/SeedDatabases.h"
#include "platform/EngineLog.h"
#include "platform/MainThread.h"
#include "platform/Signal.h"
#include "support/SchemaSources.h"
#include "sync/QorSqliteTool+Sync.h"
#include "widgets/ProcessBar.h"

namespace {

namespace Q = QorSqliteTool;

// Reports edited on this day or later are kept; check-out rows are compared to the minute.
constexpr const char* kOld = "2026-05-01 12:00:00";
constexpr const char* kNew = "2026-05-19 12:00:00";

class CleanUpTest : public host_fixture::PersistentHostTest {
protected:
    void SetUp() override {
        PersistentHostTest::SetUp();
        QorVar::isAsyncing = false;
        load("SceneIndex");
        const DateTime now = DateTime::fromParts(2026, 5, 20, 9, 0, 0);
        step().clock().setUtcOffsetSeconds(0);
        step().clock().setUnixMs(now.toUnixMs(0));
        ASSERT_TRUE(seed_databases::exec(Q::dbPath(), "BEGIN;\n" + test_support::schemaSourcesSql() + "COMMIT;\n"));
    }

    void exec(const std::string& sql) { seed_databases::exec(Q::dbPath(), sql); }
    std::vector<std::string> column(const std::string& sql) { return seed_databases::column(Q::dbPath(), sql); }

    // A report with its items: "D" a live defect item, "d" a deleted defect item, "-" a plain
    // item. Item ids are the report id followed by the item's index.
    void report(const std::string& id, const std::string& edited, const std::string& items = "-",
                int localStatus = 0, const std::string& created = "2026-04-01 08:00:00") {
        exec("insert into inspection_report (inspectionid, create_dt, edit_dt, local_status) values ('" + id + "', '" +
             created + "', '" + edited + "', " + std::to_string(localStatus) + ")");
        for (size_t i = 0; i < items.size(); ++i) {
            const std::string objectId = id + std::to_string(i);
            const bool defect = items[i] != '-';
            exec("insert into inspection_object (inspectionid, inspobjectid, driver0, delete_dt, local_status) values "
                 "('" + id + "', '" + objectId + "', " + (defect ? "1" : "0") + ", " +
                 (items[i] == 'd' ? "'2026-04-02 08:00:00'" : "null") + ", 0)");
            exec("insert into request_object (reqobjectid, requestid, inspobjectid, status, local_status) values "
                 "('9" + objectId + "', 'R" + id + "', '" + objectId + "', 1, 0)");
        }
        exec("insert into maintenance_request (requestid, inspectionid, status, edit_dt, local_status) values "
             "('R" + id + "', '" + id + "', 7, '" + edited + "', 0)");
    }
    // A link from a report's item to a request object.
    void link(const std::string& inspobjectid, const std::string& reqobjectid, int status,
              const std::string& confirmedBy) {
        exec("insert into request_object (reqobjectid, requestid, status, local_status) values ('" + reqobjectid +
             "', 'RX', " + std::to_string(status) + ", 0)");
        exec("insert into insp_req_obj_link (inspobjectid, reqobjectid, confirmed_by) values (" + inspobjectid + ", " +
             reqobjectid + ", " + (confirmedBy.empty() ? "''" : "'" + confirmedBy + "'") + ")");
    }
    void standAlone(const std::string& id, int status, const std::string& edited, int localStatus = 0) {
        exec("insert into maintenance_request (requestid, inspectionid, status, edit_dt, local_status) values ('" + id +
             "', '-1', " + std::to_string(status) + ", '" + edited + "', " + std::to_string(localStatus) + ")");
        exec("insert into request_object (reqobjectid, requestid, status, local_status) values ('8" + id + "', '" + id +
             "', 1, 0)");
    }
    void checkout(const std::string& id, const std::string& edited, int localStatus = 0) {
        for (const char* table : {"checkout", "checkout_history"})
            exec(std::string("insert into ") + table + " (id, edit_dt, local_status) values ('" + id + "', '" + edited +
                 "', " + std::to_string(localStatus) + ")");
    }

    // Runs the clean-up as the login scene does: on a worker thread holding the data layer's
    // lock; then the frame that shows its progress texts.
    void cleanUp() {
        std::thread worker([] {
            std::lock_guard lock(Q::_lockAsync);
            Q::DelOldDataNew(14);
        });
        worker.join();
        step().frames(1);
    }

    std::vector<std::string> reports() { return column("select inspectionid from inspection_report order by 1"); }
    std::string integrity() {
        const auto v = column("PRAGMA integrity_check");
        return v.empty() ? "" : v.front();
    }
};

TEST_F(CleanUpTest, CutOffIsTheDayForReportsAndTheMomentForCheckOutRows) {
    report("101", "2026-05-05 23:59:00");
    report("102", "2026-05-06 00:00:00");
    report("103", "2026-05-05 23:59:59.9990000");
    checkout("c1", "2026-05-06 08:59:59");
    checkout("c2", "2026-05-06 09:00:01");
    checkout("c3", "2026-05-06 08:59:59.5");

    std::vector<std::string> texts;
    ProcessBar* bar = host().processBar ? host().processBar->getComponent<ProcessBar>() : nullptr;
    ASSERT_NE(bar, nullptr);
    platform::ScopedConnection connection =
        bar->helpTextChanged.connect([&texts](const std::string& text) { texts.push_back(text); });
    cleanUp();

    EXPECT_EQ(reports(), (std::vector<std::string>{"102"}));
    EXPECT_EQ(column("select inspobjectid from inspection_object"), (std::vector<std::string>{"1020"}));
    EXPECT_EQ(column("select inspobjectid from request_object order by 1"), (std::vector<std::string>{"1020"}));
    EXPECT_EQ(column("select requestid from maintenance_request"), (std::vector<std::string>{"R102"}));
    EXPECT_EQ(column("select id from checkout"), (std::vector<std::string>{"c2"}));
    EXPECT_EQ(column("select id from checkout_history"), (std::vector<std::string>{"c2"}));
    EXPECT_EQ(texts, (std::vector<std::string>{"Querying old data", "Deleting old data"}));
    EXPECT_NE(logText().find("DelOldDataNew 14 days"), std::string::npos);
    for (const char* step : {"GetCanDeleteReportIds", "GettotaldInspectionObjects", "DelOldDataSql"})
        EXPECT_NE(logText().find(std::string("==>method ") + step + " from"), std::string::npos) << step;
    EXPECT_EQ(integrity(), "ok");
}

TEST_F(CleanUpTest, DefectsGoOnlyWhenEveryLinkIsConfirmedAndNoLinkedRequestItemIsOpen) {
    struct Case {
        const char* id;
        const char* items;
        int status;             // of the linked request object; -1 no link
        const char* confirmedBy;
        bool deleted;
    };
    const std::vector<Case> cases = {
        {"201", "--", -1, "", true},               // no defect: every item goes
        {"202", "-d", -1, "", true},               // a deleted defect item is no defect
        {"203", "D-", 1, "mechanic.one", true},    // closed and confirmed
        {"204", "D-", 0, "mechanic.one", false},   // the request item is open
        {"205", "D-", 1, "", false},               // the link is not confirmed
        {"206", "D-", -1, "", false},              // the defect is linked to nothing
        {"207", "D-", 4, "mechanic.two", true},    // closed with no issue, confirmed
    };
    for (const Case& c : cases) {
        report(c.id, kOld, c.items);
        if (c.status >= 0) link(std::string(c.id) + "0", std::string("7") + c.id, c.status, c.confirmedBy);
    }
    // Two defects of one report, only one of them linked: the rule asks for at least one link,
    // so the report goes; the second defect's link, unconfirmed, keeps the next one.
    report("208", kOld, "DD");
    link("2080", "7208", 1, "mechanic.one");
    report("209", kOld, "DD");
    link("2090", "7209", 1, "mechanic.one");
    link("2091", "7219", 1, "");

    std::vector<std::string> expected;
    for (const Case& c : cases)
        if (c.deleted) expected.push_back(c.id);
    expected.push_back("208");
    std::vector<std::string> found = Q::GetCanDeleteReportIds(14);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected);

    cleanUp();
    for (const Case& c : cases) {
        const bool kept = !column("select 1 from inspection_report where inspectionid = '" + std::string(c.id) + "'").empty();
        const auto items = column("select count(*) from inspection_object where inspectionid = '" + std::string(c.id) + "'");
        EXPECT_EQ(kept, !c.deleted) << c.id;
        EXPECT_EQ(items.front(), c.deleted ? "0" : "2") << c.id;
        EXPECT_EQ(column("select count(*) from maintenance_request where inspectionid = '" + std::string(c.id) + "'").front(),
                  c.deleted ? "0" : "1")
            << c.id;
    }
    EXPECT_TRUE(column("select 1 from inspection_report where inspectionid = '208'").empty());
    EXPECT_FALSE(column("select 1 from inspection_report where inspectionid = '209'").empty());
    // Links and the request objects behind them are the server's and stay.
    EXPECT_EQ(column("select count(*) from insp_req_obj_link").front(), "7");
    EXPECT_EQ(column("select count(*) from request_object where requestid = 'RX'").front(), "7");
}

TEST_F(CleanUpTest, DeletableReportsComeNewestFirst) {
    report("301", kOld, "-", 0, "2026-04-01 08:00:00");
    report("302", kOld, "-", 0, "2026-04-03 08:00:00");
    report("303", kOld, "-", 0, "2026-04-02 08:00:00");
    EXPECT_EQ(Q::GetCanDeleteReportIds(14), (std::vector<std::string>{"302", "303", "301"}));
}

TEST_F(CleanUpTest, ItemsAreReadInPagesOfTwentyReports) {
    for (int i = 0; i < 45; ++i) report(std::to_string(400 + i), kOld, i % 2 ? "--" : "-d");
    report("499", kNew, "--");
    std::vector<std::string> warnings;
    std::mutex lock;
    platform::setLogHandler([&](const std::string& message, const std::string&, platform::LogType type) {
        std::lock_guard guard(lock);
        if (type == platform::LogType::Warning && message.rfind("DelOldDataNew", 0) == 0) warnings.push_back(message);
    });
    cleanUp();
    platform::setLogHandler(nullptr);

    EXPECT_EQ(warnings, (std::vector<std::string>{"DelOldDataNew items of 20 reports: 40",
                                                  "DelOldDataNew items of 20 reports: 40",
                                                  "DelOldDataNew items of 5 reports: 10"}));
    EXPECT_EQ(reports(), (std::vector<std::string>{"499"}));
    EXPECT_EQ(column("select count(*) from inspection_object").front(), "2");
    EXPECT_EQ(column("select count(*) from request_object").front(), "2");
}

TEST_F(CleanUpTest, OnlyCanceledOrClosedStandAloneRequestsBeforeTheCutOffGo) {
    standAlone("S6", 6, kOld);
    standAlone("S7", 7, kOld);
    standAlone("S8", 8, kOld);                      // closed and noted
    standAlone("S5", 5, kOld);                      // still in progress
    standAlone("S6new", 6, "2026-05-06 09:00:01");  // after the cut-off
    standAlone("S6pending", 6, kOld, 1);            // not on the server yet
    // A canceled request raised from a report that stays is not stand-alone.
    report("501", kNew, "-");
    exec("update maintenance_request set status = 6, edit_dt = '" + std::string(kOld) + "' where requestid = 'R501'");

    cleanUp();
    EXPECT_EQ(column("select requestid from maintenance_request order by 1"),
              (std::vector<std::string>{"R501", "S5", "S6new", "S6pending", "S8"}));
    EXPECT_EQ(column("select requestid from request_object where requestid like 'S%' order by 1"),
              (std::vector<std::string>{"S5", "S6new", "S6pending", "S8"}));
}

TEST_F(CleanUpTest, RowsTheServerHasNotReceivedAreKept) {
    report("601", kOld, "--", 1);                    // the report itself
    report("602", kOld, "--");                       // one of its items
    exec("update inspection_object set local_status = 2 where inspobjectid = '6021'");
    report("603", kOld, "--");                       // its maintenance request
    exec("update maintenance_request set local_status = 1 where requestid = 'R603'");
    report("604", kOld, "--");                       // a request object of one of its items
    exec("update request_object set local_status = 1 where inspobjectid = '6040'");
    report("605", kOld, "--");                       // nothing pending: goes
    standAlone("S7", 7, kOld);
    exec("update request_object set local_status = 1 where requestid = 'S7'");
    checkout("c1", kOld, 1);
    checkout("c2", kOld, 0);

    cleanUp();
    EXPECT_EQ(reports(), (std::vector<std::string>{"601", "602", "603", "604"}));
    for (const char* id : {"601", "602", "603", "604"})
        EXPECT_EQ(column("select count(*) from inspection_object where inspectionid = '" + std::string(id) + "'").front(), "2")
            << "the report is kept whole: " << id;
    EXPECT_EQ(column("select requestid from maintenance_request where inspectionid = '-1'"), (std::vector<std::string>{"S7"}));
    EXPECT_EQ(column("select id from checkout"), (std::vector<std::string>{"c1"}));
    EXPECT_EQ(column("select id from checkout_history"), (std::vector<std::string>{"c1"}));
}

TEST_F(CleanUpTest, ARequestItemIdThatIsNoNumberDeletesNoReportButTheRest) {
    report("701", kOld, "D-");
    // The link's request item 7701 finds this row by its number, but the row's id reads as none.
    exec("insert into request_object (reqobjectid, requestid, status) values ('7701x', 'RX', 1)");
    exec("insert into insp_req_obj_link (inspobjectid, reqobjectid, confirmed_by) values (7010, 7701, 'mechanic.one')");
    report("702", kOld, "--");
    checkout("c1", kOld);

    EXPECT_TRUE(Q::GetCanDeleteReportIds(14).empty());
    cleanUp();
    EXPECT_EQ(reports(), (std::vector<std::string>{"701", "702"}));
    EXPECT_TRUE(column("select id from checkout").empty());
    EXPECT_EQ(integrity(), "ok");
}

// Without its defect list every old report would look free of defects.
TEST_F(CleanUpTest, DefectItemsThatCannotBeReadDeleteNoReportButTheRest) {
    report("711", kOld, "D-");
    report("712", kOld, "--");
    checkout("c1", kOld);
    exec("alter table inspection_object rename column driver0 to driver0_gone");

    EXPECT_TRUE(Q::GetCanDeleteReportIds(14).empty());
    cleanUp();
    EXPECT_EQ(reports(), (std::vector<std::string>{"711", "712"}));
    EXPECT_TRUE(column("select id from checkout").empty());
}

TEST_F(CleanUpTest, NoOldDataDeletesNothing) {
    report("801", kNew, "D-");
    standAlone("S7", 7, kNew);
    checkout("c1", kNew);
    cleanUp();
    EXPECT_EQ(reports(), (std::vector<std::string>{"801"}));
    EXPECT_EQ(column("select count(*) from inspection_object").front(), "2");
    EXPECT_EQ(column("select count(*) from maintenance_request").front(), "2");
    EXPECT_EQ(column("select id from checkout"), (std::vector<std::string>{"c1"}));
}

}  // namespace
