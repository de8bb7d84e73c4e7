// The camera panel: the turning of the taken picture, the choice of the back and front camera,
// its notices, the signature strip, and the two files a photo leaves in the attachments folder.
#include <gtest/gtest.h>

#include <set>

#include "PhotosTestSupport.h"
#include "data/Base64.h"
#include "platform/ui/UiDriver.h"
#include "widgets/PhotoFiles.h"

using platform::ui::Color32;
using platform::ui::Texture;

namespace {

// A picture whose pixel (x, y) tells where it is: red x, green y (as the camera pattern).
std::shared_ptr<Texture> numbered(int w, int h) {
    auto t = std::make_shared<Texture>(w, h);
    platform::fillPattern(*t);
    return t;
}

bool isJpeg(const std::vector<std::uint8_t>& b) { return b.size() > 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff; }

}  // namespace

// Every feed pixel (i, j) of a 4 x 3 picture lands exactly once in the 3 x 4 result, where the
// table of its platform and camera puts it.
TEST(CameraTurnTest, EachTableRowMovesEveryPixelOnceToItsPlace) {
    constexpr int W = 4, H = 3;
    struct Row {
        const char* name;
        bool android;
        bool front;
        int (*x)(int i, int j);
        int (*y)(int i, int j);
    };
    const Row rows[] = {
        {"Android back", true, false, [](int, int j) { return j; }, [](int i, int) { return W - 1 - i; }},
        {"Android front", true, true, [](int, int j) { return j; }, [](int i, int) { return i; }},
        {"other back", false, false, [](int, int j) { return j; }, [](int i, int) { return W - 1 - i; }},
        {"other front", false, true, [](int, int j) { return H - 1 - j; }, [](int i, int) { return W - 1 - i; }},
    };
    const auto feed = numbered(W, H);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto turned = CameraView::TurnPicture(*feed, row.android, row.front);
        ASSERT_EQ(turned->width(), H);
        ASSERT_EQ(turned->height(), W);
        std::set<std::pair<int, int>> targets;
        for (int j = 0; j < H; ++j)
            for (int i = 0; i < W; ++i) {
                const int x = row.x(i, j), y = row.y(i, j);
                targets.insert({x, y});
                EXPECT_EQ(turned->pixel(x, y), platform::patternPixel(i, j)) << "feed pixel " << i << "," << j;
            }
        EXPECT_EQ(targets.size(), std::size_t(W * H)) << "no target pixel is written twice";
    }
    // The worked example: the Android back camera puts (0, 0) at (0, 3) and (3, 2) at (2, 0).
    const auto back = CameraView::TurnPicture(*feed, true, false);
    EXPECT_EQ(back->pixel(0, 3), platform::patternPixel(0, 0));
    EXPECT_EQ(back->pixel(2, 0), platform::patternPixel(3, 2));
}

// The strip is 12 / 57 of the width high, in single precision, its lower edge at
// (height - h) div 2 counted from the bottom row; wider or higher than 570 x 120 it is resampled.
TEST(SignatureStripTest, HeightPlaceAndResampling) {
    struct Case {
        int w, h;
        int stripHeight;
        int bottom;
        int outW, outH;
    };
    const Case cases[] = {
        {1080, 1920, 228, 846, 570, 120},
        {570, 400, 120, 140, 570, 120},
        {500, 300, 106, 97, 500, 106},
        {600, 400, 127, 136, 570, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        EXPECT_EQ(PhotoFiles::SignatureHeight(c.w), c.stripHeight);
        const auto picture = numbered(c.w, c.h);
        const auto strip = PhotoFiles::SignatureStrip(*picture);
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->width(), c.outW);
        EXPECT_EQ(strip->height(), c.outH);
        // The strip's first row is the picture's row `bottom`, resampled or not.
        EXPECT_EQ(strip->pixel(0, 0), platform::patternPixel(0, c.bottom));
        if (c.outH == c.stripHeight) {
            // Not resampled: the whole strip is the picture's rows bottom .. bottom + h - 1.
            EXPECT_EQ(strip->pixel(c.w - 1, c.stripHeight - 1), platform::patternPixel(c.w - 1, c.bottom + c.stripHeight - 1));
        } else {
            // Resampled: the top row reads from within the strip, never above it.
            const Color32 top = strip->pixel(0, c.outH - 1);
            EXPECT_GE(top.g, (c.bottom + c.stripHeight - 3) & 0xff);
            EXPECT_LE(top.g, (c.bottom + c.stripHeight - 1) & 0xff);
        }
        // The data URI holds the strip as a PNG.
        const std::string uri = PhotoFiles::SignatureDataUri(*picture);
        ASSERT_EQ(uri.rfind("data:image/png;base64,", 0), 0u);
        const auto png = Base64::Decode(uri.substr(22));
        ASSERT_TRUE(png);
        const auto decoded = PictureCodec::Decode(std::vector<std::uint8_t>(png->begin(), png->end()));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->width, c.outW);
        EXPECT_EQ(decoded->height, c.outH);
    }
}

class CameraViewTest : public PhotosTest {
protected:
    void SetUp() override {
        PhotosTest::SetUp();
        platform::screen().setSize(1080, 1920);
    }
    // Opens the panel and runs the frames of its slide (the camera starts with the slide).
    void open(bool signature = false, int count = 45) {
        camera().Show(probe()->recorder(), signature);
        settle(count);
    }
    void tap(platform::Node* node) {
        platform::ui::UiDriver ui(frames());
        ui.tap(*node);
        frames().frames(2);
    }
    std::vector<platform::FakeCamera::Device>& devices() { return fake_->camera->deviceList; }
};

TEST_F(CameraViewTest, DeviceChoicesAndNotices) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, bool>> devices;  // name, front-facing
        int back, front;
        std::string toast;
        int feeds;  // feeds opened by the opening
        int fps;    // of the first feed
    };
    const Case cases[] = {
        {"one camera", {{"cam0", false}}, 0, -1, "", 1, 15},
        {"front then other", {{"selfie", true}, {"main", false}}, 1, 0, "", 1, 30},
        {"two others", {{"a", false}, {"b", false}}, 0, 1, "", 1, 30},
        {"two front-facing", {{"f1", true}, {"f2", true}}, -1, 1, "Your device has no back camera!!!", 0, 0},
        {"none", {}, -1, -1, "Your device has no camera!!!", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        devices().clear();
        fake_->camera->feeds.clear();
        fake_->camera->reads = 0;
        for (const auto& [name, front] : c.devices) devices().push_back({name, front, 0, false, nullptr});
        loadProbe();
        // The notices are short-lived: looked at while they show.
        open(false, 20);
        EXPECT_EQ(camera().back, c.back);
        EXPECT_EQ(camera().front, c.front);
        EXPECT_EQ(probeToast(), c.toast);
        ASSERT_EQ(static_cast<int>(fake_->camera->feeds.size()), c.feeds);
        if (c.feeds) {
            const auto& feed = fake_->camera->feeds.front();
            EXPECT_EQ(feed->requestedFps(), c.fps);
            EXPECT_EQ(feed->deviceName(), c.devices[static_cast<std::size_t>(c.back)].first);
            EXPECT_TRUE(feed->isPlaying());
            // The feed is asked for at the preview's size turned by a quarter.
            EXPECT_EQ(feed->requestedWidth(), 1440);
            EXPECT_EQ(feed->requestedHeight(), 1080);
        }
        if (c.devices.empty()) {
            EXPECT_EQ(fake_->camera->reads, 12) << "the first read and eleven more";
        }
    }
}

TEST_F(CameraViewTest, TakeAndSwitchWithoutABackCameraOnlyToast) {
    devices() = {{"f1", true, 0, false, nullptr}, {"f2", true, 0, false, nullptr}};
    loadProbe();
    open();
    camera().ChangeCamera();
    frames().frames(1);
    EXPECT_EQ(probeToast(), "Your device has no camera!!!");
    tap(camera().btn_Photo);
    EXPECT_EQ(probeToast(), "Your device has no camera!!!");
    EXPECT_TRUE(camera().PhotoFooter->activeSelf());
    EXPECT_FALSE(camera().PreviewFooter->activeSelf());
}

TEST_F(CameraViewTest, SlowDeviceListAndOneCameraSwitch) {
    devices() = {{"cam0", false, 0, false, nullptr}};
    fake_->camera->emptyReads = 4;
    loadProbe();
    open();
    EXPECT_EQ(camera().back, 0);
    EXPECT_EQ(probeToast(), "");
    ASSERT_EQ(fake_->camera->feeds.size(), 1u);
    // The switch reopens the one camera: the same feed, still playing.
    camera().ChangeCamera();
    frames().frames(1);
    EXPECT_EQ(fake_->camera->feeds.size(), 1u);
    EXPECT_TRUE(fake_->camera->feeds.front()->isPlaying());
    EXPECT_EQ(camera().current, 0);
}

TEST_F(CameraViewTest, RefusedPermissionLeavesThePanelWithoutPicture) {
    devices() = {{"cam0", false, 0, false, nullptr}};
    fake_->permissions->granted.clear();
    loadProbe();
    open();
    // The host asks for its storage permissions at start-up; the panel asks for the camera.
    ASSERT_FALSE(fake_->permissions->requested.empty());
    EXPECT_EQ(fake_->permissions->requested.back(), platform::kCameraPermission);
    EXPECT_TRUE(fake_->camera->feeds.empty());
    EXPECT_EQ(probeToast(), "");
    EXPECT_EQ(camera().state(), SubPanel::State::Shown);
}

// Take, retake, take, accept: the photo is the upright picture as a JPEG beside its thumbnail;
// a second photo gets a new name.
TEST_F(CameraViewTest, AcceptStoresTwoFilesPerPhotoUnderNewNames) {
    devices() = {{"cam0", false, 0, false, nullptr}};
    loadProbe();
    open();
    auto feed = fake_->camera->feeds.at(0);
    tap(camera().btn_Photo);
    EXPECT_FALSE(feed->isPlaying()) << "paused while the photo is previewed";
    EXPECT_TRUE(camera().PreviewFooter->activeSelf());
    EXPECT_TRUE(camera().img_Preview->node().activeSelf());
    tap(camera().btn_CancelView);
    EXPECT_TRUE(feed->isPlaying());
    EXPECT_TRUE(camera().PhotoFooter->activeSelf());
    EXPECT_FALSE(camera().img_Preview->node().activeSelf());

    tap(camera().btn_Photo);
    tap(camera().btn_PhotoSave);
    settle();
    ASSERT_EQ(PhotosProbeScene::accepted.size(), 1u);
    const PhotosProbeScene::Accepted first = PhotosProbeScene::accepted[0];
    ASSERT_EQ(first.first.size(), 32u + 9u);
    EXPECT_EQ(first.first.substr(32), "photo.jpg");
    EXPECT_EQ(first.first.find_first_not_of("0123456789abcdef"), 32u);
    EXPECT_TRUE(isJpeg(first.bytes));
    const std::string stem = first.first.substr(0, 32);
    EXPECT_EQ(attachments(), (std::vector<std::string>{stem + "photo.jpg", stem + "photo_small.jpg"}));
    EXPECT_EQ(bytesOf(FileTool::getAttachmentsPath() + first.first), first.bytes);
    // The photo stands upright: the 1440 x 1080 feed turned to 1080 x 1440; the thumbnail fits 800.
    const Picture photo = decode(FileTool::getAttachmentsPath() + first.first);
    EXPECT_EQ(photo.width, 1080);
    EXPECT_EQ(photo.height, 1440);
    const Picture thumb = decode(FileTool::getAttachmentsPath() + stem + "photo_small.jpg");
    EXPECT_EQ(thumb.width, 600);
    EXPECT_EQ(thumb.height, 800);
    // Closing released the feed; the panel is ready for the next opening.
    EXPECT_FALSE(feed->isPlaying());
    EXPECT_EQ(camera().mWebcamTexBack, nullptr);
    EXPECT_FALSE(camera().PreviewFooter->activeSelf());

    open();
    ASSERT_EQ(fake_->camera->feeds.size(), 2u) << "a released feed is made anew";
    tap(camera().btn_Photo);
    tap(camera().btn_PhotoSave);
    settle();
    ASSERT_EQ(PhotosProbeScene::accepted.size(), 2u);
    EXPECT_NE(PhotosProbeScene::accepted[1].first, first.first);
    EXPECT_EQ(attachments().size(), 4u);
}

TEST_F(CameraViewTest, SignatureModeHandsBackTheStripAsADataUri) {
    devices() = {{"cam0", false, 0, false, nullptr}};
    loadProbe();
    open(true);
    EXPECT_TRUE(camera().HelpLine->activeSelf());
    tap(camera().btn_Photo);
    tap(camera().btn_PhotoSave);
    settle();
    ASSERT_EQ(PhotosProbeScene::accepted.size(), 1u);
    const auto& a = PhotosProbeScene::accepted[0];
    EXPECT_EQ(a.first.rfind("data:image/png;base64,", 0), 0u);
    EXPECT_TRUE(isJpeg(a.bytes));
    EXPECT_TRUE(attachments().empty()) << "a signature writes no file";
    EXPECT_FALSE(camera().HelpLine->activeSelf());
}

TEST_F(CameraViewTest, CloseCallsNothingAndReleasesTheFeed) {
    devices() = {{"cam0", false, 0, false, nullptr}};
    loadProbe();
    open();
    tap(camera().btn_Photo);
    tap(camera().btn_CancelView);
    tap(camera().btn_Cancel);
    settle();
    EXPECT_EQ(camera().state(), SubPanel::State::Hidden);
    EXPECT_TRUE(PhotosProbeScene::accepted.empty());
    EXPECT_TRUE(attachments().empty());
    EXPECT_FALSE(fake_->camera->feeds.at(0)->isPlaying());
    EXPECT_EQ(camera().mWebcamTexBack, nullptr);
}

// A photo file that cannot be written is reported and nothing is handed back; a thumbnail that
// cannot be made is only logged, and the photo is handed back.
TEST_F(CameraViewTest, UnwritablePhotoToastsAndCallsNothingBackAMissingThumbnailOnlyLogs) {
    devices() = {{"cam0", false, 0, false, nullptr}};
    loadProbe();
    open();
    tap(camera().btn_Photo);
    // The attachments folder is replaced by a file, so no photo can be written below it.
    const std::string folder = FileTool::getAttachmentsPath();
    std::filesystem::remove_all(folder);
    writeFile(folder.substr(0, folder.size() - 1), "not a folder");
    tap(camera().btn_PhotoSave);
    settle();
    EXPECT_TRUE(PhotosProbeScene::accepted.empty());
    EXPECT_EQ(probeToast(), "The photo could not be saved.");

    std::filesystem::remove(folder.substr(0, folder.size() - 1));
    // A picture budget below the photo's size: the photo is written, its thumbnail refused.
    AppConfig::setMaxPicturePixels(1000);
    open();
    tap(camera().btn_Photo);
    tap(camera().btn_PhotoSave);
    settle();
    AppConfig::resetInputLimits();
    ASSERT_EQ(PhotosProbeScene::accepted.size(), 1u);
    EXPECT_EQ(attachments(), std::vector<std::string>{PhotosProbeScene::accepted[0].first});
    EXPECT_NE(appLogText().find("no thumbnail written for " + PhotosProbeScene::accepted[0].first), std::string::npos);
}
