/*
 * The tests check that a request lives only as long as the component whose routine carries it.
 * Each one has the server delay its answers, waits until the requests have arrived there, and then
 * ends the owner by a scene change, a stop, a deactivation or a destruction. The running transfers
 * must drop at once or within a frame, and the callbacks must stay silent even after the server
 * has answered. The counters are captured by reference, so a late answer would show in them.
 */
#include "ServerApiTest.h"
#include "data/FileTool.h"
#include "fleet-server/Documents.h"
#include "fleet-server/FaultScript.h"
#include "platform/Paths.h"

using fleet::Fault;

namespace {

const char* kTokenBody = R"({"fid":null,"faccount":"driver1","ftoken":"","type":1})";

}  // namespace

class RequestOwnerTest : public ServerApiTest {
protected:
    void SetUp() override {
        ServerApiTest::SetUp();
        // The resource path is shared by the whole process, so the earlier value is kept for
        // TearDown. The scenes that the tests load by name come from the fixtures folder.
        previousResources_ = platform::resourcePath();
        platform::setResourcePath(std::string(VI_TEST_SOURCE_DIR) + "/tests/net/fixtures");
    }
    void TearDown() override {
        platform::setResourcePath(previousResources_);
        ServerApiTest::TearDown();
    }

    // Waits (running frames) until the server has received n requests for endpoint.
    bool arrived(const std::string& endpoint, std::size_t n) {
        // The log keeps all requests since the server started, so n is a running total and not a
        // number of new arrivals.
        return runUntil([&] { return server().log().forEndpoint(endpoint).size() >= n; });
    }

    std::string previousResources_;
};

TEST_F(RequestOwnerTest, ASceneChangeEndsTheScenesRequestsAndNotTheHosts) {
    bool loaded = false;
    platform::loadScene("SceneIndex", [&](bool ok) { loaded = ok; });
    ASSERT_TRUE(runUntil([&] { return loaded; }));
    // The component is added to the loaded scene's root, so it goes when the next scene replaces
    // this one. The host's node is marked to persist.
    auto& scene = engine().findRoot("SceneIndexRoot")->addComponent<RequestOwner>();

    // The fault covers any endpoint twice, once for each request below, so both are still waiting
    // when the scene changes.
    server().faults().script("*", Fault::delayed(std::chrono::milliseconds(400)), 2);
    int sceneAnswers = 0, hostAnswers = 0;
    scene.startRoutine(HttpUtil::postDataSync2(QorApi::getOdometerAndHourUrl, "101",
                                               [&](std::any, std::any) { ++sceneAnswers; }, 15));
    host_->startRoutine(HttpUtil::postDataSync(QorApi::setUserTokenUrl, kTokenBody, [&](std::any reply) {
        ++hostAnswers;
        EXPECT_EQ(text(reply), "true");
    }));
    // No frame has run yet: starting the routine is enough to start its transfer.
    EXPECT_EQ(WebRequest::runningCount(), 2);
    ASSERT_TRUE(arrived("getOdometerAndHour", 1));

    loaded = false;
    platform::loadScene("SceneTrip", [&](bool ok) { loaded = ok; });
    ASSERT_TRUE(runUntil([&] { return loaded; }));
    EXPECT_EQ(WebRequest::runningCount(), 1) << "the scene's transfer went with the scene";

    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(hostAnswers, 1);
    // Long after the server has answered the dropped request, nothing has come of it.
    ASSERT_TRUE(server().log().waitFor("getOdometerAndHour", 1, std::chrono::seconds(5)));
    runFor(std::chrono::milliseconds(50));
    EXPECT_EQ(sceneAnswers, 0);
}

TEST_F(RequestOwnerTest, StoppedDeactivatedOrDestroyedOwnersGetNoAnswer) {
    const struct {
        const char* how;
        std::function<void(RequestOwner&)> stop;
    } cases[] = {
        {"stopAllRoutines", [](RequestOwner& o) { o.stopAllRoutines(); }},
        {"node deactivated", [](RequestOwner& o) { o.node().setActive(false); }},
        {"node destroyed", [](RequestOwner& o) { o.node().destroy(); }},
    };
    // One counter names the nodes and gives the expected total of requests: the third case waits
    // for 3, since the log still holds the first two.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        auto& owner = platform::createNode("Owner" + std::to_string(n)).addComponent<RequestOwner>();
        server().faults().script("setUserToken", Fault::delayed(std::chrono::milliseconds(300)));
        int answers = 0;
        owner.startRoutine(HttpUtil::postDataSync(QorApi::setUserTokenUrl, kTokenBody, [&](std::any) { ++answers; }));
        ASSERT_TRUE(arrived("setUserToken", ++n));
        c.stop(owner);
        frames().frames(1);
        EXPECT_EQ(WebRequest::runningCount(), 0);
        ASSERT_TRUE(server().log().waitFor("setUserToken", n, std::chrono::seconds(5)));
        runFor(std::chrono::milliseconds(50));
        EXPECT_EQ(answers, 0);
    }
}

TEST_F(RequestOwnerTest, StoppingTheHostEndsItsDownloadsAndUploads) {
    const std::string attachments = FileTool::getAttachmentsPath();
    // The download needs its file on the server, the upload needs its file in the local folder.
    model().putFile(fleet::FileKind::Attachment, "held1photo.jpg", fleet::makeJpegPhoto(32, 32, 1));
    writeFile(attachments + "held2photo.jpg", "bytes");
    server().faults().script("*", Fault::delayed(std::chrono::milliseconds(300)), 3);
    int answers = 0;
    // The same function serves as success and failure callback, so either kind of answer would be
    // counted.
    auto count = [&](std::string) { ++answers; };
    HttpUtil::downAttachmentDataAsync(QorApi::downloadAttachDataUrl + "held1photo.jpg", attachments, count, count);
    HttpUtil::uploadAttachmentDataAsync1(QorApi::uploadAttachmentDataUrl, attachments, "held2photo.jpg", count, count);
    // This request is started on host_ directly, while the two attachment calls above use the host
    // given to HttpUtil::setHost. Stopping the one component must end all three.
    host_->startRoutine(HttpUtil::postDataSyncGzip(QorApi::downloadDataUrl5, "[]", [&](std::any) { ++answers; }, 240,
                                                   true, nullptr));
    EXPECT_EQ(WebRequest::runningCount(), 3);
    ASSERT_TRUE(runUntil([&] { return server().log().size() >= 3; }));

    host_->stopAllRoutines();
    EXPECT_EQ(WebRequest::runningCount(), 0) << "at once, not at the end of the frame";
    ASSERT_TRUE(server().log().waitFor("", 3, std::chrono::seconds(5)));
    runFor(std::chrono::milliseconds(50));
    EXPECT_EQ(answers, 0);
    // An abandoned download must not leave a file that could pass for a finished one.
    EXPECT_FALSE(std::filesystem::exists(attachments + "held1photo.jpg"));
}
