/*
 * Tests the persistent host frame by frame on fake time, with connectivity, scenes and sync
 * results supplied by the tests. The first part builds overlay nodes by hand and calls sortLayer
 * directly. The second runs the whole host: helpers move the device offline, online or into the
 * background, and the tests then read the recorded sync runs, dialogs, toasts and drawn texts.
 * Much of the state involved is static, such as the spinner count, the chosen server and the
 * probe, so the order of resetting, loading a scene and stepping frames matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PersistentHostFixture.h"
#include "data/ConstVar.h"
#include "host/VeskViewApi.h"

using namespace host_fixture;
using platform::ui::OverlayCommand;

namespace {

// ---- Overlay order ---------------------------------------------------------------------------

struct Overlay {
    std::string name;
    bool active = true;
    bool collapsed = false;  // scale 0 on one axis
};

// One row of the table: the overlays from back to front, the number of pending ShowLoading calls,
// and the order and canvas position expected after sorting.
struct OrderCase {
    std::string what;
    std::vector<Overlay> children;  // "Bar" is the progress bar, "Loading" the spinner
    int loading;
    std::vector<std::string> expectedOrder;
    bool expectedInFront;
};

// Builds a minimal hierarchy around an UnDestoryWrapper so that sorting can be checked without
// running the host's own frames.
class OverlayOrderTest : public PersistentHostTest {
protected:
    void SetUp() override {
        PersistentHostTest::SetUp();
        engine();
        platform::Node& root = platform::createNode("Host");
        canvas = &root.addComponent<platform::ui::Canvas>();
        overlayRoot = &platform::createNode("GameUiMain", &root);
        // A second child beside GameUiMain gives the overlay root somewhere to move: index 0 when
        // it is behind, 1 when it is in front.
        platform::createNode("CacheObj", &root);
        sorter = &root.addComponent<UnDestoryWrapper>();
        sorter->GameUiMain = overlayRoot;
    }

    std::vector<std::string> order() const {
        std::vector<std::string> names;
        for (platform::Node* child : overlayRoot->children()) names.push_back(child->name());
        return names;
    }

    // These point into nodes of the scene tree and own nothing.
    platform::ui::Canvas* canvas = nullptr;
    platform::Node* overlayRoot = nullptr;
    UnDestoryWrapper* sorter = nullptr;
};

TEST_F(OverlayOrderTest, FollowsTheTable) {
    // In each row a hidden bar or spinner ends at the back, with the spinner lowest if both are
    // hidden: Bar, Loading, Panel becomes Loading, Bar, Panel. The last flag tells whether some
    // bar, spinner, dialog, toast or editor is visible; a plain panel alone does not bring the
    // canvas forward.
    const std::vector<OrderCase> cases = {
        {"only a plain overlay: the canvas goes behind the scene",
         {{"Bar", false}, {"Loading", false}, {"Panel"}}, 0, {"Loading", "Bar", "Panel"}, false},
        {"spinner with a box open: the spinner stays where it is, the box comes up",
         {{"MessageBox0"}, {"Loading", false}, {"Bar", false}}, 1, {"Bar", "Loading", "MessageBox0"}, true},
        {"a box first and a toast after it: only the box is examined, and not raised",
         {{"Bar", false}, {"Loading", false}, {"MessageBox0"}, {"Panel"}, {"MessageView"}}, 0,
         {"Loading", "Bar", "MessageBox0", "Panel", "MessageView"}, true},
        {"a box first and an editor after it: not raised either",
         {{"Bar", false}, {"Loading", false}, {"MessageBox2"}, {"TextEdit"}}, 0,
         {"Loading", "Bar", "MessageBox2", "TextEdit"}, true},
        {"the progress bar comes to the front when no dialog is open",
         {{"Bar"}, {"Panel"}, {"Loading", false}}, 0, {"Loading", "Panel", "Bar"}, true},
        {"the progress bar stays under an open toast",
         {{"Bar"}, {"MessageView"}, {"Loading", false}}, 0, {"Loading", "Bar", "MessageView"}, true},
        {"the spinner comes to the front when nothing else is open",
         {{"Loading", false}, {"Panel"}, {"Bar", false}}, 2, {"Bar", "Panel", "Loading"}, true},
        {"the spinner stays under a showing progress bar",
         {{"Loading", false}, {"Bar"}, {"Panel"}}, 1, {"Loading", "Panel", "Bar"}, true},
        {"an editor first is raised when no toast is open",
         {{"Bar", false}, {"Loading", false}, {"TextEdit"}, {"Panel"}}, 0, {"Loading", "Bar", "Panel", "TextEdit"}, true},
        {"an editor first stays under a toast",
         {{"Bar", false}, {"Loading", false}, {"TextEdit"}, {"MessageView"}}, 0,
         {"Loading", "Bar", "TextEdit", "MessageView"}, true},
        {"a toast first is raised",
         {{"Bar", false}, {"Loading", false}, {"MessageView"}, {"Panel"}}, 0, {"Loading", "Bar", "Panel", "MessageView"},
         true},
        {"a collapsed box is not the first visible overlay",
         {{"Bar", false}, {"Loading", false}, {"MessageBox0", true, true}, {"Panel"}}, 0,
         {"Loading", "Bar", "MessageBox0", "Panel"}, false},
        {"an inactive toast counts for nothing",
         {{"Bar", false}, {"Loading", false}, {"MessageView", false}, {"Panel"}}, 0,
         {"Loading", "Bar", "MessageView", "Panel"}, false},
        {"names are compared exactly",
         {{"Bar", false}, {"Loading", false}, {"messagebox0"}}, 0, {"Loading", "Bar", "messagebox0"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (platform::Node* child : overlayRoot->children()) child->destroyNow();
        // The nodes of the previous row are destroyed, so the pointers to them must not survive
        // into this one.
        sorter->processBar = nullptr;
        sorter->LoadingView = nullptr;
        for (const auto& o : c.children) {
            platform::Node& n = platform::createNode(o.name, overlayRoot);
            n.setActive(o.active);
            // Zero on one axis is enough to make an overlay invisible although it is still active.
            if (o.collapsed) n.setLocalScale({0, 1, 1});
            if (o.name == "Bar") sorter->processBar = &n;
            if (o.name == "Loading") sorter->LoadingView = &n;
        }
        // The spinner count is static and would carry over from the previous row, so it is cleared
        // before this row's calls are counted.
        UnDestoryWrapper::HideLoading(true);
        for (int i = 0; i < c.loading; ++i) UnDestoryWrapper::ShowLoading();

        sorter->sortLayer();

        EXPECT_EQ(order(), c.expectedOrder);
        // The rows create the spinner inactive; sorting has to switch it on from the count alone.
        EXPECT_EQ(sorter->LoadingView->activeSelf(), c.loading > 0);
        EXPECT_EQ(canvas->sortingOrder(), c.expectedInFront ? 9999 : -9999);
        const platform::Vec3 scale = overlayRoot->localScale();
        // Behind the scene the root is also flattened to zero width, so its overlays are not
        // visible there.
        EXPECT_EQ(scale, c.expectedInFront ? (platform::Vec3{1, 1, 1}) : (platform::Vec3{0, 1, 1}));
        EXPECT_EQ(overlayRoot->siblingIndex(), c.expectedInFront ? 1 : 0);
    }
}

// ---- The running host ---------------------------------------------------------------------------

class HostLoopTest : public PersistentHostTest {
protected:
    double now() { return platform::time().realtime(); }

    // Takes the device offline and returns when the host has noticed.
    void goOffline() {
        platform::setReachability(platform::NetworkReachability::NotReachable);
        // The host learns of the change by polling in its frames, so setting the reachability
        // alone is not enough.
        step().frames(2);
        ASSERT_TRUE(host()._isOffLineMode);
    }
    // Brings it back so that the host notices after `seconds` offline (whole seconds, as it
    // counts them).
    void backOnlineAfter(int seconds) {
        // Aiming for the middle of a second keeps small frame errors from tipping the whole-second
        // count. With a start at 10 and 299 seconds offline, the target is 309.5.
        const double noticeAt = host()._beginOffLineTime + seconds + 0.5;
        platform::setReachability(platform::NetworkReachability::ReachableViaCarrierDataNetwork);
        // Stops two frames short of the target because the two frames below use up the remaining
        // time. The device is already reachable, but no frame runs during this jump, so the host
        // has not noticed yet.
        step().passRealTime(noticeAt - now() - 2 * step().frameNanos() / 1e9);
        step().frames(2);
        ASSERT_FALSE(host()._isOffLineMode);
        EXPECT_EQ(host()._endOffLineTime - host()._beginOffLineTime, seconds);
    }
    void inBackgroundFor(int seconds) {
        platform::application().notifyPause(true);
        const double back = host()._beginBackgroundTime + seconds + 0.5;
        // Time passes without frames, as for a paused app; the host has to work out the absence
        // from its two time stamps.
        step().passRealTime(back - now());
        platform::application().notifyPause(false);
        step().frames(1);
        EXPECT_EQ(host()._endBackgroundTime - host()._beginBackgroundTime, seconds);
    }

    std::vector<OverlayCommand> drawn() { return platform::ui::overlay().commands(); }
    const OverlayCommand* drawnWithText(const std::string& text) {
        // Static so that the returned pointer stays valid after the call. The next call replaces
        // the list, so a result must be used before then.
        static std::vector<OverlayCommand> last;
        last = drawn();
        for (const auto& c : last)
            if (c.text == text) return &c;
        return nullptr;
    }
};

TEST_F(HostLoopTest, BackOnlineTheHostAsksOrSynchronisesByTheOfflineTime) {
    struct Case {
        int seconds;
        bool box;
        bool sync;
    };
    load("SceneIndex");
    // The values sit on both sides of each limit: below 300 seconds nothing happens, from 300 to
    // 1199 the host asks, and from 1200 it synchronises without asking.
    for (const Case c : {Case{299, false, false}, Case{300, true, false}, Case{1199, true, false},
                         Case{1200, false, true}, Case{5000, false, true}}) {
        SCOPED_TRACE(std::to_string(c.seconds) + " s offline");
        sync_->runs.clear();
        // Removes the box a previous row may have left, so that an empty text below means that
        // none was raised.
        VeskViewApi::HideMessageBox(host().GameUiMain, 0);
        goOffline();
        backOnlineAfter(c.seconds);
        EXPECT_EQ(host()._offlineTime, 0);
        EXPECT_EQ(boxText(0), c.box ? std::string(ConstVar::OffLine5Tips) : "");
        // One entry of true means exactly one run, started as a full sync.
        EXPECT_EQ(sync_->runs, c.sync ? std::vector<bool>{true} : std::vector<bool>{});
        // Finishes the run, so the next row does not begin with a sync still pending.
        if (sync_->pending) sync_->answer("5");
    }
}

TEST_F(HostLoopTest, TheSyncDataButtonStartsAFullSyncAndLaterDoesNothing) {
    load("SceneIndex");
    for (const bool pressSync : {true, false}) {
        sync_->runs.clear();
        goOffline();
        // 600 seconds lies in the range where the host asks, so the dialog must be there.
        backOnlineAfter(600);
        platform::Node* node = openDialog(MessageBox::GetViewName(0));
        ASSERT_NE(node, nullptr);
        auto* box = node->getComponent<MessageBox>();
        EXPECT_EQ(box->SaveBtnTitle->text(), "Sync data");
        EXPECT_EQ(box->CacelBtnTitle->text(), "Later");
        // The click handlers are called directly with their own buttons, which bypasses input
        // handling.
        if (pressSync) box->_saveBtnCkick(box->SaveBtn);
        else box->_cancelBtnClick(box->CacelBtn);
        EXPECT_EQ(sync_->runs, pressSync ? std::vector<bool>{true} : std::vector<bool>{});
        // Both answers must close the dialog, not just the one that starts a sync.
        EXPECT_EQ(openDialog(MessageBox::GetViewName(0)), nullptr);
        if (sync_->pending) sync_->answer("5");
    }
}

TEST_F(HostLoopTest, OnTheLoginSceneTheOfflinePeriodEndsWithoutBoxOrSync) {
    load("SceneLogin");
    // One value from the asking range and one from the synchronising range; the login scene
    // suppresses both.
    for (const int seconds : {400, 1500}) {
        goOffline();
        backOnlineAfter(seconds);
        EXPECT_EQ(boxText(0), "");
        EXPECT_TRUE(sync_->runs.empty());
    }
}

TEST_F(HostLoopTest, BackFromTheBackgroundAFullSyncRunsOnlyAfterLongAndOnline) {
    load("SceneIndex");
    // One second below the limit and then exactly on it. Unlike an offline period, a shorter
    // absence has no asking range to test.
    inBackgroundFor(1199);
    EXPECT_TRUE(sync_->runs.empty());
    inBackgroundFor(1200);
    EXPECT_EQ(sync_->runs, std::vector<bool>{true});
    sync_->answer("5");
    EXPECT_EQ(host()._backgroundTime, 0);

    // Offline when it left: nothing, however long.
    sync_->runs.clear();
    goOffline();
    platform::application().notifyPause(true);
    // The network returns while the app is away, so what counts is the state at the moment of
    // leaving. 5000 seconds would otherwise be well past the limit.
    platform::setReachability(platform::NetworkReachability::ReachableViaCarrierDataNetwork);
    step().passRealTime(5000);
    platform::application().notifyPause(false);
    EXPECT_TRUE(sync_->runs.empty());

    // Nor on the login scene.
    load("SceneLogin");
    // Lets the host deal with the return to the network first. Clearing the runs afterwards leaves
    // only the background stay below to be measured.
    step().frames(3);
    sync_->runs.clear();
    inBackgroundFor(3000);
    EXPECT_TRUE(sync_->runs.empty());
}

// A probe that is answered the way the test says, one frame after it was sent.
struct ProbeScript {
    // Answers are used in order; once they run out, each further probe counts as reached.
    std::vector<bool> answers;
    // Entry i of both lists belongs to the same probe, which holds as long as probes do not
    // overlap.
    std::vector<double> sentAt, answeredAt;
    std::vector<std::string> urls;
};

// url and reached are taken by value because the routine outlives the call that starts it. The
// script is a plain pointer and must outlive the routine.
platform::Routine scriptedProbe(ProbeScript* script, std::string url, std::shared_ptr<bool> reached) {
    script->urls.push_back(url);
    script->sentAt.push_back(platform::time().realtime());
    co_await platform::nextFrame();
    // The number of answers already given is the index of this one, so it is read before the new
    // time is added.
    const std::size_t i = script->answeredAt.size();
    *reached = i < script->answers.size() ? script->answers[i] : true;
    script->answeredAt.push_back(platform::time().realtime());
}

TEST_F(HostLoopTest, OnALocalNetworkTheServerIsProbed30sAfterASuccessAnd10sAfterAFailure) {
    ProbeScript script;
    // With these answers the probes go out at about 30, 60, 70, 80 and 110 seconds, so 120 seconds
    // are enough for all five.
    script.answers = {true, false, false, true, true};
    UnDestoryWrapper::serverProbe = [&script](std::string url, std::shared_ptr<bool> reached) {
        return scriptedProbe(&script, std::move(url), std::move(reached));
    };
    platform::setReachability(platform::NetworkReachability::ReachableViaLocalAreaNetwork);
    load("SceneIndex");
    const double start = now();
    step().seconds(120);

    // The loops below index up to the fifth probe, so fewer must end the test here.
    ASSERT_GE(script.sentAt.size(), 5u);
    EXPECT_EQ(script.urls[0], QorApi::systimeUrl);
    const double frame = step().frameNanos() / 1e9;
    EXPECT_NEAR(script.sentAt[0] - start, 30, 4 * frame);  // the previous probe counts as reached
    // Each wait follows the answer at the same index: true gives 30, false 10, false 10, true 30.
    // It is measured from the answer, not from the sending.
    const std::vector<double> waits = {30, 10, 10, 30};
    for (std::size_t i = 0; i < waits.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(script.sentAt[i + 1] - script.answeredAt[i], waits[i], 3 * frame);
    }
    // Never two at once.
    for (std::size_t i = 0; i + 1 < script.sentAt.size(); ++i) EXPECT_GT(script.sentAt[i + 1], script.answeredAt[i]);
}

TEST_F(HostLoopTest, OnALocalNetworkAnUnreachableServerShowsTheBanner) {
    ProbeScript script;
    script.answers = {false, false, false, false};
    UnDestoryWrapper::serverProbe = [&script](std::string url, std::shared_ptr<bool> reached) {
        return scriptedProbe(&script, std::move(url), std::move(reached));
    };
    platform::setReachability(platform::NetworkReachability::ReachableViaLocalAreaNetwork);
    load("SceneIndex");
    // No probe has run yet, and until one fails the server is taken as reachable, so no banner is
    // due.
    step().frames(2);
    EXPECT_EQ(drawnWithText("<color='red'><size=35>Network not available</size></color>"), nullptr);

    // Long enough for the first probe at about 30 seconds and too short for the retry 10 seconds
    // after its failure, so exactly one answer is expected.
    step().seconds(31);
    ASSERT_EQ(script.answeredAt.size(), 1u);
    EXPECT_FALSE(AppTool::WIFIEnabled);
    EXPECT_NE(drawnWithText("<color='red'><size=35>Network not available</size></color>"), nullptr);
    EXPECT_TRUE(host()._isOffLineMode);

    // Off the local network the probe result no longer counts.
    platform::setReachability(platform::NetworkReachability::ReachableViaCarrierDataNetwork);
    // A change of network takes effect within frames, without waiting for another probe.
    step().frames(2);
    EXPECT_TRUE(AppTool::WIFIEnabled);
    EXPECT_EQ(drawnWithText("<color='red'><size=35>Network not available</size></color>"), nullptr);
}

TEST_F(HostLoopTest, TheTransportsProbeCountsAnyAnswerAsReachingTheServer) {
    platform::setReachability(platform::NetworkReachability::ReachableViaLocalAreaNetwork);
    load("SceneIndex");
    // The address is static, so it is kept here and put back at the end for later tests.
    const std::string table = QorApi::systimeUrl;
    writeFile(data() + "/getsyncdate", "2024-03-20 10:20:30");
    // serverProbe is not replaced in this test, so the host's own probe runs. A file address takes
    // the place of the server: a missing file is a failure, an existing one an answer.
    QorApi::systimeUrl = "file://" + data() + "/absent";
    // Covers the first probe at about 30 seconds, with some time for it to fail.
    step().seconds(32);
    EXPECT_FALSE(AppTool::WIFIEnabled);
    EXPECT_FALSE(host()._wifiEnabled);

    QorApi::systimeUrl = "file://" + data() + "/getsyncdate";
    // After a failure the next probe comes 10 seconds later, so 12 seconds include it.
    step().seconds(12);
    EXPECT_TRUE(AppTool::WIFIEnabled);
    EXPECT_TRUE(host()._wifiEnabled);
    QorApi::systimeUrl = table;
}

TEST_F(HostLoopTest, TheImmediatePassDrawsExactlyTheseTexts) {
    // The expected rectangles follow from this size: each starts at 2000 - 55 = 1945, the version
    // label is 1000 - 50 = 950 wide and the banner 1000 - 20 = 980.
    platform::screen().setSize(1000, 2000);
    const platform::ui::Color blue{0.3529412f, 0.60784316f, 0.7882353f, 1};
    struct Case {
        std::string scene;
        QorApi::WEB_SERVER server;
        bool online;
        std::vector<std::pair<OverlayCommand::Kind, std::string>> expected;
    };
    const std::string version = "<size=30>version:" + platform::appVersion() + "</size>";
    const std::string testVersion = "<size=30>tversion:" + platform::appVersion() + "</size>";
    const std::string banner = "<color='red'><size=35>Network not available</size></color>";
    const std::string troubleshoot = "<size=30>Troubleshoot</size>";
    // Both test servers give the tversion prefix. The troubleshoot button needs the login scene
    // and a connection; offline, the banner appears in its place.
    const std::vector<Case> cases = {
        {"SceneIndex", QorApi::WEB_SERVER::SERVER_Production, true, {{OverlayCommand::Kind::Label, version}}},
        {"SceneIndex", QorApi::WEB_SERVER::SERVER_TestRemote, true, {{OverlayCommand::Kind::Label, testVersion}}},
        {"SceneIndex", QorApi::WEB_SERVER::SERVER_TestLocal, false,
         {{OverlayCommand::Kind::Label, testVersion}, {OverlayCommand::Kind::Label, banner}}},
        {"SceneLogin", QorApi::WEB_SERVER::SERVER_Production, true,
         {{OverlayCommand::Kind::Label, version}, {OverlayCommand::Kind::Button, troubleshoot}}},
        {"SceneLogin", QorApi::WEB_SERVER::SERVER_Production, false,
         {{OverlayCommand::Kind::Label, version}, {OverlayCommand::Kind::Label, banner}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene + (c.online ? " online" : " offline") + " server " +
                     std::to_string(static_cast<int>(c.server)));
        QorApi::CurrentWebServer = c.server;
        platform::setReachability(c.online ? platform::NetworkReachability::ReachableViaCarrierDataNetwork
                                           : platform::NetworkReachability::NotReachable);
        load(c.scene);
        // Gives the host time to notice the new reachability and to draw with it.
        step().frames(2);
        std::vector<std::pair<OverlayCommand::Kind, std::string>> got;
        for (const auto& command : drawn()) got.emplace_back(command.kind, command.text);
        // Compares the whole list, so an additional text or a different drawing order fails too.
        EXPECT_EQ(got, c.expected);
        for (const auto& command : drawn()) {
            EXPECT_EQ(command.background, blue);
            EXPECT_TRUE(command.style.richText);
            if (command.text == version || command.text == testVersion) {
                EXPECT_EQ(command.rect, (platform::ui::Rect{20, 1945, 950, 50}));
                EXPECT_EQ(command.style.textColor, blue);
                EXPECT_EQ(command.style.alignment, platform::ui::TextAnchor::MiddleRight);
                EXPECT_EQ(command.style.fontStyle, platform::ui::FontStyle::BoldAndItalic);
                EXPECT_EQ(command.style.fontSize, 30);
                EXPECT_EQ(command.style.border, (platform::ui::RectOffset{10, 10, 10, 10}));
            } else if (command.text == banner) {
                EXPECT_EQ(command.rect, (platform::ui::Rect{20, 1945, 980, 50}));
                EXPECT_EQ(command.style.alignment, platform::ui::TextAnchor::MiddleLeft);
            } else {
                // What is neither a version label nor the banner is the troubleshoot button, as
                // the list comparison above has established.
                EXPECT_EQ(command.rect, (platform::ui::Rect{20, 1945, 200, 50}));
            }
        }
        // The tint is put back after the pass.
        EXPECT_EQ(platform::ui::overlay().backgroundColor(), (platform::ui::Color{1, 1, 1, 1}));
    }
}

TEST_F(HostLoopTest, SyncShowsEachResultInItsOwnWordsAndAlwaysRunsTheCallback) {
    struct Case {
        std::string result;
        bool flag;
        std::string toast;
    };
    // Result 4 is the one whose toast depends on the flag: it is reported when the flag is true
    // and kept silent when false. Unknown and empty results share one message.
    const std::vector<Case> cases = {
        {"0", true, ""},
        {"1", true, "Synchronization failed due to network issues."},
        {"2", false, "Synchronization failed due to permission issues."},
        {"3", true, "Synchronization failed due to program error."},
        {"4", true, "Data synchronization will not run due to network unreachable."},
        {"4", false, ""},
        {"5", true, ""},
        {"7", false, "Synchronization failed due to unknown error."},
        {"", true, "Synchronization failed due to unknown error."},
    };
    load("SceneTrip");
    for (const auto& c : cases) {
        SCOPED_TRACE("result \"" + c.result + "\" flag " + (c.flag ? "true" : "false"));
        // An empty message clears the previous toast, so a silent result cannot pass or fail on
        // old text.
        VeskViewApi::MessageView("", host().GameUiMain);
        sync_->runs.clear();
        int callbacks = 0;
        host().Sync(c.flag, [&] { ++callbacks; });
        EXPECT_EQ(sync_->runs, std::vector<bool>{c.flag});
        // The spinner is held from the start of the run until its answer, and each result must
        // release it, failures included.
        EXPECT_EQ(UnDestoryWrapper::_loadingCount, 1);
        sync_->answer(c.result);
        EXPECT_EQ(UnDestoryWrapper::_loadingCount, 0);
        EXPECT_EQ(callbacks, 1);
        EXPECT_EQ(toastText(), c.toast);
    }
    // The fake clock does not move between start and answer, so both times are equal and the
    // duration is zero.
    EXPECT_NE(logText().find("==>method unDestoryWrapper OnSynchronizeFromBack from 10:20:30 to 10:20:30 used 0min "
                             "and 0s at scene SceneTrip"),
              std::string::npos);
}

TEST_F(HostLoopTest, ADoneSyncStoresItsTimeAndShowsItOnTheMainMenu) {
    load("SceneIndex");
    platform::Node& labelNode = platform::createNode("SyncDate");
    // The label has to survive the later change of scene, because the host keeps a pointer to it.
    labelNode.persistAcrossScenes();
    auto& label = labelNode.addComponent<platform::ui::Text>();
    host().SyncDate = &label;
    // The clock starts at 10:20:30, so 65 seconds later it shows 10:21:35, the time expected
    // below.
    step().passRealTime(65);
    // A sync without a callback is allowed; completion must cope with the null.
    host().Sync(false, nullptr);
    sync_->answer("0");
    EXPECT_EQ(AppTool::GetString("LastAsyncTime"), "2024-03-20 10:21:35");
    EXPECT_EQ(label.text(), "2024-03-20 10:21:35");

    // On any other scene only the stored time changes.
    load("SceneTrip");
    // Emptied first, so that any write by the host on this scene would show.
    label.setText("");
    step().passRealTime(60);
    host().Sync(true, nullptr);
    sync_->answer("0");
    EXPECT_EQ(AppTool::GetString("LastAsyncTime"), "2024-03-20 10:22:35");
    EXPECT_EQ(label.text(), "");
}

TEST_F(HostLoopTest, WithoutASyncEngineSyncReportsAProgramError) {
    load("SceneTrip");
    // With no starter there is nothing to answer later, so Sync must finish within the call:
    // callback run, spinner released, and the same toast as for result 3.
    setSyncStarter(nullptr);
    int callbacks = 0;
    host().Sync(true, [&] { ++callbacks; });
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(UnDestoryWrapper::_loadingCount, 0);
    EXPECT_EQ(toastText(), "Synchronization failed due to program error.");
}

TEST_F(HostLoopTest, PerFrameSubscribersRunEveryFrameOnceInitialised) {
    load("SceneTrip");
    int frames = 0;
    // The connection is declared after the counter its callback refers to, so it is destroyed
    // first.
    platform::ScopedConnection c = host().OnPerFrame.connect([&] { ++frames; });
    step().frames(5);
    EXPECT_EQ(frames, 5);
}

}  // namespace
