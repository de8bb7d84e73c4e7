// A photo downloaded while the app runs gets its thumbnail: the host installs the image
// helpers' writer when it is made, not only the tests.
#include <chrono>
#include <thread>

#include "PersistentHostFixture.h"
#include "data/AppConfig.h"
#include "fleet-server/Documents.h"
#include "fleet-server/FleetServer.h"
#include "host/Picture.h"
#include "net/HttpUtil.h"

namespace {

using host_fixture::PersistentHostTest;

// The local server outlives the base fixture's teardown: it is stopped after
// PersistentHostTest::TearDown and before the server settings are reset.
class PhotoThumbnailTest : public PersistentHostTest {
protected:
    // The server starts before its address and certificate path are handed to AppConfig. The first
    // two bases are .invalid names, which never resolve, so a request sent to one of them by
    // mistake fails instead of leaving the machine.
    void SetUp() override {
        PersistentHostTest::SetUp();
        server_ = std::make_unique<fleet::FleetServer>();
        server_->start();
        AppConfig::setServerBases("https://fleet.invalid", "https://fleet-test.invalid", server_->baseUrl());
        AppConfig::setServerCaFile(server_->caCertPath().string());
        QorApi::CurrentWebServer = QorApi::WEB_SERVER::SERVER_TestLocal;
    }
    void TearDown() override {
        PersistentHostTest::TearDown();
        server_->stop();
        AppConfig::resetServerSettings();
    }
    std::unique_ptr<fleet::FleetServer> server_;
};

TEST_F(PhotoThumbnailTest, ADownloadedPhotoIsStoredWithItsThumbnail) {
    load("SceneLogin");  // makes the host, as the first scene of a run does
    const std::string name = "0a1b2cphoto.jpg";
    const std::string photo = fleet::makeJpegPhoto(1600, 1200, 3);
    server_->model().putFile(fleet::FileKind::Attachment, name, photo);

    std::vector<std::string> stored, failed;
    // The path ends in a separator: the file names below are appended to it directly.
    const std::string folder = FileTool::getAttachmentsPath();
    HttpUtil::downAttachmentDataAsync(
        QorApi::downloadAttachDataUrl + name, folder, [&](std::string n) { stored.push_back(n); },
        [&](std::string n) { failed.push_back(n); });
    // Each pass runs one engine frame and then gives the transfer a millisecond of real time. The
    // first callback of either kind ends the loop, and the 20 seconds keep a stuck transfer from
    // hanging the run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (stored.empty() && failed.empty() && std::chrono::steady_clock::now() < deadline) {
        step().frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // A failure or a timeout leaves this list empty, so the test stops here before it reads files
    // that were not written.
    ASSERT_EQ(stored, std::vector<std::string>{name});
    EXPECT_EQ(readFile(folder + name), photo);
    const std::string small = readFile(folder + "0a1b2cphoto_small.jpg");
    const auto thumbnail = PictureCodec::Decode(std::vector<std::uint8_t>(small.begin(), small.end()));
    ASSERT_TRUE(thumbnail.has_value()) << "no thumbnail beside the photo";
    // The 1600 by 1200 photo comes out at half size with its 4:3 shape kept.
    EXPECT_EQ(thumbnail->width, 800);
    EXPECT_EQ(thumbnail->height, 600);
}

}  // namespace
