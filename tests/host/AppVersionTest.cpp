// The version check, the push client's start and the registrations, against the stand-in
// fleet server, with the platform kind and the push client of the device doubles.
#include <boost/json.hpp>

#include "FleetServerHostTest.h"
#include "data/AppConfig.h"
#include "host/SceneBase.h"
#include "host/SceneData.h"
#include "net/TAppVersion.h"
#include "platform/Paths.h"

using host_fixture::FleetServerHostTest;

namespace {

// The box text is compared whole, so the curly apostrophes and the double spaces in these two
// constants matter.
constexpr const char* kCompulsory =
    "here’s a new version available.  Update is required to continue.  Please go to the app store to update it.  Do "
    "you want to update now?";
constexpr const char* kOptional =
    "There’s a new version available, please go to the app store to update it.  Do you want to update now?";

constexpr const char* kPushId = "4f2a1c3e-0b6d-4e8a-9c7f-1d2e3f4a5b6c";

// The app's version with its last part moved by delta ("1.2.9" and 1 give "1.2.10").
std::string shiftedVersion(int delta) {
    std::string version = platform::appVersion();
    // Without a dot, rfind gives npos and npos + 1 wraps to 0, so the whole version is taken as
    // its last part: "7" and 1 give "8". That last part must start with a number, or stoi throws.
    const auto dot = version.rfind('.');
    const int last = std::stoi(version.substr(dot + 1));
    return version.substr(0, dot + 1) + std::to_string(last + delta);
}

}  // namespace

// Parts are compared as numbers from the left: "1.2.10" beats "1.2.9" because 10 > 9, though as
// text it would sort first. "1.3" against "1.2.9" is not newer, since two parts face three.
TEST(AppVersionCompare, NewerOnlyWithTheSamePartsAndALargerFirstDifference) {
    struct Case {
        const char* server;
        const char* app;
        bool newer;
    };
    for (const Case& c : {Case{"1.2.10", "1.2.9", true}, Case{"1.3", "1.2.9", false}, Case{"1.2.9", "1.2.9", false},
                          Case{"1.2.8", "1.2.9", false}, Case{"2.0.0", "1.9.9", true}, Case{"1.10.0", "1.9.0", true}}) {
        TAppVersion version;
        version.late_version = c.server;
        EXPECT_EQ(version.isNew(c.app), c.newer) << c.server << " against " << c.app;
    }
}

class AppVersionTest : public FleetServerHostTest {
protected:
    void SetUp() override {
        FleetServerHostTest::SetUp();
        // The id and the store pages must be known before a scene loads, as loading the login
        // scene starts the push client. PushStartTest replaces them again for its own cases.
        AppConfig::setPushAndStore(kPushId, "https://store.invalid/iphone-app",
                                   "https://store.invalid/android-app");
    }
    void TearDown() override {
        // The platform kind outlives the fixture, so it is put back here; otherwise a test that
        // ran as a phone would leave the next one running as a phone too.
        platform::setRuntimePlatform(platform::RuntimePlatform::Other);
        FleetServerHostTest::TearDown();  // resets the push id and store pages with the bases
    }

    // The kind is set before the scene loads, because the scene's start already acts on it. A
    // failed ASSERT in here leaves only this helper, and the test body goes on.
    void start(platform::RuntimePlatform kind) {
        platform::setRuntimePlatform(kind);
        load("SceneLogin");
        startServer("2024-03-20 10:20:30");
        ASSERT_TRUE(waitForIdle());
    }

    // Runs the check until a box is open, or for a while after the server had the request (the
    // check is exempt from idle, so idle says nothing about it).
    void check() {
        // The server's log keeps the requests of earlier checks, so a new one shows only as a rise
        // above this count.
        const size_t before = requests();
        host().CheckAppVersion();
        // The wait ends at the box or at the logged request, whichever comes first. With neither,
        // as when the server is stopped, it gives up after five seconds and asked is false.
        const bool asked = runUntil([&] { return openDialog(MessageBox::GetViewName(0)) != nullptr || requests() > before; },
                                    std::chrono::seconds(5));
        // A logged request does not mean that the answer has been handled, so half a second more
        // lets a box appear. Without it, a test that expects no box could pass too early.
        if (!openDialog(MessageBox::GetViewName(0))) runFor(std::chrono::milliseconds(asked ? 500 : 0));
    }
    size_t requests() {
        size_t n = 0;
        // The comparison adds 1 for a matching entry and 0 for another.
        for (const auto& entry : server().log().entries()) n += entry.endpoint == "getLateAppVersion";
        return n;
    }
    MessageBox* box() {
        platform::Node* node = openDialog(MessageBox::GetViewName(0));
        return node ? node->getComponent<MessageBox>() : nullptr;
    }
    std::vector<fleet::RecordedPost> posts(const std::string& endpoint) {
        return model().posts(endpoint);
    }
    // The posts pile up over a test, so n is a running total and not the number of new ones. The
    // loading count must also be back at zero, so the caller does not go on while a load is still
    // counted.
    bool waitForPosts(const std::string& endpoint, size_t n) {
        return runUntil([&] { return posts(endpoint).size() >= n && UnDestoryWrapper::_loadingCount == 0; });
    }
};

// The platform number picks the entry in the server's version table: 0 for IPhone, 1 for Android,
// 2 for Other. Tag 1 makes the update compulsory, with "Exit App" as second button, and tag 0
// optional, with "No".
struct OfferCase {
    platform::RuntimePlatform kind;
    int platformNumber;
    int updateTag;
    bool pressYes;
    const char* text;
    const char* secondButton;
    const char* storePage;  // opened by "Yes"; "" nothing
    bool quits;
};

class AppVersionOfferTest : public AppVersionTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(AppVersionOfferTest, OffersTheStoreByTheUpdateTagAndAnswersTheButtons) {
    const OfferCase& c = GetParam();
    start(c.kind);
    model().setAppVersion(c.platformNumber, shiftedVersion(1), c.updateTag);
    // For Android, (1 + 1) % 3 writes entry 2; for Other, (2 + 1) % 3 wraps to entry 0. Its tag 2
    // is expected by no case, so it serves to show that the app reads its own entry.
    model().setAppVersion((c.platformNumber + 1) % 3, shiftedVersion(1), 2);  // another platform's entry
    check();
    MessageBox* messageBox = box();
    ASSERT_NE(messageBox, nullptr);
    EXPECT_EQ(messageBox->MessageText->text(), c.text);
    EXPECT_EQ(messageBox->SaveBtnTitle->text(), "Yes");
    EXPECT_EQ(messageBox->CacelBtnTitle->text(), c.secondButton);
    if (c.pressYes) messageBox->_saveBtnCkick(messageBox->SaveBtn);
    else messageBox->_cancelBtnClick(messageBox->CacelBtn);
    // An empty storePage must become an empty list; a list holding one empty string would mean
    // that a page had been opened.
    EXPECT_EQ(fakes_.urls->opened, c.storePage[0] ? std::vector<std::string>{c.storePage} : std::vector<std::string>{});
    EXPECT_EQ(platform::application().quitAsked(), c.quits);
    EXPECT_EQ(UnDestoryWrapper::_loadingCount, 0);
    // The closed box is looked for only after two more frames, and only where the app goes on
    // running.
    if (!c.quits) {
        step().frames(2);
        EXPECT_EQ(box(), nullptr);
    }
}

// Quitting needs a phone, tag 1 and the second button together: on Other the same button asks for
// no quit. "Yes" opens the page of the phone's own store, even for a compulsory update, and on
// Other opens nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppVersionOfferTest,
    ::testing::Values(
        OfferCase{platform::RuntimePlatform::Android, 1, 1, false, kCompulsory, "Exit App", "", true},
        OfferCase{platform::RuntimePlatform::IPhone, 0, 1, false, kCompulsory, "Exit App", "", true},
        OfferCase{platform::RuntimePlatform::Other, 2, 1, false, kCompulsory, "Exit App", "", false},
        OfferCase{platform::RuntimePlatform::Android, 1, 1, true, kCompulsory, "Exit App",
                  "https://store.invalid/android-app", false},
        OfferCase{platform::RuntimePlatform::IPhone, 0, 0, true, kOptional, "No", "https://store.invalid/iphone-app",
                  false},
        OfferCase{platform::RuntimePlatform::Android, 1, 0, false, kOptional, "No", "", false},
        OfferCase{platform::RuntimePlatform::Other, 2, 0, true, kOptional, "No", "", false}));

TEST_F(AppVersionTest, SaysNothingWhenTheServerHasNothingNewerOrAnswersBadly) {
    struct Case {
        const char* what;
        std::function<void(fleet::FleetServer&)> arrange;
    };
    // All cases share one running app and server. The stopped server has to come last, since
    // nothing starts it again and the cases before it need its answers. The unknown tag comes with
    // a newer version, so there the tag alone keeps the box away.
    const Case cases[] = {
        {"same version", [](fleet::FleetServer& s) { s.model().setAppVersion(2, platform::appVersion(), 1); }},
        {"older version", [](fleet::FleetServer& s) { s.model().setAppVersion(2, shiftedVersion(-1), 1); }},
        {"more parts", [](fleet::FleetServer& s) { s.model().setAppVersion(2, platform::appVersion() + ".1", 1); }},
        {"unknown tag", [](fleet::FleetServer& s) { s.model().setAppVersion(2, shiftedVersion(1), 7); }},
        {"server down", [](fleet::FleetServer& s) { s.stop(); }},
    };
    start(platform::RuntimePlatform::Other);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange(server());
        check();
        // No box alone would not be enough: the loading count must be back at zero too, or a
        // failed check would leave the app counted as loading.
        EXPECT_EQ(box(), nullptr);
        EXPECT_EQ(UnDestoryWrapper::_loadingCount, 0);
        EXPECT_FALSE(platform::application().quitAsked());
    }
}

struct PushCase {
    platform::RuntimePlatform kind;
    const char* appId;
    int starts;
};

class PushStartTest : public AppVersionTest, public ::testing::WithParamInterface<PushCase> {};

TEST_P(PushStartTest, PushStartsOnPhonesWithAnIdOnly) {
    const PushCase& c = GetParam();
    // Kind and id must both be in place before the load, because the client is started during it;
    // a later change would not reach this start.
    platform::setRuntimePlatform(c.kind);
    AppConfig::setPushAndStore(c.appId, "", "");
    load("SceneLogin");  // Init starts the client
    EXPECT_EQ(fakes_.push->starts, c.starts);
    // Options and handlers are looked at only after a start, so the cases without one end here.
    if (!c.starts) return;
    EXPECT_EQ(fakes_.push->options.appId, c.appId);
    EXPECT_TRUE(fakes_.push->options.verboseLogging);
    EXPECT_TRUE(fakes_.push->options.showInFront);
    EXPECT_NE(logText().find("pushState==>fake push client"), std::string::npos);
    // The handlers reach the host.
    fakes_.push->handlers.received(platform::PushNotification{"Trailer 12 is due", "alert", std::nullopt, ""});
    EXPECT_EQ(UnDestoryWrapper::extraMessage, "Notification received with text: Trailer 12 is due");
    // A button id takes precedence over the text: "later" is reported although the notification
    // has a text as well. With an empty id, as in the next call, the text is reported instead.
    fakes_.push->handlers.opened(platform::PushNotification{"Trailer 12 is due", "alert", "{}", "later"});
    EXPECT_EQ(UnDestoryWrapper::extraMessage, "Pressed ButtonId: later");
    fakes_.push->handlers.opened(platform::PushNotification{"Trailer 12 is due", "alert", std::nullopt, ""});
    EXPECT_EQ(UnDestoryWrapper::extraMessage, "Notification opened with text: Trailer 12 is due");
}

INSTANTIATE_TEST_SUITE_P(Cases, PushStartTest,
                         ::testing::Values(PushCase{platform::RuntimePlatform::Android, kPushId, 1},
                                           PushCase{platform::RuntimePlatform::IPhone, kPushId, 1},
                                           PushCase{platform::RuntimePlatform::Other, kPushId, 0},
                                           PushCase{platform::RuntimePlatform::Android, "", 0}));

TEST_F(AppVersionTest, RegistrationSendsTheUserIdOrEmptyTextWithoutAToken) {
    start(platform::RuntimePlatform::Android);
    struct Case {
        std::string userId, token, expectedToken;
    };
    // This running total is raised before each wait, so the removal further down waits for the
    // third post and cannot be satisfied by an earlier one.
    size_t sent = 0;
    // The token only decides whether there is anything to register: with one, the user id is what
    // goes out as ftoken; without one, ftoken is empty although the user id is known.
    for (const Case& c : {Case{"push-user-7", "device-token", "push-user-7"}, Case{"push-user-7", "", ""}}) {
        fakes_.push->userId = c.userId;
        fakes_.push->token = c.token;
        host().AddPushUser("driver1");
        ASSERT_TRUE(waitForPosts("setUserToken", ++sent));
        const auto record = boost::json::parse(posts("setUserToken").back().body).as_object();
        EXPECT_EQ(record.at("faccount").as_string(), "driver1");
        EXPECT_EQ(record.at("ftoken").as_string(), c.expectedToken);
        EXPECT_EQ(record.at("type").to_number<int>(), 1);
    }
    // Removal uses the same endpoint as registration and differs by its empty ftoken.
    host().RemovePushUser("driver1");
    ASSERT_TRUE(waitForPosts("setUserToken", ++sent));
    const auto removal = boost::json::parse(posts("setUserToken").back().body).as_object();
    EXPECT_EQ(removal.at("ftoken").as_string(), "");
    EXPECT_EQ(UnDestoryWrapper::_loadingCount, 0);

    host().UploadUserAppVersion("driver1");
    ASSERT_TRUE(waitForPosts("setUserAppVersion", 1));
    const auto version = boost::json::parse(posts("setUserAppVersion").back().body).as_object();
    EXPECT_EQ(version.at("faccount").as_string(), "driver1");
    EXPECT_EQ(version.at("current_version").as_string(), platform::appVersion());
    EXPECT_EQ(version.at("platform").to_number<int>(), 1);
    EXPECT_EQ(UnDestoryWrapper::_loadingCount, 0);
}

TEST_F(AppVersionTest, NothingIsSentOffTheCasesThatSendNothing) {
    start(platform::RuntimePlatform::Android);
    host().AddPushUser("");
    host().UploadUserAppVersion("");
    platform::setReachability(platform::NetworkReachability::NotReachable);
    // The connection status is refreshed after each change of reachability, so that the app works
    // with the new state in the calls that follow.
    AppTool::RefreshNetConnectionStatus();
    host().AddPushUser("driver1");
    host().RemovePushUser("driver1");
    host().UploadUserAppVersion("driver1");
    // The network comes back before the kind changes, so that the calls below are held back by the
    // platform and not by a missing connection.
    platform::setReachability(platform::NetworkReachability::ReachableViaCarrierDataNetwork);
    AppTool::RefreshNetConnectionStatus();
    platform::setRuntimePlatform(platform::RuntimePlatform::Other);
    host().AddPushUser("driver1");
    host().RemovePushUser("driver1");
    // Emptiness proves something only once the app is idle; a post still on its way would
    // otherwise be missed.
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(posts("setUserToken").empty());
    EXPECT_TRUE(posts("setUserAppVersion").empty());
    EXPECT_EQ(UnDestoryWrapper::_loadingCount, 0);

    // On the desktop the version report goes without a platform.
    host().UploadUserAppVersion("driver1");
    ASSERT_TRUE(waitForPosts("setUserAppVersion", 1));
    const auto version = boost::json::parse(posts("setUserAppVersion").back().body).as_object();
    EXPECT_TRUE(!version.contains("platform") || version.at("platform").is_null());
}

TEST_F(AppVersionTest, TheSubscriptionObserverRegistersUnlessTheLoginFlagSaysNot) {
    struct Case {
        std::optional<std::string> flag;  // on a login scene with a scene record; none: a plain scene
        bool registers;
    };
    // An absent flag, an empty one and "1" let the registration through; "0", "2", "-3" and the
    // non-number "x1" stop it.
    const Case cases[] = {{std::nullopt, true}, {"", true}, {"1", true}, {"0", false},
                          {"2", false},         {"-3", false}, {"x1", false}};
    start(platform::RuntimePlatform::IPhone);
    fakes_.push->userId = "push-user-7";
    fakes_.push->token = "device-token";
    // A login scene with its navigation record, standing in until the real one exists.
    auto& root = *host().CurrentScene.get();
    auto* scene = &root.node().addComponent<SceneBase>();
    scene->SceneName = "SceneLogin";
    scene->SceneData = std::make_shared<SceneData>();
    scene->Account(std::string("driver1"));
    host().CurrentScene = scene;
    size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag ? "flag \"" + *c.flag + "\"" : std::string("flag absent"));
        // The cases share one scene record, so the flag of the case before must go, or an absent
        // flag could not be tested.
        scene->SceneData->ReceiveParams.clear();
        if (c.flag) scene->SceneData->SetReceiceData("flag", *c.flag);
        host().PushSubscriptionObserver({false, ""}, {true, "push-user-7"});
        // The total must match exactly after each case, running 1, 2, 3 and then staying at 3, so
        // a post too many fails as surely as a missing one.
        if (c.registers) ++sent;
        ASSERT_TRUE(waitForIdle());
        ASSERT_TRUE(runUntil([] { return UnDestoryWrapper::_loadingCount == 0; }));
        EXPECT_EQ(posts("setUserToken").size(), sent);
    }
    // Not subscribed, or no user id: nothing.
    host().PushSubscriptionObserver({true, "push-user-7"}, {false, "push-user-7"});
    host().PushSubscriptionObserver({false, ""}, {true, ""});
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(posts("setUserToken").size(), sent);
}
