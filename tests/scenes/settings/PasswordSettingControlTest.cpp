// The password panel: the checks of the two entries, the stored hash, the upload and the
// stored sign-in password.
#include "data/CryptUtil.h"
#include "scenes/settings/SettingsTestSupport.h"

namespace {

using settings_testing::SettingsFixture;

// Tests a password change first as plain checks on two strings, then through the panel against the
// database, the server and the stored sign-in password. The fixture's tests sign in as driver3,
// hand the panel a shared row object, fill in the entries and tap SaveBtn. What they expect
// depends on how far the save gets: stopped by the checks, refused by the database, stored but not
// uploaded, or uploaded as well. The stored sign-in password follows the local row, while hiding
// the panel and running the callback wait for the upload.
TEST(PasswordChecks, EachRefusalInItsOrderAndTheFormThatIsCompared) {
    const std::string stored = CryptUtil::createMD5("driver123");
    struct Case {
        const char* password;
        const char* confirm;
        // Compared with the MD5 of the normalised entry: " Driver123 " becomes "driver123", whose
        // hash matches the stored one in either letter case. An empty string and nullopt both mean
        // there is nothing to compare with.
        std::optional<std::string> hash;
        const char* refusal;
    };
    // With both entries empty the first message wins, so the new password is checked before its
    // confirmation.
    const Case cases[] = {
        {"", "", stored, "New password can not be null"},
        {"   ", "x", stored, "New password can not be null"},
        {"abc", "", stored, "Confirm password can not be null"},
        {"abc", "  ", stored, "Confirm password can not be null"},
        {"abc", "abd", stored, "The two passwords must be the same"},
        {"driver123", "driver123", stored, "New password cannot be the same as the current password"},
        // Compared as it will be stored: trimmed of blanks, lower-cased, against any case of hash.
        {" Driver123 ", "driver123", stored, "New password cannot be the same as the current password"},
        {"driver123", "driver123", StringUtil::ToLower(stored), "New password cannot be the same as the current password"},
        {" NewPass1 ", "newpass1", stored, ""},
        // Only the blank is trimmed.
        {"\tnewpass1", "newpass1", stored, "The two passwords must be the same"},
        // Nothing stored to repeat.
        {"driver123", "driver123", std::string(), ""},
        {"driver123", "driver123", std::nullopt, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PasswordSettingControl::checkPasswords(c.password, c.confirm, c.hash), c.refusal)
            << '"' << c.password << "\" / \"" << c.confirm << '"';
    // Blanks go only at the ends; the one between the words stays part of the password.
    EXPECT_EQ(PasswordSettingControl::normalised("  New Pass  "), "new pass");
}

class PasswordSettingControlTest : public SettingsFixture {
protected:
    // A missing stored password reads as an empty string, so comparing it with a real one fails
    // instead of throwing.
    std::string storedPassword() { return currentScene()->Password().value_or(""); }
    std::string column(const std::string& name) {
        // ifnull turns a database NULL into the text 'NULL', which tells a cleared column from an
        // empty one. The name is joined into the SQL as it stands, so pass plain column names
        // only.
        return sqlValue("select ifnull(" + name + ", 'NULL') from t_user where faccount='driver3'");
    }
};

TEST_F(PasswordSettingControlTest, TheNewPasswordIsStoredHashedUploadedAndKeptForSignIn) {
    ASSERT_TRUE(openProbe("driver3", "welcome1"));
    auto user = storedUser("driver3");
    ASSERT_NE(user, nullptr);
    // Without this, the later check that the column is NULL would pass even if the save never
    // cleared it.
    ASSERT_NE(column("finitpassword"), "NULL") << "the demo user still has an initial password";
    // The panel's callback keeps a pointer to this counter, so it has to outlive the save.
    int saveEnds = 0;
    showPassword(user, &saveEnds);

    // Refused first, in the checks' order, with nothing written.
    ui().tap("SaveBtn");
    EXPECT_EQ(toast(), "New password can not be null");
    // Blanks and capitals on purpose: this entry and the plain "road2safety" typed below agree
    // only after normalising, and the hash expected further down is that of the normalised form.
    ui().type("PasswordInput", " Road2Safety ");
    ui().tap("SaveBtn");
    EXPECT_EQ(toast(), "Confirm password can not be null");
    EXPECT_EQ(column("local_status"), "0");

    ui().type("ConfirmPasswordInput", "road2safety");
    ui().tap("SaveBtn");
    EXPECT_TRUE(waitForToastOf("Save success"));
    ASSERT_TRUE(waitForIdle());
    const std::string hash = CryptUtil::createMD5("road2safety");
    EXPECT_EQ(column("fpassword"), hash);
    EXPECT_EQ(column("finitpassword"), "NULL");
    EXPECT_EQ(column("local_status"), "0") << "uploaded";
    EXPECT_EQ(user->fpassword, hash) << "the giver's row is changed in place";
    EXPECT_EQ(storedPassword(), "road2safety");
    // Looks at the server's own row, because a local_status of 0 alone would not show which hash
    // arrived there.
    const auto row = model().findRow("t_user", "faccount", "driver3");
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ((*row)["fpassword"].get<std::string>(), hash);
    EXPECT_EQ(password().state(), SubPanel::State::Hidden);
    EXPECT_EQ(saveEnds, 1);
}

TEST_F(PasswordSettingControlTest, OfflineTheChangeIsKeptForTheNextSynchronisation) {
    ASSERT_TRUE(openProbe("driver3", "welcome1"));
    auto user = storedUser("driver3");
    int saveEnds = 0;
    showPassword(user, &saveEnds);
    offline();
    ui().type("PasswordInput", "road2safety");
    ui().type("ConfirmPasswordInput", "road2safety");
    // Counted just before the tap, so posts made during sign-in don't affect the comparison.
    const std::size_t uploadsBefore = posts("postsynchrodata");
    ui().tap("SaveBtn");
    EXPECT_EQ(toast(), "Save success,Synchronization failed due to network issues.");
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(column("fpassword"), CryptUtil::createMD5("road2safety"));
    // The row is written but still marked for upload; after a successful upload this column reads
    // 0.
    EXPECT_EQ(column("local_status"), "2");
    EXPECT_EQ(storedPassword(), "road2safety");
    EXPECT_EQ(posts("postsynchrodata"), uploadsBefore);
    // Although the change is stored locally, the panel stays open and the callback does not run.
    EXPECT_EQ(password().state(), SubPanel::State::Shown);
    EXPECT_EQ(saveEnds, 0);
    online();
}

// After a failed upload the row holds the new hash: the automatic and the offline sign-in
// follow it at once, and the same new password tried again is no repeat of the current one.
TEST_F(PasswordSettingControlTest, AfterAFailedUploadSignInFollowsTheNewPasswordAndTheRetryGoesThrough) {
    ASSERT_TRUE(openProbe("driver3", "welcome1"));
    auto user = storedUser("driver3");
    int saveEnds = 0;
    showPassword(user, &saveEnds);
    server().faults().script("postsynchrodata", fleet::Fault::httpStatus(500), 3);
    ui().type("PasswordInput", "road2safety");
    ui().type("ConfirmPasswordInput", "road2safety");
    ui().tap("SaveBtn");
    EXPECT_TRUE(waitForToastOf("Save failed"));
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(column("local_status"), "2") << "the row goes up with the next synchronisation";
    EXPECT_EQ(storedPassword(), "road2safety");
    QorApi* callApi = UnDestoryWrapper::Api();
    ASSERT_NE(callApi, nullptr);
    EXPECT_EQ(callApi->validateUser("driver3", "road2safety"), 0) << "the offline sign-in takes the new password";
    EXPECT_EQ(password().state(), SubPanel::State::Shown);
    EXPECT_EQ(saveEnds, 0);
    step().seconds(3);
    server().faults().clear();

    // The entries are not typed again: the panel stayed open and still holds them. The local row
    // already has the hash of "road2safety", so a repeat check against that row alone would refuse
    // this tap.
    ui().tap("SaveBtn");
    EXPECT_TRUE(waitForToastOf("Save success"));
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(column("local_status"), "0");
    const auto row = model().findRow("t_user", "faccount", "driver3");
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ((*row)["fpassword"].get<std::string>(), CryptUtil::createMD5("road2safety"));
    EXPECT_EQ(storedPassword(), "road2safety");
    // One call for two taps: the failed upload did not count as the end of a save.
    EXPECT_EQ(saveEnds, 1);

    // Once it is on the server, the new password is the current one.
    showPassword(user, &saveEnds);
    ui().type("PasswordInput", "road2safety");
    ui().type("ConfirmPasswordInput", "road2safety");
    ui().tap("SaveBtn");
    EXPECT_EQ(toast(), "New password cannot be the same as the current password");
}

TEST_F(PasswordSettingControlTest, ARefusedWriteKeepsTheRowAndTheStoredSignInPassword) {
    ASSERT_TRUE(openProbe("driver3", "welcome1"));
    // The database refuses the write: the row object is as it was and nothing goes up.
    auto fresh = storedUser("driver3");
    // A copy by value, since the panel works on the object behind fresh and comparing that with
    // itself would prove nothing.
    const t_user before = *fresh;
    showPassword(fresh);
    // Installed only once the panel is shown, so the trigger cannot disturb the sign-in and meets
    // the save's own update.
    refuseUserWrites();
    const std::size_t uploadsBefore = posts("postsynchrodata");
    ui().type("PasswordInput", "another1");
    ui().type("ConfirmPasswordInput", "another1");
    ui().tap("SaveBtn");
    EXPECT_EQ(toast(), "Save failed");
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(fresh->fpassword, before.fpassword);
    EXPECT_EQ(fresh->finitpassword, before.finitpassword);
    EXPECT_EQ(fresh->local_status, before.local_status);
    // Still the password given to openProbe: the stored one may change only after the row has been
    // written.
    EXPECT_EQ(storedPassword(), "welcome1");
    EXPECT_EQ(posts("postsynchrodata"), uploadsBefore);
}

}  // namespace
