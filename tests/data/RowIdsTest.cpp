/*
 * Tests how QorVar makes row ids, report names, request numbers and GUIDs and stores rows as
 * preferences, with the clock and a small database under the tests' control. The fixture lets its
 * base class set up first and then creates a table with one account, so that an account name can
 * lead to the fid 12. Ids depend on the clock and also on the ids drawn before, which is why the
 * first test only moves the clock forward.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <thread>

#include "DatabaseTest.h"
#include "ExampleRows.h"
#include "data/AppTool.h"
#include "data/QorVar.h"

namespace {

// Midnight UTC of 2020-01-01 in Unix milliseconds, the zero point of an id's millisecond part.
constexpr int64_t kEpoch2020 = 1577836800000;

class RowIdsTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        createAppDatabase(
            "create table t_user (fid INTEGER, faccount TEXT);"
            "create table maintenance_request (requestnum TEXT);"
            "insert into t_user values (12, 'driver.one');");
    }
};

}  // namespace

TEST_F(RowIdsTest, RowIdsJoinTheFidAndTheMillisecondsSince2020) {
    clock_.setUnixMs(kEpoch2020 + 1000);
    // The id is a text read as a number: "2", the fid padded to four digits, then the
    // milliseconds, here "2" + "0012" + "1000". Without a fid the middle part is left out, as in
    // 26000000 below.
    EXPECT_EQ(QorVar::getRuleNum(12), 200121000);
    clock_.setUnixMs(kEpoch2020 + 5000000);
    EXPECT_EQ(std::to_string(QorVar::getRuleNum(7)), "200075000000");
    clock_.setUnixMs(kEpoch2020 + 6000000);
    EXPECT_EQ(std::to_string(QorVar::getRuleNum(std::nullopt)), "26000000");
    clock_.setUnixMs(kEpoch2020 + 7000000);
    EXPECT_EQ(QorVar::getRuleNumStrByAccount("Driver.One"), "200127000000");
    EXPECT_THROW(QorVar::getRuleNumByAccount("nobody"), std::runtime_error);
    clearErrors();
    EXPECT_EQ(QorVar::getRuleNum(-5), 0);  // "2-0005..." is no number
    EXPECT_EQ(errors().size(), 1u);
}

TEST_F(RowIdsTest, IdsDrawnInOneMillisecondStayDistinctAndIncreasing) {
    clock_.setUnixMs(kEpoch2020 + 9000000);
    std::vector<int64_t> ids;
    for (int i = 0; i < 5000; ++i) ids.push_back(QorVar::getRuleNum(12));
    // is_sorted passes the later element first, so a <= b rejects equal neighbours too, and the
    // ids must rise strictly.
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end(), [](int64_t a, int64_t b) { return a <= b; }));
    EXPECT_EQ(std::set<int64_t>(ids.begin(), ids.end()).size(), ids.size());
    // The clock going back does not bring an id back either.
    clock_.setUnixMs(kEpoch2020 + 8000000);
    EXPECT_GT(QorVar::getRuleNum(12), ids.back());

    // Each thread appends to a list of its own, so the lists need no lock, and they are read after
    // the joins. An id drawn by two threads would shrink the set below 4 * 2000.
    std::vector<std::vector<int64_t>> perThread(4);
    std::vector<std::thread> threads;
    for (auto& list : perThread)
        threads.emplace_back([&list] {
            for (int i = 0; i < 2000; ++i) list.push_back(QorVar::getRuleNum(12));
        });
    for (auto& t : threads) t.join();
    std::set<int64_t> all;
    for (const auto& list : perThread) all.insert(list.begin(), list.end());
    EXPECT_EQ(all.size(), 8000u);
}

TEST_F(RowIdsTest, ReportNamesAndRequestNumbers) {
    // 2024-03-20 10:20:30 local is 133,093,230,000 ms after local 2020-01-01.
    setLocalTime(DateTime::fromParts(2024, 3, 20, 10, 20, 30), 7200);
    // The number is the local milliseconds divided by 10,000: 133,093,230,000 gives 13309323. An
    // unknown account drops the fid and its hyphen.
    EXPECT_EQ(QorVar::createInspectionName2("driver.one"), "B12-13309323");
    EXPECT_EQ(QorVar::createInspectionName2("nobody"), "B13309323");

    EXPECT_EQ(QorVar::getMaxRequestNumByPref("M12-"), 1);
    ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB(
        std::vector<std::string>{"insert into maintenance_request values ('M12-3')",
                                 "insert into maintenance_request values ('M12-10')",
                                 "insert into maintenance_request values ('M1-99')"},
        "t"));
    // The endings compare as numbers: as texts, 3 would beat 10 and the next number would be 4
    // instead of 11.
    EXPECT_EQ(QorVar::getMaxRequestNumByPref("M12-"), 11);
    EXPECT_EQ(QorVar::createRequestNum("driver.one"), "M12-11");
    // The bare prefix "M" reads the digits up to the hyphen of every other number.
    EXPECT_EQ(QorVar::createRequestNum("nobody"), "M13");

    ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB("drop table maintenance_request", "t"));
    EXPECT_EQ(QorVar::getMaxRequestNumByPref("M12-"), 1);
}

TEST(GuidTest, GuidsHaveTheStandardForms) {
    const std::regex standard("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const std::string g = QorVar::NewGuid();
        ASSERT_EQ(g.size(), 36u);
        EXPECT_TRUE(std::regex_match(g, standard)) << g;
        seen.insert(g);
    }
    EXPECT_EQ(seen.size(), 100u);
    EXPECT_TRUE(std::regex_match(QorVar::NewGuid("N"), std::regex("[0-9a-f]{32}")));
    EXPECT_TRUE(std::regex_match(QorVar::NewGuid("B"), std::regex("\\{[-0-9a-f]{36}\\}")));
    EXPECT_TRUE(std::regex_match(QorVar::NewGuid("P"), std::regex("\\([-0-9a-f]{36}\\)")));
    EXPECT_EQ(QorVar::NewGuid("X").size(), 68u);
    EXPECT_THROW(QorVar::NewGuid("Q"), std::invalid_argument);
}

TEST_F(RowIdsTest, RowsAreStoredAsPreferences) {
    demo_checkout row;
    row.id = "1";
    row.notes = "n";
    QorVar::addGlobalData("row", &row, false);
    EXPECT_EQ(AppTool::GetString("row"), row.JsonStr());
    EXPECT_EQ(QorVar::getGlobalData<demo_checkout>("row", false)->notes, "n");
    // Storing null or an empty list clears the key, so that a later read finds nothing.
    QorVar::addGlobalData<demo_checkout>("row", nullptr, false);
    EXPECT_FALSE(QorVar::getGlobalData<demo_checkout>("row", false));
    EXPECT_FALSE(QorVar::getGlobalData<demo_checkout>("never", true));

    QorVar::addGlobalDatas("rows", std::vector<demo_checkout>{row, row}, false);
    EXPECT_EQ(QorVar::getGlobalDatas<demo_checkout>("rows", false).size(), 2u);
    QorVar::addGlobalDatas("rows", std::vector<demo_checkout>{}, false);
    EXPECT_TRUE(QorVar::getGlobalDatas<demo_checkout>("rows", false).empty());
}
