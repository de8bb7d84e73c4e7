// The main menu against the stand-in server: its opening synchronisation and the Sync button,
// the initial-password question, the Complete-trip button, the check-out's redirect, the
// schedule documents and the log-out.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "fleet-server/FaultScript.h"
#include "host/SeedDatabases.h"
#include "platform/Routine.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "scenes/AppSceneFixture.h"
#include "scenes/login/LoginTexts.h"
#include "scenes/login/SceneIndex.h"

// Drives the real menu scene through its buttons and checks what reaches the screen, the phone's
// database and the server's log. The two panels the menu can open are replaced by hooks that only
// record the call, so a test sees that a panel was asked for without building it. Tests sign in
// first, since the menu works from the stored user, and then reopen the scene to run its opening
// steps again. Silence towards the server is proved by counting requests before and after.
class SceneIndexTest : public AppSceneFixture {
protected:
    // The hooks go in before any test signs in, because the first opening of the menu may already
    // ask for the password panel. The callback handed to that hook is dropped, so nothing
    // continues after the panel.
    void SetUp() override {
        AppSceneFixture::SetUp();
        SceneIndex::OpenPasswordPanel = [this](SceneIndex& menu, std::function<void()>) {
            passwordPanels.push_back(menu.Account().value_or(""));
        };
        SceneIndex::OpenUserSettings = [this](SceneIndex&) { ++settingsPanels; };
    }
    // The hooks are static and capture this fixture, so they must be cleared before it is gone; a
    // later menu would otherwise call into a dead object.
    void TearDown() override {
        SceneIndex::OpenPasswordPanel = nullptr;
        SceneIndex::OpenUserSettings = nullptr;
        AppSceneFixture::TearDown();
    }
    // Valid only while the menu is the current scene. The reference belongs to that scene, so
    // fetch it again after every reopening.
    SceneIndex& menu() {
        auto* scene = currentSceneAs<SceneIndex>();
        EXPECT_NE(scene, nullptr);
        return *scene;
    }
    // Stands for the number of synchronisations begun; tests compare it with an earlier value, as
    // the sign-in has already added to it.
    std::size_t syncDateRequests() { return server().log().forEndpoint("getsyncdate").size(); }

    // A download that ends when the test lets it go, writing a small file.
    static platform::Routine heldDownload(std::shared_ptr<bool> release, std::string path, std::shared_ptr<bool> ok) {
        // The routine's parameters are taken by value, so its frame keeps the flags and the path
        // alive across the wait. The file is written before ok is set, so whoever sees success
        // finds the file there.
        const std::function<bool()> released = [release] { return *release; };
        co_await platform::until(released);
        writeFile(path, "%PDF-1.4\n%%EOF\n");
        *ok = true;
    }

    std::vector<std::string> passwordPanels;
    int settingsPanels = 0;
};

// The same code "4" is met twice: silent when the menu opens by itself, told when the driver taps
// Sync.
TEST_F(SceneIndexTest, OpeningSynchronisesSilentlyOfflineAndTheSyncButtonTellsWhy) {
    ASSERT_TRUE(signIn());
    EXPECT_EQ(ui().text("SyncDate"), AppTool::GetString(std::string(LoginTexts::KeyLastAsyncTime)));
    EXPECT_FALSE(ui().visible("TipsText"));

    offline();
    ASSERT_TRUE(openScene("SceneIndex"));
    EXPECT_EQ(toast(), "") << "\"4\" at the opening says nothing";
    ui().tap("SyncBtn");
    EXPECT_TRUE(toastShows(std::string(LoginTexts::SyncUnreachable)));
    waitForIdle();
    // The old toast must be gone first, or the next check could read the offline message instead
    // of the new one.
    waitForNoToast();

    // Back online, a failed download is told; the menu stays usable.
    online();
    server().faults().script("getsynchrodata5", fleet::Fault::httpStatus(503), 50);
    ui().tap("SyncBtn");
    EXPECT_TRUE(toastShows(std::string(LoginTexts::SyncNetwork)));
    waitForIdle();
    EXPECT_EQ(activeScene(), "SceneIndex");
}

TEST_F(SceneIndexTest, EveryMenuButtonThatWorksLooksLikeTheOthers) {
    ASSERT_TRUE(signIn());
    // The check-out button serves as the reference, so a new colour for all buttons passes and a
    // single odd one fails.
    const auto colour = [this](const char* button) {
        return ui().find(button).getComponent<platform::ui::Image>()->color();
    };
    for (const char* button : {"TripBtn", "Schedule1Btn", "Schedule2Btn", "SettingBtn", "SyncBtn"}) {
        EXPECT_TRUE(ui().find(button).getComponent<platform::ui::Button>()->interactable()) << button;
        EXPECT_EQ(colour(button), colour("CheckOutBtn")) << button;
    }
}

TEST_F(SceneIndexTest, TheUploadHintShowsWhileChangesWait) {
    ASSERT_TRUE(signIn());
    // A local_status above 0 marks a row as waiting for upload. The refused upload then keeps it
    // waiting, which is what the hint reports.
    seed_databases::exec(QorSqliteTool::dbPath(), "update vehicle set local_status = 1 where vehicleid = 101;");
    server().faults().script("postsynchrodata", fleet::Fault::httpStatus(503), 50);
    ui().tap("SyncBtn");
    waitForIdle();
    step().frames(2);
    EXPECT_TRUE(ui().visible("TipsText"));
    // With the fault gone, the same row goes up on the next tap and the hint has nothing left to
    // report.
    server().faults().clear();
    ui().tap("SyncBtn");
    waitForIdle();
    step().frames(2);
    EXPECT_FALSE(ui().visible("TipsText"));
}

TEST_F(SceneIndexTest, TheInitialPasswordIsAskedOncePerSignIn) {
    ASSERT_TRUE(signIn("driver3", "welcome1"));
    EXPECT_EQ(passwordPanels, std::vector<std::string>{"driver3"});
    ASSERT_TRUE(openScene("SceneIndex"));
    EXPECT_EQ(passwordPanels.size(), 1u) << "reopening the menu does not ask again";

    // A user who chose a password is not asked.
    ASSERT_TRUE(openScene("SceneLogin", {{"flag", std::string("0")}}));
    // Flag "0" keeps the sign-in screen from signing driver3 in again by itself, so driver1 can
    // take over. The count staying at 1 means that the second sign-in asked nothing.
    ASSERT_TRUE(signIn("driver1"));
    EXPECT_EQ(passwordPanels.size(), 1u);
}

TEST_F(SceneIndexTest, WithoutALocalUserRowSettingsAndThePasswordCheckAskForASynchronisation) {
    ASSERT_TRUE(signIn());
    // The preferences now name an account that has no row in t_user. The sign-in's own password
    // check has already run, so the flag is raised again by hand.
    storeSignedInUser("999", "ghost", "Nobody,Ghost", "x");
    QorVar::shouldCheckinitPassword = true;
    ASSERT_TRUE(openScene("SceneIndex"));
    EXPECT_EQ(toast(), LoginTexts::NoLocalUser);
    EXPECT_FALSE(menu()._user.has_value());
    // The flag is taken even though the check had no user to look at, so it cannot fire at a later
    // opening.
    EXPECT_FALSE(QorVar::shouldCheckinitPassword);
    ui().tap("SettingBtn");
    EXPECT_EQ(toast(), LoginTexts::NoLocalUser);
    EXPECT_EQ(settingsPanels, 0);
    EXPECT_TRUE(passwordPanels.empty());
}

TEST_F(SceneIndexTest, SettingsOpenForTheSignedInUser) {
    ASSERT_TRUE(signIn());
    ui().tap("SettingBtn");
    EXPECT_EQ(settingsPanels, 1);
    // The user comes from the row the synchronisation brought down.
    EXPECT_EQ(menu()._user->faccount.value_or(""), "driver1");
}

// driver1 has no unit in use and driver2 has unit 105 in the demo data. The helper is visible in
// both cases, so only the button itself tells them apart.
TEST_F(SceneIndexTest, TheCompleteTripButtonFollowsTheUnitsInUse) {
    ASSERT_TRUE(signIn("driver1"));
    EXPECT_FALSE(ui().visible("CompleteBtn"));
    EXPECT_TRUE(ui().visible("CompleteBtnHelper"));
    EXPECT_FALSE(menu().m_vehicleid.has_value());

    ASSERT_TRUE(openScene("SceneLogin", {{"flag", std::string("0")}}));
    ASSERT_TRUE(signIn("driver2"));
    EXPECT_TRUE(ui().visible("CompleteBtn"));
    EXPECT_TRUE(ui().visible("CompleteBtnHelper"));
    EXPECT_EQ(menu().m_vehicleid, std::optional<int>(105));
    EXPECT_EQ(menu().m_vehicleName, sqlValue("select name from v_vehicleinfo where vehicleid = 105"));
}

TEST_F(SceneIndexTest, RightAfterACheckOutTheReportListOpensWithoutASynchronisation) {
    ASSERT_TRUE(signIn());
    const std::size_t requests = syncDateRequests();
    QorVar::isFromCheckOut = true;
    // The menu is only passed through here, so the test navigates and waits for the scene it ends
    // on. The flag must be used up, or the next opening of the menu would be redirected too.
    navigate("SceneIndex");
    ASSERT_TRUE(waitForScene("SceneInspectionReport"));
    EXPECT_FALSE(QorVar::isFromCheckOut);
    EXPECT_EQ(syncDateRequests(), requests);
}

TEST_F(SceneIndexTest, TheCheckOutRedirectHoldsWhenTheStartStepComesBeforeInitEnd) {
    ASSERT_TRUE(signIn());
    // The seed copy holds InitEnd back: a packaged document comes by download, which waits
    // until the test lets it go, while the scene's start step runs.
    std::filesystem::remove(FileTool::GetDirPath("pdf/") + "Standard_13_Schedule1_March_2009.pdf");
    // A web address as the packaged path sends the copy through the download hook, and removing
    // the document first makes sure there is something to fetch.
    platform::setPackagedFilesPath("https://package.invalid");
    auto release = std::make_shared<bool>(false);
    // The test and the routine share release, so setting it later ends the wait inside the
    // coroutine.
    UnDestoryWrapper::fileDownload = [release](std::string, std::string path, std::shared_ptr<bool> ok) {
        return heldDownload(release, path, ok);
    };
    const std::size_t requests = syncDateRequests();
    QorVar::isFromCheckOut = true;
    navigate("SceneIndex");
    ASSERT_TRUE(runUntil([this] { return activeScene() == "SceneIndex"; }));
    // A few frames let the start step run while InitEnd is still held. The two checks that follow
    // prove that order: InitEnd has not run, yet the flag is already taken.
    step().frames(5);
    ASSERT_NE(currentScene(), nullptr);
    EXPECT_FALSE(currentScene()->InitEndRan());
    EXPECT_FALSE(QorVar::isFromCheckOut) << "the start step took the flag";
    *release = true;
    // By now the flag is false, so the redirect has to come from what the start step remembered.
    ASSERT_TRUE(waitForScene("SceneInspectionReport"));
    EXPECT_EQ(syncDateRequests(), requests);
    platform::setPackagedFilesPath(package());
}

TEST_F(SceneIndexTest, TheScheduleButtonsOpenTheDocumentsOfTheDataFolder) {
    ASSERT_TRUE(signIn());
    ui().tap("Schedule1Btn");
    ui().tap("Schedule2Btn");
    const std::string folder = FileTool::GetDirPath("pdf/");
    // The native side receives full paths in the order of the taps.
    EXPECT_EQ(fakes_.native->pdfs, (std::vector<std::string>{folder + "Standard_13_Schedule1_March_2009.pdf",
                                                            folder + "Standard_13_Schedule2_March_2009.pdf"}));
}

TEST_F(SceneIndexTest, BackAsksToLogOutAndYesReturnsToTheFilledSignInScreen) {
    ASSERT_TRUE(signIn());
    // Counted before the log-out, because returning to a filled sign-in screen could otherwise
    // start an automatic sign-in unnoticed.
    const std::size_t posts = server().log().forEndpoint("applogin").size();
    ui().tap("NavigationBar/BackButton");
    step().frames(2);
    EXPECT_EQ(boxMessage(), LoginTexts::LogOutQuestion);
    ASSERT_TRUE(answerBox("No"));
    step().frames(3);
    EXPECT_EQ(activeScene(), "SceneIndex");
    EXPECT_EQ(boxMessage(), "");

    ui().tap("NavigationBar/BackButton");
    step().frames(2);
    ASSERT_TRUE(answerBox("Yes"));
    ASSERT_TRUE(waitForScene("SceneLogin"));
    EXPECT_EQ(ui().text("AccountInput"), "driver1");
    EXPECT_EQ(ui().text("PasswordInput"), kDemoPassword);
    EXPECT_EQ(server().log().forEndpoint("applogin").size(), posts) << "no sign-in after a log-out";
    EXPECT_EQ(AppTool::GetString(std::string(ConstVar::KeyAccount), true), "driver1") << "the stored user stays";
}
