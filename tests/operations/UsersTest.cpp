// The offline sign-in check with its per-account lock-out, and the user lists.
#include <algorithm>

#include "OperationsFixture.h"
#include "data/CryptUtil.h"
#include "operations/QorSqliteTool+People.h"

namespace operations_test {
namespace {

// Drives the offline sign-in through validateUser and checks its answers: 0 for a sign-in, 1 for a
// refusal, 2 for a locked account and 3 when no users exist. Each test starts with two usable
// accounts sharing one known password and a cleared failure count. The count is kept per account
// apart from the t_user rows, so tests read it with failedLoginCount and the stored lock with
// lockState. The last test covers the user lists and lookups instead.
constexpr const char* kRight = "driver123";
constexpr const char* kWrong = "driver124";

class UsersTest : public OperationsTest {
protected:
    void SetUp() override {
        OperationsTest::SetUp();
        // Failure counts are not part of the user rows, so rewriting those rows would not clear
        // them. A leftover count would make a later test reach its tenth failure too early.
        Q::resetFailedLogins();
        // The demo's users with their passwords hashed as the sign-in stores them.
        exec("update t_user set fpassword='" + CryptUtil::createMD5(kRight) +
             "', locked=0, fstate=0, local_status=0 where faccount in ('driver1', 'driver2')");
    }
    void TearDown() override {
        Q::resetFailedLogins();
        OperationsTest::TearDown();
    }

    // Joins locked, fstate, local_status, edit_by and edit_dt with bars. The first three have no
    // coalesce, so a null in one of them makes the whole text null.
    std::string lockState(const std::string& account) {
        return value("select locked || '|' || fstate || '|' || local_status || '|' || coalesce(edit_by, 'NULL') || "
                     "'|' || coalesce(edit_dt, 'NULL') from t_user where faccount='" +
                     account + "'");
    }
    // Wrong attempts on the account, each expected to answer 1.
    void failTimes(const std::string& account, int times) {
        // The ASSERT leaves this helper but not the calling test. From a count of 0 at most nine
        // attempts can pass, since the tenth answers 2.
        for (int i = 0; i < times; ++i) ASSERT_EQ(api().validateUser(account, kWrong), 1) << account << " #" << i;
    }
};

TEST_F(UsersTest, ADeviceWithoutUsersAnswersThreeAndCountsNothing) {
    exec("delete from t_user");
    EXPECT_EQ(api().validateUser("driver1", kRight), 3);
    // A wrong password gets the same 3, so the empty table is noticed before the password matters.
    EXPECT_EQ(api().validateUser("driver1", kWrong), 3);
    EXPECT_EQ(Q::failedLoginCount("driver1"), 0);
}

TEST_F(UsersTest, TheAccountIgnoresCaseAndTheHashDoesNot) {
    // Lower-casing changes the stored text but not the digest it spells, so driver2's refusal
    // below shows that the comparison is exact.
    exec("update t_user set fpassword=lower(fpassword) where faccount='driver2'");
    const struct {
        const char* account;
        const char* password;
        int expected;
    } cases[] = {
        {"driver1", kRight, 0},
        {"DRIVER1", kRight, 0},
        {"Driver1", kWrong, 1},
        {"driver2", kRight, 1},  // a hash stored in lower case never matches
        {"nobody", kRight, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(api().validateUser(c.account, c.password), c.expected) << c.account;

    // "Driver1" failed once; the success of "DRIVER1" before it had ended nothing of it.
    EXPECT_EQ(Q::failedLoginCount("driver1"), 1);
    ASSERT_TRUE(api().getUser("DRIVER1", kRight));
    EXPECT_EQ(api().getUser("DRIVER1", kRight)->fid, 11);
    EXPECT_FALSE(api().getUser("driver1", kWrong));
}

TEST_F(UsersTest, NineFailuresThenTheRightPasswordSignInAndStartTheCountAgain) {
    failTimes("driver1", 9);
    EXPECT_EQ(Q::failedLoginCount("DRIVER1"), 9);
    EXPECT_EQ(api().validateUser("Driver1", kRight), 0);
    EXPECT_EQ(Q::failedLoginCount("driver1"), 0);

    // Had the sign-in left the nine failures standing, the first attempt here would be the tenth
    // and answer 2 instead of 1.
    failTimes("driver1", 9);
    EXPECT_EQ(Q::failedLoginCount("driver1"), 9);
    // Six characters cover the three flags and leave out the edit columns.
    EXPECT_EQ(lockState("driver1").substr(0, 6), "0|0|0|");
}

TEST_F(UsersTest, TheTenthFailureInARowLocksTheTypedAccount) {
    failTimes("driver1", 9);
    const std::string now = nowText();
    EXPECT_EQ(api().validateUser("DRIVER1", kWrong), 2);
    // edit_by takes the spelling that was typed, DRIVER1, although the row found is driver1.
    EXPECT_EQ(lockState("driver1"), "1|1|2|DRIVER1|" + now);
    EXPECT_EQ(Q::failedLoginCount("driver1"), 0);
    // The locked1 account is kept out of the count, so 1 means that driver1's row alone was
    // locked.
    EXPECT_EQ(countRows("t_user", "locked=1 and faccount<>'locked1'"), 1);

    // Locked now: the right password answers 2, a wrong one 1.
    EXPECT_EQ(api().validateUser("driver1", kRight), 2);
    EXPECT_EQ(api().validateUser("driver1", kWrong), 1);
}

TEST_F(UsersTest, FailuresOnOneAccountDoNotCountAgainstAnother) {
    // Nine and one make ten, so a counter shared between accounts would have locked driver2 on its
    // first failure.
    failTimes("driver1", 9);
    failTimes("driver2", 1);
    EXPECT_EQ(lockState("driver1").substr(0, 4), "0|0|");
    EXPECT_EQ(lockState("driver2").substr(0, 4), "0|0|");
    EXPECT_EQ(Q::failedLoginCount("driver1"), 9);
    EXPECT_EQ(Q::failedLoginCount("driver2"), 1);

    // An unknown account counts too; its lock answers 2 and touches no row.
    const std::string before = value("select group_concat(faccount || locked || fstate || local_status) from t_user");
    failTimes("stranger", 9);
    EXPECT_EQ(api().validateUser("Stranger", kWrong), 2);
    // The comparison covers the rows whose four columns are filled, because group_concat skips
    // null values.
    EXPECT_EQ(value("select group_concat(faccount || locked || fstate || local_status) from t_user"), before);
}

TEST_F(UsersTest, ALockedAccountAnswersTwoOnlyToItsRightPassword) {
    // SetUp gives the known password to driver1 and driver2, so this account needs its own hash
    // before a right password can be tried.
    exec("update t_user set fpassword='" + CryptUtil::createMD5(kRight) + "', locked=1 where faccount='locked1'");
    EXPECT_EQ(api().validateUser("locked1", kWrong), 1);
    EXPECT_EQ(api().validateUser("locked1", kRight), 2);
    // A row whose locked is empty is neither usable nor locked.
    exec("update t_user set locked=null where faccount='driver2'");
    EXPECT_EQ(api().validateUser("driver2", kRight), 1);
}

TEST_F(UsersTest, ListsCarryTheirColumnsAndLeaveDeletedUsersOut) {
    exec("insert into t_user (fid, faccount, femployee, locked, local_status) values (41, 'Zed', 'E41', 0, 0), "
         "(42, 'Bob', 'E42', 0, 0)");
    exec("insert into t_user (fid, faccount, delete_dt) values (43, 'gone', '2024-03-01 08:00:00')");

    std::vector<std::string> accounts;
    for (const t_user& u : api().initOper()) accounts.push_back(u.faccount.value_or("?"));
    // SQLite's text order: upper-case letters before lower-case.
    std::vector<std::string> expected = column("select faccount from t_user where delete_dt is null");
    // std::string compares by byte, which agrees with SQLite's default text order, so Bob and Zed
    // come before driver1.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(accounts, expected);
    EXPECT_EQ(accounts.front(), "Bob");
    EXPECT_EQ(accounts.at(1), "Zed");

    const std::vector<t_user> users = api().initOper();
    const t_user& bob = users.front();
    EXPECT_EQ(bob.fid, 42);
    EXPECT_EQ(bob.femployee, "E42");
    EXPECT_FALSE(bob.locked);
    EXPECT_FALSE(bob.local_status);

    const std::vector<t_user> inspectors = api().getAssignInspectors();
    EXPECT_EQ(inspectors.size(), accounts.size());
    // Bob and Zed have a femployee stored, so finding none here shows that this list leaves the
    // column unread.
    EXPECT_TRUE(std::none_of(inspectors.begin(), inspectors.end(),
                             [](const t_user& u) { return u.faccount == "gone" || u.femployee; }));

    EXPECT_TRUE(api().getUsersByAccount({}).empty());
    std::vector<std::string> found;
    // Accounts match in any case and unknown ones add nothing. The deleted user is found here,
    // unlike in the two lists above.
    for (const t_user& u : api().getUsersByAccount({"DRIVER1", "bob", "nobody", "gone"}))
        found.push_back(u.faccount.value_or("?"));
    // Sorted so that the check does not depend on the order in which the rows come back.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"Bob", "driver1", "gone"}));

    EXPECT_EQ(api().getUserByAccount("DRIVER2")->fid, 12);
}

}  // namespace
}  // namespace operations_test
