// Users, messages, trigger messages and the server's role tables.
#include <gtest/gtest.h>

#include "RowClassChecks.h"
#include "data/QorSqliteTool.h"
#include "data/defect_codes.h"
#include "data/t_message.h"
#include "data/t_sys_authority.h"
#include "data/t_sys_authority_resource.h"
#include "data/t_sys_resource.h"
#include "data/t_sys_role.h"
#include "data/t_sys_role_authority.h"
#include "data/t_sys_user_role.h"
#include "data/t_user.h"
#include "data/trigger_message.h"

namespace {

using rowchecks::rowClass;

// Runs one test body for many row classes: the parameter stands for a class, and the base
// fixture's seeded database supplies the tables to compare with.
class PeopleTableTest : public rowchecks::SeedDatabaseTest,
                        public ::testing::WithParamInterface<rowchecks::RowClass> {};
// Each class listed here goes through both parameterised tests below, so a new row class needs
// just another entry.
INSTANTIATE_TEST_SUITE_P(PeopleTables, PeopleTableTest,
                         ::testing::Values(rowClass<t_user>(), rowClass<t_message>(),
                                           rowClass<trigger_message>(), rowClass<defect_codes>(),
                                           rowClass<t_sys_role>(), rowClass<t_sys_user_role>(),
                                           rowClass<t_sys_authority>(), rowClass<t_sys_resource>(),
                                           rowClass<t_sys_role_authority>(),
                                           rowClass<t_sys_authority_resource>()),
                         rowchecks::ClassName());

}  // namespace

TEST_P(PeopleTableTest, DeclaresEveryColumnOfItsTableInOrder) { expectClassMatchesTable(GetParam()); }

TEST_P(PeopleTableTest, AFullRowSurvivesJsonAndTheDatabase) {
    // The JSON check needs no database and is a free function; the round trip on the next line
    // uses the fixture's tables.
    rowchecks::expectRowSurvivesJson(GetParam());
    expectRowSurvivesTheDatabase(GetParam());
}

TEST(PeopleRowsTest, NewUsersAndTriggerMessagesStartInStepAndUnlocked) {
    EXPECT_EQ(t_user().local_status, 0);
    EXPECT_EQ(t_user().locked, 0);
    EXPECT_EQ(trigger_message().local_status, 0);

    // A server row without the two columns keeps the constructor's values.
    const t_user fromServer = JsonModel::Parse<t_user>(R"({"fid":42,"faccount":"Driver.One","fpassword":null})");
    // Parsing starts from a constructed row and overwrites what the text supplies, so the absent
    // columns stay 0.
    EXPECT_EQ(fromServer.local_status, 0);
    EXPECT_EQ(fromServer.locked, 0);
    EXPECT_EQ(fromServer.fpassword, std::nullopt);
    EXPECT_EQ(JsonModel::Parse<t_user>(R"({"locked":1,"local_status":2})").locked, 1);

    // A message leaves everything unset, so a missing read state is told apart from unread.
    const t_message message;
    EXPECT_EQ(message.fstate, std::nullopt);
    EXPECT_EQ(message.local_status, std::nullopt);
}

TEST(PeopleRowsTest, AMessageKeepsItsSinglePrecisionTypeAndDoubleRandom) {
    t_message message;
    message.ftype = 0.1f;
    message.frandom = 0.1;
    const std::string json = message.JsonStr();
    // The comma in the pattern closes the number: 0.1 followed by more digits would not match.
    EXPECT_NE(json.find(R"("ftype":0.1,)"), std::string::npos) << json;  // 7 digits, not 0.100000001490116
    EXPECT_NE(json.find(R"("frandom":0.1,)"), std::string::npos) << json;
}

TEST(PeopleRowsTest, NoMergeBatchWritesTriggerMessages) {
    trigger_message notice;
    notice.ftitle = "Unit T-101 status changed to In Service ";
    notice.local_status = 1;
    std::vector<SqliteParameters> parameters;
    SqliteParameters ignored;
    // No insert statement exists for this class: the text is empty and the parameters stay
    // untouched.
    EXPECT_EQ(notice.GetInsertSql(ignored), "");
    EXPECT_TRUE(ignored.empty());
    // Only the date-time fix-ups of the table remain, and they touch no row.
    EXPECT_EQ(JsonModel::GetUpdateSql(std::vector<trigger_message>{notice, notice}, parameters),
              (std::vector<std::string>{"update trigger_message set ftimestamp = null where ftimestamp = 'null'",
                                        "update trigger_message set edit_dt = null where edit_dt = 'null'"}));
    // One parameter set goes with each statement, even though these take no values.
    EXPECT_EQ(parameters.size(), 2u);
}

class PeopleRowsDatabaseTest : public rowchecks::SeedDatabaseTest {};

TEST_F(PeopleRowsDatabaseTest, AUserIsFoundByAccountIgnoringCaseOrByANumberAsFid) {
    // Filled in full, so the JSON comparison below covers the columns beyond the two set by hand.
    t_user user = rowchecks::filledRow<t_user>();
    user.fid = 42;
    user.faccount = "Driver.One";
    SqliteParameters parameters;
    ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB(
        user.GetInsertSql2(parameters, {}, {}, VarnuEnum::SqlAction::INSERT), "test", parameters));

    // The first two differ from Driver.One in case alone; 42 is no account and is found through
    // fid.
    for (const char* account : {"driver.one", "DRIVER.ONE", "42"}) {
        const auto found = QorSqliteTool::getUserByAccount(account);
        ASSERT_TRUE(found.has_value()) << account;
        EXPECT_EQ(found->JsonStr(), user.JsonStr()) << account;
    }
    EXPECT_FALSE(QorSqliteTool::getUserByAccount("43").has_value());
    // The minus sign is not dropped: -42 does not find fid 42.
    EXPECT_FALSE(QorSqliteTool::getUserByAccount("-42").has_value());
}
