// The sign-in screen against the stand-in server: online and offline sign-in, the server's
// refusals, the network's failures, the automatic sign-in by the navigation flag and the test
// aids.
#include <filesystem>
#include <regex>
#include <string>

#include "data/AppConfig.h"
#include "data/CryptUtil.h"
#include "data/QorSqliteTool.h"
#include "fleet-server/FaultScript.h"
#include "host/SeedDatabases.h"
#include "scenes/AppSceneFixture.h"
#include "scenes/login/LoginTexts.h"
#include "scenes/login/SceneLogin.h"

namespace {

// Drives the sign-in screen as a driver would and judges each attempt by its toast or status line,
// the scene it ends on, the stored preferences, the t_user table and the requests the server saw.
// Most tests first sign in online, which leaves a stored account and a hashed row on the phone,
// and then return to the screen with flag "0" so that nothing is sent by itself. From there they
// change the network, a preference or a row and tap again. The last sign-in time is the thread
// through many of them: clearing it withdraws the offline allowance.
std::string pref(std::string_view key, bool encrypted = false) { return AppTool::GetString(std::string(key), encrypted); }
// The encrypted argument must match the way the app reads the key: the account and the cache days
// are encrypted, the last sign-in time is not.
void setPref(std::string_view key, const std::string& value, bool encrypted = false) {
    AppTool::SetString(std::string(key), value, encrypted);
}
// toastShows takes a string, and a string_view does not convert to one implicitly.
std::string text(std::string_view v) { return std::string(v); }

}  // namespace

class SceneLoginTest : public AppSceneFixture {
protected:
    // The failure counter is static and outlives a test; a leftover count would move the tenth
    // failure, on which the account locks, to an earlier try.
    void SetUp() override {
        AppSceneFixture::SetUp();
        QorVar::accountfailedcount = 0;
    }

    // A driver who signed in online before, back on the sign-in screen as the log-out leaves
    // it: the fields filled, nothing sent.
    void signedInBefore(const std::string& account = "driver1") {
        // This online sign-in leaves one applogin request in the log, which later counts have to
        // include. A failed ASSERT leaves only this helper, not the calling test.
        ASSERT_TRUE(signIn(account));
        ASSERT_TRUE(openScene("SceneLogin", {{"flag", std::string("0")}}));
        ASSERT_EQ(ui().text("AccountInput"), account);
    }
    // Waiting for the outcome is left to the caller, since some refusals come at once and others
    // only after a reply.
    void typeAndLogin(const std::string& account, const std::string& password) {
        ui().type("AccountInput", account);
        ui().type("PasswordInput", password);
        ui().tap("LoginBtn");
    }
    // Runs until the app rests; true when it rests on the menu.
    bool endsOnMenu() {
        // Resting first matters for refusals as well: a scene change still on its way would
        // otherwise be missed and the attempt taken for refused.
        waitForIdle();
        step().frames(2);
        return activeScene() == "SceneIndex";
    }
    std::size_t loginPosts() { return server().log().forEndpoint("applogin").size(); }
    std::string status() { return ui().text("StatusText"); }
    // Keeps the markup that status() strips, so a test can tell a plain line from one wrapped by
    // errorStr.
    std::string statusTags() { return ui().text("StatusText", true); }
};

TEST_F(SceneLoginTest, AnOnlineSignInStoresTheUserAndLeavesOnlyItsHashForOfflineUse) {
    // driver2 signed in on this phone before: its row keeps a hash.
    signedInBefore("driver2");
    // Makes sure there is a hash to remove; without it the closing checks on t_user would prove
    // nothing.
    ASSERT_EQ(sqlValue("select count(*) from t_user where faccount = 'driver2' and fpassword <> ''"), "1");
    typeAndLogin("driver1", kDemoPassword);
    ASSERT_TRUE(waitForScene("SceneIndex"));

    const auto posts = server().log().forEndpoint("applogin");
    // One request is driver2's from the preparation, the other driver1's.
    ASSERT_EQ(posts.size(), 2u);
    // The body is compared as text, so the order of the keys and the absence of spaces count too.
    EXPECT_EQ(posts.back().body, R"({"account":"driver1","password":"driver123"})");
    EXPECT_EQ(pref(ConstVar::KeyAccount, true), "driver1");
    EXPECT_EQ(pref(ConstVar::KeyUserId, true), "11");
    EXPECT_EQ(pref(ConstVar::KeyUserName, true), "Miller,Dana");
    // The preference holds the password itself, which lets the screen fill its field again; t_user
    // holds only a hash.
    EXPECT_EQ(pref(ConstVar::KeyPassword, true), kDemoPassword);
    EXPECT_TRUE(std::regex_match(pref(ConstVar::KeyLastLoginTime), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")))
        << pref(ConstVar::KeyLastLoginTime);
    EXPECT_FALSE(pref(LoginTexts::KeyLastAsyncTime).empty());
    EXPECT_EQ(AppTool::GetInt(std::string(ConstVar::KeyIsAsync)), 1);
    // One row with a hash is left and it is driver1's, so the online sign-in emptied driver2's.
    EXPECT_EQ(sqlValue("select count(*) from t_user where fpassword <> ''"), "1");
    EXPECT_EQ(sqlValue("select faccount from t_user where fpassword <> ''"), "driver1");
}

// Changes made offline wait in t_user: an online sign-in keeps them, their passwords included,
// and the first synchronisation takes them up.
TEST_F(SceneLoginTest, AnOnlineSignInKeepsTheUserRowsThatWaitForUpload) {
    signedInBefore("driver2");
    // Signing driver1 in empties driver2's hash, as that row is not waiting for anything yet. The
    // update below therefore writes driver2's hash back along with the signature.
    signedInBefore("driver1");
    const std::string fresh = CryptUtil::createMD5("newroad1");
    // driver1 changed the password offline, driver2 the signature; neither went up yet.
    ASSERT_TRUE(seed_databases::exec(QorSqliteTool::dbPath(),
                                     "update t_user set fpassword = '" + fresh + "', local_status = 2 where faccount = 'driver1';"
                                     "update t_user set fpassword = '" + CryptUtil::createMD5(kDemoPassword) +
                                         "', fdigitalsignature = 'sig-2', local_status = 2 where faccount = 'driver2';"));
    // The server still knows the old password.
    typeAndLogin("driver1", kDemoPassword);
    // Reaching the menu shows that the old password was accepted by the server although the
    // phone's row already holds another hash.
    ASSERT_TRUE(waitForScene("SceneIndex"));
    ASSERT_TRUE(waitForIdle());

    const auto mine = model().findRow("t_user", "faccount", "driver1");
    ASSERT_TRUE(mine.has_value());
    // The server's model must now hold the phone's hash, so the row was neither emptied at the
    // sign-in nor overwritten by the download.
    EXPECT_EQ((*mine)["fpassword"].get<std::string>(), fresh) << "the offline change reached the server";
    const auto theirs = model().findRow("t_user", "faccount", "driver2");
    ASSERT_TRUE(theirs.has_value());
    EXPECT_EQ((*theirs)["fdigitalsignature"], "sig-2") << "driver2's change reached the server";
    EXPECT_EQ(sqlValue("select fpassword from t_user where faccount = 'driver1'"), fresh);
    // Nothing waits any more: both rows went up and their marks were reset.
    EXPECT_EQ(sqlValue("select count(*) from t_user where local_status > 0"), "0");
}

// The new password of a change not yet uploaded: the server refuses it, the phone's row signs the
// driver in, and the first synchronisation takes the change up.
TEST_F(SceneLoginTest, ANewPasswordNotYetUploadedSignsInAgainstThePhonesRow) {
    signedInBefore("driver1");
    const std::string fresh = CryptUtil::createMD5("newroad1");
    // The status 2 makes this a change that still waits; the server goes on knowing the old
    // password until the upload.
    ASSERT_TRUE(seed_databases::exec(QorSqliteTool::dbPath(),
                                     "update t_user set fpassword = '" + fresh + "', local_status = 2 where faccount = 'driver1'"));
    typeAndLogin("driver1", "newroad1");
    ASSERT_TRUE(waitForScene("SceneIndex"));
    ASSERT_TRUE(waitForIdle());
    // The typed password replaces the stored one, so the next automatic sign-in uses the new one.
    EXPECT_EQ(pref(ConstVar::KeyPassword, true), "newroad1");
    EXPECT_FALSE(pref(ConstVar::KeyLastLoginTime).empty()) << "the offline allowance stays";
    const auto mine = model().findRow("t_user", "faccount", "driver1");
    ASSERT_TRUE(mine.has_value());
    EXPECT_EQ((*mine)["fpassword"].get<std::string>(), fresh);
    // A status of 0 after the upload means that the phone and the server agree on the password
    // again.
    EXPECT_EQ(sqlValue("select local_status from t_user where faccount = 'driver1'"), "0");

    // A wrong password is still refused.
    ASSERT_TRUE(openScene("SceneLogin", {{"flag", std::string("0")}}));
    // The row's hash does not match this password, so the phone cannot overrule the server's
    // refusal.
    typeAndLogin("driver1", "wrong1");
    EXPECT_TRUE(toastShows(text(LoginTexts::PasswordWrong)));
}

// Only a refusal of the account stored on this phone clears the last sign-in time, and DRIVER1
// counts as driver1 here. A refused stranger such as locked1 leaves driver1 able to work offline.
TEST_F(SceneLoginTest, TheServersRefusalsToastAndWithdrawOnlyTheStoredAccountsAllowance) {
    signedInBefore();
    const struct {
        const char* account;
        const char* password;
        std::string_view toast;
        bool storedAccount;
    } cases[] = {
        {"driver1", "wrong", LoginTexts::PasswordWrong, true},
        {"DRIVER1", "wrong", LoginTexts::PasswordWrong, true},
        {"locked1", kDemoPassword, LoginTexts::AccountLocked, false},
        {"inactive1", kDemoPassword, LoginTexts::AccountLocked, false},
        {"nobody", "x", LoginTexts::AccountInvalid, false},
    };
    for (const auto& c : cases) {
        const std::string before = "2024-03-19 08:00:00";
        // Set anew for each case, because a refused stored account empties it.
        setPref(ConstVar::KeyLastLoginTime, before);
        // Neighbouring cases expect the same toast, so one left over from the case before would
        // pass for the new one.
        waitForNoToast();
        typeAndLogin(c.account, c.password);
        EXPECT_TRUE(toastShows(text(c.toast))) << c.account;
        EXPECT_FALSE(endsOnMenu()) << c.account;
        EXPECT_EQ(pref(ConstVar::KeyLastLoginTime), c.storedAccount ? "" : before) << c.account;
        // A refused account never takes the stored one's place.
        EXPECT_EQ(pref(ConstVar::KeyAccount, true), "driver1") << c.account;
    }
    // Nothing of the user table changed.
    EXPECT_EQ(sqlValue("select count(*) from t_user where faccount = 'driver1' and fpassword <> ''"), "1");
}

TEST_F(SceneLoginTest, AReplyThatIsNoKnownRefusalIsALoginErrorAndKeepsTheAllowance) {
    signedInBefore();
    // The replies differ in small ways: an unknown code, a number or null instead of text, a field
    // left out, and success as text or absent. None may pass as a refusal, since that would
    // withdraw the allowance because of a garbled answer.
    for (const char* reply : {R"({"success":false,"result":"9"})", R"({"success":false,"result":2})",
                              R"({"success":false,"result":null})", R"({"success":false})",
                              R"({"success":"false","result":"2"})", R"({"result":"0"})"}) {
        const std::string before = "2024-03-19 08:00:00";
        setPref(ConstVar::KeyLastLoginTime, before);
        waitForNoToast();
        server().faults().script("applogin", fleet::Fault::body(reply));
        typeAndLogin("driver1", kDemoPassword);
        EXPECT_TRUE(toastShows(text(LoginTexts::LoginHttpError))) << reply;
        EXPECT_FALSE(endsOnMenu()) << reply;
        // The time stays, so the driver can still sign in offline afterwards.
        EXPECT_EQ(pref(ConstVar::KeyLastLoginTime), before) << reply;
    }
}

// No account is stored yet, so the screen opens empty and does not sign in by itself. The text is
// compared with its tags to show that these lines carry no error markup.
TEST_F(SceneLoginTest, EmptyFieldsGiveThePlainStatusLineAndSendNothing) {
    ASSERT_TRUE(openScene("SceneLogin"));
    ui().tap("LoginBtn");
    EXPECT_EQ(statusTags(), LoginTexts::AccountEmpty);
    ui().type("PasswordInput", "secret");
    ui().tap("LoginBtn");
    // The account is checked first: a password alone still gives the account's message.
    EXPECT_EQ(statusTags(), LoginTexts::AccountEmpty);
    ui().type("AccountInput", "driver1");
    // Empties the field directly, so that only the account remains filled for the last check.
    ui().get<platform::ui::InputField>("PasswordInput").setText("");
    ui().tap("LoginBtn");
    EXPECT_EQ(statusTags(), LoginTexts::PasswordEmpty);
    EXPECT_EQ(loginPosts(), 0u);
    EXPECT_EQ(activeScene(), "SceneLogin");
}

TEST_F(SceneLoginTest, ANetworkFailureFallsBackToTheLocalLoginAndAnHttpErrorDoesNot) {
    signedInBefore();
    const struct {
        const char* name;
        fleet::Fault fault;
        bool toMenu;
    } cases[] = {
        {"dropped connection", fleet::Fault::drop(), true},
        {"empty reply", fleet::Fault::emptyBody(), true},
        {"HTTP error", fleet::Fault::httpStatus(500), false},
    };
    for (const auto& c : cases) {
        // Flag "0" fills both fields again, so a tap on the button is enough, and it brings the
        // test back from the menu when the case before ended there.
        ASSERT_TRUE(openScene("SceneLogin", {{"flag", std::string("0")}}));
        // No offline allowance: only the failure itself may let the local table decide.
        setPref(ConstVar::KeyLastLoginTime, "");
        server().faults().script("applogin", c.fault);
        ui().tap("LoginBtn");
        // A dropped connection and an empty reply count as no answer, so the phone's own table
        // decides. Status 500 is an answer from the server and ends the attempt.
        EXPECT_EQ(endsOnMenu(), c.toMenu) << c.name;
        if (!c.toMenu) {
            EXPECT_EQ(toast(), LoginTexts::LoginHttpError) << c.name;
        }
        // The local login leaves the last network sign-in's time as it was.
        EXPECT_EQ(pref(ConstVar::KeyLastLoginTime), "") << c.name;
    }
}

// The rows cover the parts of the rule one by one. Three days ago fails against "2"; a sign-in of
// this moment with no day limit still fails for driver2, because driver1 is stored; DRIVER1
// passes, as letter case is ignored. The times use the real clock, since the screen does.
TEST_F(SceneLoginTest, OfflineTheAllowanceDecides) {
    signedInBefore();
    offline();
    const struct {
        const char* name;
        std::string last;
        const char* days;
        const char* typed;
        bool toMenu;
    } cases[] = {
        {"2 days allowed, 3 days ago", DateTime::now().addDays(-3).format(LoginTexts::TimeFormat), "2", "DRIVER1", false},
        {"no sign-in stored", "", "0", "driver1", false},
        {"another account typed", DateTime::now().format(LoginTexts::TimeFormat), "0", "driver2", false},
        {"no limit, other letter case", DateTime::now().addDays(-3).format(LoginTexts::TimeFormat), "0", "DRIVER1", true},
        {"empty days", DateTime::now().addDays(-30).format(LoginTexts::TimeFormat), "", "driver1", true},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(openScene("SceneLogin", {{"flag", std::string("0")}}));
        // Written after the screen has opened: the rule reads both values at the tap, not when the
        // scene starts.
        setPref(ConstVar::KeyLastLoginTime, c.last);
        setPref(ConstVar::KeyUserDataCacheDays, c.days, true);
        typeAndLogin(c.typed, kDemoPassword);
        const bool menu = endsOnMenu();
        EXPECT_EQ(menu, c.toMenu) << c.name;
        if (!c.toMenu) {
            EXPECT_EQ(toast(), LoginTexts::OfflineRefused) << c.name;
        }
    }
    // Neither the allowed nor the refused offline attempts sent anything.
    EXPECT_EQ(loginPosts(), 1u) << "only the first, online sign-in went to the server";
}

TEST_F(SceneLoginTest, OfflineTheLocalLoginOpensTheMenuWithTheUnreachableLine) {
    signedInBefore();
    offline();
    // The fields are filled and the sign-in from the preparation is recent, so a tap alone passes
    // the allowance.
    ui().tap("LoginBtn");
    // The first synchronisation answers "4" (its green line is written as the menu opens).
    EXPECT_TRUE(endsOnMenu());
    EXPECT_EQ(toast(), "") << "the menu's own offline synchronisation is silent";
}

TEST_F(SceneLoginTest, LocalLoginCodesAndTheTenthFailureLocksTheAccount) {
    signedInBefore();
    offline();
    // "0" lifts the day limit, leaving the password and the lock as the only things that decide.
    setPref(ConstVar::KeyUserDataCacheDays, "0", true);
    const std::string last = DateTime::now().format(LoginTexts::TimeFormat);
    setPref(ConstVar::KeyLastLoginTime, last);
    // Failures one to nine give the same answer. The assertion stops at the first deviation,
    // because a wrong count would make all later steps meaningless.
    for (int failure = 1; failure <= 9; ++failure) {
        typeAndLogin("driver1", "wrong");
        ASSERT_EQ(status(), LoginTexts::LocalWrong) << "failure " << failure;
        // Unlike the lines for empty fields, this one is wrapped as an error.
        EXPECT_EQ(statusTags(), SceneBase::errorStr(text(LoginTexts::LocalWrong)));
    }
    typeAndLogin("driver1", "wrong");
    EXPECT_EQ(status(), LoginTexts::LocalLocked);
    // Locking also withdraws the allowance, so the account is shut out by both the time and the
    // row.
    EXPECT_EQ(pref(ConstVar::KeyLastLoginTime), "");
    EXPECT_EQ(sqlValue("select locked from t_user where faccount = 'driver1'"), "1");
    // Locked: even the right password is refused locally.
    setPref(ConstVar::KeyLastLoginTime, last);
    typeAndLogin("driver1", kDemoPassword);
    EXPECT_EQ(status(), LoginTexts::LocalLocked);
    EXPECT_EQ(activeScene(), "SceneLogin");
}

// No sign-in has taken place, so t_user holds no rows and no account is stored. A fresh sign-in
// time lets the attempt through to the local table, which finds nobody and takes the time away
// again.
TEST_F(SceneLoginTest, LocalLoginWithoutUserRowsWithdrawsTheAllowance) {
    ASSERT_TRUE(openScene("SceneLogin"));
    offline();
    setPref(ConstVar::KeyLastLoginTime, DateTime::now().format(LoginTexts::TimeFormat));
    typeAndLogin("driver1", kDemoPassword);
    EXPECT_EQ(status(), LoginTexts::LocalNoUsers);
    EXPECT_EQ(pref(ConstVar::KeyLastLoginTime), "");
}

// The flag may come as text or as a number. "0" fills the fields and waits, "2" and numbers below
// 0 leave them empty, while 3, an empty flag and no flag at all fill them and sign in. So 2 is not
// treated like the other number above 0.
TEST_F(SceneLoginTest, TheNavigationFlagDecidesTheAutomaticSignIn) {
    ASSERT_TRUE(signIn());
    const struct {
        const char* name;
        SceneData::Params params;
        bool filled;
        bool signsIn;
    } cases[] = {
        {"log-out flag 0", {{"flag", std::string("0")}}, true, false},
        {"flag 2", {{"flag", std::string("2")}}, false, false},
        {"flag below 0", {{"flag", -1}}, false, false},
        {"flag above 0", {{"flag", 3}}, true, true},
        {"no flag (first start)", {}, true, true},
        {"empty flag", {{"flag", std::string("")}}, true, true},
    };
    for (const auto& c : cases) {
        // Counted anew in each round, as the cases that sign in add one request each.
        const std::size_t posts = loginPosts();
        // The sign-in screen may pass straight on to the menu, so each case waits for its own
        // final scene.
        navigate("SceneLogin", c.params);
        if (c.signsIn) {
            EXPECT_TRUE(waitForScene("SceneIndex")) << c.name;
            EXPECT_EQ(loginPosts(), posts + 1) << c.name;
            // The fields went with the sign-in scene, so there is nothing more to read in this
            // case.
            continue;
        }
        ASSERT_TRUE(waitForScene("SceneLogin")) << c.name;
        EXPECT_EQ(ui().text("AccountInput"), c.filled ? "driver1" : "") << c.name;
        EXPECT_EQ(ui().text("PasswordInput"), c.filled ? kDemoPassword : "") << c.name;
        EXPECT_EQ(loginPosts(), posts) << c.name;
    }
}

TEST_F(SceneLoginTest, AnUnfinishedSynchronisationStopsTheAutomaticSignIn) {
    ASSERT_TRUE(signIn());
    // The value 1 stands for a synchronisation that began and did not finish. Without it, opening
    // the screen with no flag would sign in by itself, as the case for the first start shows.
    AppTool::SetInt(std::string(ConstVar::KeyGlobalStartingSync), 1);
    const std::size_t posts = loginPosts();
    ASSERT_TRUE(openScene("SceneLogin"));
    // The fields are still filled, so the driver can sign in by hand.
    EXPECT_EQ(ui().text("AccountInput"), "driver1");
    EXPECT_EQ(loginPosts(), posts);
    EXPECT_NE(logText().find("Last sync not successed--------------"), std::string::npos);
}

// Runs the network's side of the rule: code "1" shows its toast and goes on. The codes that keep
// the driver on the screen stand in the FirstSyncResult table.
TEST_F(SceneLoginTest, AFailedFirstSynchronisationKeepsTheDriverOnTheScreenUnlessItWasTheNetwork) {
    ASSERT_TRUE(openScene("SceneLogin"));
    // The download fails: "1", a network problem: the toast, then the menu all the same.
    server().faults().script("getsynchrodata5", fleet::Fault::httpStatus(503), 50);
    typeAndLogin("driver1", kDemoPassword);
    EXPECT_TRUE(toastShows(text(LoginTexts::SyncNetwork)));
    EXPECT_TRUE(endsOnMenu());
    // The menu lowers this flag when it takes up the check, which shows that its opening steps ran
    // in spite of the failed download.
    EXPECT_TRUE(QorVar::shouldCheckinitPassword == false) << "the menu took the initial-password check";
}

TEST_F(SceneLoginTest, AMissingDatabaseStopsTheSignInBeforeAnythingIsSent) {
    ASSERT_TRUE(openScene("SceneLogin"));
    // The connection must be closed before the file goes: an open handle could keep the removed
    // file in use, or stop its removal. The pointer is null while no connection has been made.
    if (QorSqliteTool::_sqliteHelper) QorSqliteTool::_sqliteHelper->CloseConnection();
    std::filesystem::remove(QorSqliteTool::dbPath());
    typeAndLogin("driver1", kDemoPassword);
    EXPECT_EQ(toast(), LoginTexts::DatabaseMissing);
    // The database is looked for before the request, so a sign-in that could not be stored is not
    // made on the server either.
    EXPECT_EQ(loginPosts(), 0u);
}

// Two special accounts follow different rules: the one that switches the server is accepted in any
// letter case, the one that reveals the panel only as written. The panel follows the typed text at
// once, without a tap, but only after the switch.
TEST_F(SceneLoginTest, TheSwitchAccountPointsAtTheTestServerAndRevealsTheTestPanel) {
    ASSERT_TRUE(openScene("SceneLogin"));
    ui().type("AccountInput", "qaswitch");
    step().frames(2);
    EXPECT_FALSE(ui().visible("TestPanel")) << "on the production server the panel stays hidden";

    // Capital letters are used on purpose; the test of the refused switch types the same account
    // in small ones.
    typeAndLogin("QA_Switch_Phone", "x");
    EXPECT_EQ(QorApi::CurrentWebServer, QorApi::WEB_SERVER::SERVER_TestRemote);
    ASSERT_TRUE(waitForIdle());
    ui().type("AccountInput", "qaswitch");
    step().frames(2);
    ASSERT_TRUE(ui().visible("TestPanel"));
    ui().type("AccountInput", "QASWITCH");
    step().frames(2);
    EXPECT_FALSE(ui().visible("TestPanel")) << "the test account is typed exactly";
    // The panel was hidden by the capitals, so the account is typed again before the dropdown is
    // used.
    ui().type("AccountInput", "qaswitch");
    step().frames(2);

    // A test type sets the toggles; the synchronisation's workers read them through the mirror.
    AppTool::SetInt(std::string(ConstVar::KeyIsAsyncAllSuccess), 0);
    ui().pick("TestDropdown", "Type 6");
    EXPECT_EQ(QorVar::TestType, 6);
    // TogglesForTestType(6) gives true for the first toggle, yet false is expected: the stored
    // flag, set to 0 above, has the last word on Toggle1. The other four follow the table.
    const std::array<bool, 5> expected{false, false, false, true, true};  // Toggle1 from the stored flag
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(ui().get<platform::ui::Toggle>("Toggle" + std::to_string(n)).isOn(), expected[n - 1]) << n;
        // Toggles count from 1 and the array from 0. The mirror must agree with the screen, or the
        // workers would run with other settings than those shown.
        EXPECT_EQ(SceneLogin::TestToggleMirror()->isOn(n), expected[n - 1]) << n;
    }
    // Both are static and would carry the test type into the tests that follow.
    QorVar::TestType = -1;
    for (int n = 1; n <= 5; ++n) SceneLogin::TestToggleMirror()->set(n, false);
}

TEST_F(SceneLoginTest, TheSwitchIsRefusedWhileChangesWaitForUpload) {
    ASSERT_TRUE(signIn());
    ASSERT_TRUE(openScene("SceneLogin", {{"flag", std::string("0")}}));
    // The row is marked after the screen has opened, so no synchronisation comes in between to
    // take it up before the switch is tried.
    seed_databases::exec(QorSqliteTool::dbPath(), "update vehicle set local_status = 1 where vehicleid = 101;");
    const std::size_t posts = loginPosts();
    typeAndLogin("qa_switch_phone", "x");
    EXPECT_EQ(toast(), ConstVar::ServerSwitchRefusedTips);
    // The server stays the one in use before, so the waiting change still goes to the server it
    // belongs to.
    EXPECT_EQ(QorApi::CurrentWebServer, QorApi::WEB_SERVER::SERVER_TestLocal);
    EXPECT_EQ(loginPosts(), posts);
}
