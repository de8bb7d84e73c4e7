// The sign-in's decisions and the result tables of the two screens, case by case.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "data/DateTime.h"
#include "scenes/login/LoginTexts.h"
#include "scenes/login/SceneIndex.h"
#include "scenes/login/SceneLogin.h"

namespace {

// Checks the sign-in's decisions as plain static calls, with no scene, server or database behind
// them. Tables pair each set of arguments with the expected answer, and the name or code in the
// failure message tells which row broke. The offline rule takes its clock as an argument, so a
// fixed moment makes the day limits exact: daysAgo(3) is 10:00:00 on 17 March 2024. The
// synchronisation's result codes run through two tests, because the sign-in screen and the menu
// answer them differently.
const DateTime kNow = DateTime::fromParts(2024, 3, 20, 10, 0, 0);
std::string daysAgo(int days) { return kNow.addDays(-days).format(LoginTexts::TimeFormat); }

}  // namespace

// The rule says yes only when offline with a readable last sign-in; online it is false even for a
// sign-in made this moment. The limit is inclusive: three days ago passes with 3 and fails with 2.
// Absent, empty, zero and negative days lift the limit, while text that is no number refuses.
TEST(LoginRules, OfflineAllowance) {
    const struct {
        const char* name;
        std::optional<std::string> last;
        std::optional<std::string> days;
        bool offline;
        bool allowed;
    } cases[] = {
        {"online never", daysAgo(0), "", false, false},
        {"no sign-in stored", std::nullopt, "", true, false},
        {"empty sign-in time", "", "", true, false},
        {"a time in another form", "03/17/2024 10:00:00", "", true, false},
        {"days absent: no limit", daysAgo(300), std::nullopt, true, true},
        {"days empty: no limit", daysAgo(300), "", true, true},
        {"days 0: no limit", daysAgo(300), "0", true, true},
        {"days below 0: no limit", daysAgo(300), "-1", true, true},
        {"2 days, signed in 3 days ago", daysAgo(3), "2", true, false},
        {"3 days, signed in 3 days ago", daysAgo(3), "3", true, true},
        {"4 days, signed in 3 days ago", daysAgo(3), " 4 ", true, true},
        {"days no number", daysAgo(0), "two", true, false},
        {"days with a tail", daysAgo(0), "2d", true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SceneLogin::OfflineAllowance(c.last, c.days, c.offline, kNow), c.allowed) << c.name;
}

// With no stored account, or an empty one, any typed account may pass; otherwise both must match,
// letter case aside. A false first argument refuses even when nothing is stored.
TEST(LoginRules, TheLocalLoginStandsInOnlyForTheStoredAccount) {
    EXPECT_TRUE(SceneLogin::MayLoginLocally(true, std::nullopt, "driver1"));
    EXPECT_TRUE(SceneLogin::MayLoginLocally(true, std::string(""), "driver1"));
    EXPECT_TRUE(SceneLogin::MayLoginLocally(true, std::string("Driver1"), "DRIVER1"));
    EXPECT_FALSE(SceneLogin::MayLoginLocally(true, std::string("driver2"), "driver1"));
    EXPECT_FALSE(SceneLogin::MayLoginLocally(false, std::nullopt, "driver1"));
}

TEST(LoginRules, TestTypesSetTheToggles) {
    using Row = std::array<bool, 5>;
    EXPECT_EQ(SceneLogin::TogglesForTestType(1), (Row{false, true, true, true, false}));
    EXPECT_EQ(SceneLogin::TogglesForTestType(2), (Row{true, false, true, true, false}));
    EXPECT_EQ(SceneLogin::TogglesForTestType(3), (Row{true, true, true, false, false}));
    EXPECT_EQ(SceneLogin::TogglesForTestType(4), (Row{true, true, false, true, false}));
    EXPECT_EQ(SceneLogin::TogglesForTestType(5), (Row{true, true, true, true, false}));
    EXPECT_EQ(SceneLogin::TogglesForTestType(6), (Row{true, false, false, true, true}));
    // Numbers just outside 1 to 6 switch everything off: Row{} value-initialises its five flags to
    // false.
    EXPECT_EQ(SceneLogin::TogglesForTestType(0), Row{});
    EXPECT_EQ(SceneLogin::TogglesForTestType(7), Row{});
}

// The toast and the way on are separate answers: "1" shows a toast and still goes to the menu, "2"
// and "3" keep the driver on the screen. An empty code counts as an unknown one.
TEST(LoginRules, FirstSynchronisationResults) {
    const struct {
        const char* code;
        std::string_view toast;
        std::string status;
        bool toMenu;
    } cases[] = {
        {"0", "", SceneBase::successStr("sync success"), true},
        {"1", LoginTexts::SyncNetwork, "", true},
        {"2", LoginTexts::SyncPermission, "", false},
        {"3", LoginTexts::SyncProgram, "", false},
        {"4", "", SceneBase::successStr("Data synchronization will not run due to network unreachable."), true},
        {"5", "", "", true},
        {"9", LoginTexts::SyncUnknown, "", false},
        {"", LoginTexts::SyncUnknown, "", false},
    };
    for (const auto& c : cases) {
        const SceneLogin::FirstSyncEffect e = SceneLogin::FirstSyncResult(c.code);
        EXPECT_EQ(e.toast, c.toast) << c.code;
        EXPECT_EQ(e.status, c.status) << c.code;
        EXPECT_EQ(e.toMenu, c.toMenu) << c.code;
    }
}

TEST(LoginRules, MenuSynchronisationToasts) {
    EXPECT_EQ(SceneIndex::SyncToast("0", true), "");
    EXPECT_EQ(SceneIndex::SyncToast("1", false), LoginTexts::SyncNetwork);
    EXPECT_EQ(SceneIndex::SyncToast("2", false), LoginTexts::SyncPermission);
    EXPECT_EQ(SceneIndex::SyncToast("3", false), LoginTexts::SyncProgram);
    // Offline: silent as the menu opens, told when the user asked for it.
    EXPECT_EQ(SceneIndex::SyncToast("4", false), "");
    EXPECT_EQ(SceneIndex::SyncToast("4", true), LoginTexts::SyncUnreachable);
    EXPECT_EQ(SceneIndex::SyncToast("5", true), "");
    EXPECT_EQ(SceneIndex::SyncToast("x", false), LoginTexts::SyncUnknown);
}
