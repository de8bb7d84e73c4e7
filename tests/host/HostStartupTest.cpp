/*
 * Drives the app's long-lived host object through start-up, the loading spinner, the battery
 * prompt, quitting and toasts. All tests but the counter one first load SceneLogin, then act on
 * the host through its pointer or its static functions. Several effects come a frame or more after
 * the call that causes them, so act, step the frames and then check, in that order. The fakes_
 * objects record what the app asked of the device, and the log text shows what start-up wrote.
 */
#include <gtest/gtest.h>

#include "PersistentHostFixture.h"
#include "data/ConstVar.h"

using namespace host_fixture;

namespace {

using HostStartupTest = PersistentHostTest;

// Keeps the pointer from the first load and compares it after two more loads and a direct Init().
// A repeated start-up would show as a different pointer, a second "Loading" child, a longer
// permission list or a second device description.
TEST_F(HostStartupTest, IsMadeFromItsTemplateAndInitialisedOnceAcrossSceneLoads) {
    load("SceneLogin");
    UnDestoryWrapper* first = QorVar::unDestoryWrapper;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(UnDestoryWrapper::Instance(), first);
    EXPECT_TRUE(UnDestoryWrapper::_inited);
    EXPECT_TRUE(first->node().persistent());

    // What the template gives the host.
    EXPECT_NE(first->RootScaler, nullptr);
    // ASSERT rather than EXPECT, because the child loop further down dereferences this pointer.
    ASSERT_NE(first->GameUiMain, nullptr);
    EXPECT_NE(first->CallApi, nullptr);
    EXPECT_NE(first->CheckAlertVisiable, nullptr);
    EXPECT_NE(first->processBar, nullptr);
    EXPECT_NE(first->CacheObjRectTf, nullptr);
    ASSERT_NE(first->LoadingView, nullptr);
    EXPECT_EQ(first->LoadingView->parent(), first->GameUiMain);
    EXPECT_EQ(first->_TroubleShootStyle.fontSize, 30);

    load("SceneIndex");
    load("SceneTrip");
    first->Init();  // a direct second call returns at once

    // Each of the three loads woke its scene, so the single results checked below come from the
    // host initialising once and not from scenes that never woke.
    EXPECT_EQ(SceneWake::wakes, 3);
    EXPECT_EQ(QorVar::unDestoryWrapper, first);
    EXPECT_EQ(UnDestoryWrapper::Instance(), first);
    EXPECT_EQ(platform::engine().findRoot("UnDestoryWrapper"), &first->node());
    int spinners = 0;
    // The comparison adds 1 for a child named "Loading" and 0 for others, so a spinner created
    // again by a later load would make the sum 2.
    for (platform::Node* child : first->GameUiMain->children()) spinners += child->name() == "Loading";
    EXPECT_EQ(spinners, 1);
    // Comparing the whole list checks order and repetition too: a second round of requests would
    // leave six entries instead of three.
    EXPECT_EQ(fakes_.permissions->requested,
              (std::vector<std::string>{"android.permission.READ_EXTERNAL_STORAGE",
                                        "android.permission.WRITE_EXTERNAL_STORAGE",
                                        "android.permission.MOUNT_UNMOUNT_FILESYSTEMS"}));
    // The start-up lines are Debug entries, below the file's threshold; the device
    // description is the one start-up entry of the file.
    const std::string log = logText();
    EXPECT_EQ(count(log, "Application start up at"), 0);
    EXPECT_EQ(count(log, "\"deviceModel\":"), 1) << log;
    EXPECT_EQ(platform::activeSceneName(), "SceneTrip");
    EXPECT_EQ(QorVar::currentSceneName(), "SceneTrip");
}

TEST_F(HostStartupTest, StartUpSettlesTheAppAndRebuildsTheEndpointsForTheServerInUse) {
    // The server must be chosen before the load, since start-up builds the endpoint addresses from
    // the value it finds then.
    QorApi::CurrentWebServer = QorApi::WEB_SERVER::SERVER_TestLocal;
    load("SceneLogin");

    EXPECT_EQ(QorApi::systimeUrl, QorApi::ServerBase(QorApi::WEB_SERVER::SERVER_TestLocal) + "/api/appapi/getsyncdate");
    EXPECT_TRUE(platform::application().runInBackground());
    EXPECT_TRUE(platform::application().screenNeverSleeps());
    EXPECT_EQ(platform::engine().targetFrameRate(), 60);
    EXPECT_TRUE(platform::screen().fullScreen());
    // The engine's warnings reach the log file from now on.
    platform::engineLog(platform::LogType::Warning, "a warning of the engine");
    EXPECT_NE(logText().find("a warning of the engine"), std::string::npos);
}

TEST_F(HostStartupTest, LoadingCounterNeverGoesBelowZeroAndHideAllClearsIt) {
    struct Case {
        int shows;
        std::vector<bool> hides;  // each a HideLoading(hideAll)
        int expected;
    };
    // Three shows and two single hides leave 3 - 2 = 1. One show and three hides stop at 0 instead
    // of reaching -2. After two shows, the hide-all clears the count and the single hide that
    // follows must leave it at 0.
    const std::vector<Case> cases = {
        {0, {false}, 0},
        {3, {true}, 0},
        {3, {false, false}, 1},
        {1, {false, false, false}, 0},
        {2, {true, false}, 0},
    };
    for (const auto& c : cases) {
        // The counter is static and keeps its value from one case to the next, so each case clears
        // it first.
        UnDestoryWrapper::HideLoading(true);
        for (int i = 0; i < c.shows; ++i) UnDestoryWrapper::ShowLoading();
        for (bool all : c.hides) UnDestoryWrapper::HideLoading(all);
        EXPECT_EQ(UnDestoryWrapper::_loadingCount, c.expected) << c.shows << " shows";
    }
}

TEST_F(HostStartupTest, TheSpinnerShowsWhileTheCounterIsOneOrMore) {
    load("SceneLogin");
    platform::Node* spinner = host().LoadingView;
    ASSERT_NE(spinner, nullptr);
    // Three shows less two hides leave 1, so the spinner must still be active; the third hide
    // brings the count to 0. A frame is run before each look, so the change may come in the next
    // update.
    for (int i = 0; i < 3; ++i) UnDestoryWrapper::ShowLoading();
    UnDestoryWrapper::HideLoading(false);
    UnDestoryWrapper::HideLoading(false);
    step().frames(1);
    EXPECT_TRUE(spinner->activeSelf());
    UnDestoryWrapper::HideLoading(false);
    step().frames(1);
    EXPECT_FALSE(spinner->activeSelf());
}

TEST_F(HostStartupTest, ShowsNoBoxWhenAlreadyExemptFromBatteryOptimisation) {
    fakes_.native->ignoringBatteryOptimizations = true;
    load("SceneLogin");
    // Gives a late box or request three frames to turn up, so the empty results are not just read
    // too early.
    step().frames(3);
    EXPECT_EQ(boxText(2), "");
    EXPECT_EQ(fakes_.native->batteryRequests, 0);
}

TEST_F(HostStartupTest, AsksForTheExemptionAfterTheBoxIsAnswered) {
    fakes_.native->ignoringBatteryOptimizations = false;
    load("SceneLogin");
    EXPECT_EQ(boxText(2),
              "Battery optimization may cause the app to freeze.  Please tap on \"Allow\" on the next popup to turn it "
              "off.");
    // Showing the box must not send the request by itself; only the answer below may.
    EXPECT_EQ(fakes_.native->batteryRequests, 0);

    platform::Node* box = openDialog(MessageBox::GetViewName(2));
    ASSERT_NE(box, nullptr);
    auto* messageBox = box->getComponent<MessageBox>();
    ASSERT_NE(messageBox, nullptr);
    EXPECT_EQ(messageBox->SaveBtnTitle->text(), "OK");
    // Calls the button's handler directly, so the test needs no simulated touch.
    messageBox->_saveBtnCkick(messageBox->SaveBtn);
    EXPECT_EQ(fakes_.native->batteryRequests, 0);  // after the current frame, not within the tap
    step().frames(3);
    EXPECT_EQ(fakes_.native->batteryRequests, 1);
    EXPECT_EQ(boxText(2), "");
}

TEST_F(HostStartupTest, AfterExitAppNothingReachesTheHostAndTheAppQuits) {
    load("SceneLogin");
    // The reference is taken before ExitApp() because Instance() returns null afterwards, while
    // ShouldExit still has to be read from the object.
    UnDestoryWrapper& h = host();
    h.ExitApp();
    EXPECT_TRUE(h.ShouldExit);
    EXPECT_EQ(UnDestoryWrapper::Instance(), nullptr);
    EXPECT_TRUE(platform::application().quitAsked());
    step().frames(1);  // the quit notification goes out at the end of this frame
    EXPECT_TRUE(platform::application().quitAnnounced());
    EXPECT_TRUE(UnDestoryWrapper::_applicationIsQuitting);
}

TEST_F(HostStartupTest, AQuitStartedElsewhereEndsTheAppThroughExitApp) {
    load("SceneLogin");
    platform::application().quit();
    // quit() alone leaves the flag unset; it changes only once the frame has run, and ShouldExit
    // then shows that the host took part in the exit.
    EXPECT_FALSE(UnDestoryWrapper::_applicationIsQuitting);
    step().frames(1);
    EXPECT_TRUE(UnDestoryWrapper::_applicationIsQuitting);
    EXPECT_EQ(UnDestoryWrapper::Instance(), nullptr);
    EXPECT_TRUE(host().ShouldExit);
}

TEST_F(HostStartupTest, ToastsGoOnTheOverlayRootAndNowhereWithoutOne) {
    load("SceneLogin");
    host().alert("saved");
    EXPECT_EQ(toastText(), "saved");

    // The root is removed for one call only and then put back. The text still being "saved" shows
    // that the second message did not replace the first.
    platform::Node* root = host().GameUiMain;
    host().GameUiMain = nullptr;
    host().alertError("not shown");
    host().GameUiMain = root;
    EXPECT_EQ(toastText(), "saved");
}

}  // namespace
