// The three spare camera panels on the photo tests' probe screen: the device scan, a new feed
// per opening, the sizes asked for, the turning of the still on each platform, the rotations
// left after a slide out, the notices of the second and third panel, and the two files an
// accepted photo leaves.
#include <gtest/gtest.h>

#include <set>

#include "alternatives/AlternativePanels.h"
#include "alternatives/CameraView1.h"
#include "alternatives/CameraView2.h"
#include "alternatives/CameraView3.h"
#include "platform/Paths.h"
#include "platform/Templates.h"
#include "platform/ui/AspectRatioFitter.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiDriver.h"
#include "widgets/PhotosTestSupport.h"

using platform::RuntimePlatform;
using platform::ui::Texture;

namespace {

// The pattern gives a pixel a value that patternPixel can work out again from its x and y, so a
// test can tell where a pixel of the feed ended up in the still.
std::shared_ptr<Texture> numbered(int w, int h) {
    auto t = std::make_shared<Texture>(w, h);
    platform::fillPattern(*t);
    return t;
}

// A JPEG starts with the marker ff d8, and the next marker starts with ff. The size is tested
// first so that the three reads stay inside the vector.
bool isJpeg(const std::vector<std::uint8_t>& b) { return b.size() > 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff; }

}  // namespace

// Drives the three panels through their common type CameraViewVariant. A test lists fake devices,
// loads the panels, shows one by its number from 1 to 3, and then reads the panel's members, the
// probe's toast and the feeds that the fake camera has collected.
class CameraVariantsTest : public PhotosTest {
protected:
    void SetUp() override {
        PhotosTest::SetUp();
        // The size is fixed because the third panel's notice contains it, and a test compares that
        // text word for word.
        platform::screen().setSize(1080, 1920);
        RegisterAlternativePanels();
    }
    void TearDown() override {
        // The platform and the safe area are global, so they are put back for the tests that
        // follow.
        platform::setRuntimePlatform(RuntimePlatform::Other);
        platform::screen().setSafeArea(0, 0);
        PhotosTest::TearDown();
    }

    // The probe screen with the three panels laid over it.
    void loadPanels() {
        // The table tests call this for each case, so that a case meets panels that have not been
        // shown yet and hold no indexes from the case before.
        loadProbe();
        for (int n = 1; n <= 3; ++n)
            ASSERT_NE(platform::instantiate("Game2D/Common/Camera/CameraView" + std::to_string(n), &probe()->node()),
                      nullptr);
        frames().frames(2);
    }
    CameraViewVariant& panel(int n) const {
        // Looks the panel up by name under the current probe. A reference taken from here belongs
        // to that probe and should be fetched again after loadPanels.
        platform::Node* node = probe()->node().findChild("CameraView" + std::to_string(n));
        EXPECT_NE(node, nullptr);
        return *node->getComponent<CameraViewVariant>();
    }
    // Tests that read a toast or the requested size soon after opening pass a small count; the
    // default leaves the panel time to open fully.
    void open(int n, int count = 45) {
        panel(n).Show(probe()->recorder());
        settle(count);
    }
    void tap(platform::Node* node) {
        // Goes through the UI driver, so the button's own handler runs, followed by two frames for
        // its effects. ChangeCamera is called directly by the tests instead.
        platform::ui::UiDriver ui(frames());
        ui.tap(*node);
        frames().frames(2);
    }
    // Returns the fake's own list, so an edit here is what the next scan reads.
    std::vector<platform::FakeCamera::Device>& devices() { return fake_->camera->deviceList; }
    static platform::FakeCamera::Device device(const char* name, bool front, std::shared_ptr<Texture> picture = nullptr) {
        // Rotation and mirroring are left off; the rotation test sets them on the returned device.
        return {name, front, 0, false, std::move(picture)};
    }
};

TEST_F(CameraVariantsTest, ScanFindsBackAndFrontOnceAShowing) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, bool>> devices;  // name, front-facing
        int emptyReads;
        int back, front;
        std::string toast;
    };
    // The first camera that is not front-facing becomes back, and the last front-facing one
    // becomes front. For b1, f, b2 that gives 0 and 1. With a and b, neither of them front-facing,
    // front takes index 1, the one after back; a single camera leaves it at -1.
    const Case cases[] = {
        {"one camera", {{"cam0", false}}, 0, 0, -1, ""},
        {"front then back", {{"selfie", true}, {"main", false}}, 0, 1, 0, ""},
        {"two back, one front: the first back, the front", {{"b1", false}, {"f", true}, {"b2", false}}, 0, 0, 1, ""},
        {"two front: the last front, no back", {{"f1", true}, {"f2", true}}, 0, -1, 1, "Your device has no camera!!!"},
        {"two without front: the next index", {{"a", false}, {"b", false}}, 0, 0, 1, ""},
        {"slow list: not read again", {{"cam0", false}}, 1, -1, -1, "Your device has no camera!!!"},
    };
    for (int n = 1; n <= 3; ++n)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", panel " + std::to_string(n));
            devices().clear();
            // Feeds and the read counter belong to the fake and outlast a case, so they are reset
            // before the counts below are compared.
            fake_->camera->feeds.clear();
            fake_->camera->reads = 0;
            // The first emptyReads reads of the list come back empty. With 1, the single read
            // finds nothing, and the panel reports no camera although cam0 is listed.
            fake_->camera->emptyReads = c.emptyReads;
            for (const auto& [name, front] : c.devices) devices().push_back(device(name, front));
            loadPanels();
            open(n, 20);
            EXPECT_EQ(panel(n).back, c.back);
            EXPECT_EQ(panel(n).front, c.front);
            EXPECT_EQ(fake_->camera->reads, 1) << "one read of the device list";
            // The third panel shows a notice of its own on opening, which the notices test covers,
            // so its toast is not compared here.
            if (n != 3) {
                EXPECT_EQ(probeToast(), c.toast);
            }
            // A panel opens with the back camera, so without one no feed is made, even when front
            // cameras were found.
            if (c.back < 0) {
                EXPECT_TRUE(fake_->camera->feeds.empty());
            } else {
                ASSERT_EQ(fake_->camera->feeds.size(), 1u);
                EXPECT_EQ(fake_->camera->feeds[0]->deviceName(), c.devices[std::size_t(c.back)].first);
                EXPECT_EQ(fake_->camera->feeds[0]->requestedFps(), 30);
                EXPECT_TRUE(fake_->camera->feeds[0]->isPlaying());
            }
        }
}

TEST_F(CameraVariantsTest, WithoutABackCameraOpenSwitchAndTakeOnlyToast) {
    // Two front cameras set front to 1 and leave back at -1, so the panels refuse although devices
    // are listed.
    devices() = {device("f1", true), device("f2", true)};
    loadPanels();
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        open(n, 5);
        settle(10);
        EXPECT_EQ(probeToast(), "Your device has no camera!!!") << "on open";
        // Waits for the toast to go, because the next one has the same text and the old one would
        // satisfy the expectation.
        settle(90);
        panel(n).ChangeCamera();
        frames().frames(1);
        EXPECT_EQ(probeToast(), "Your device has no camera!!!") << "on switch";
        settle(90);
        tap(panel(n).btn_Photo);
        EXPECT_EQ(probeToast(), "Your device has no camera!!!") << "on take";
        // The refused take leaves the panel ready for taking: the photo footer stays and the
        // preview footer does not appear.
        EXPECT_TRUE(panel(n).PhotoFooter->activeSelf());
        EXPECT_FALSE(panel(n).PreviewFooter->activeSelf());
        EXPECT_TRUE(fake_->camera->feeds.empty());
        tap(panel(n).btn_Cancel);
        settle(90);
    }
}

// Every opening makes a feed of its own; the one it replaces is stopped at once. A second
// showing scans again and keeps what the first found.
TEST_F(CameraVariantsTest, EachOpeningMakesANewFeedAndASecondShowingKeepsTheIndexes) {
    devices() = {device("main", false), device("selfie", true)};
    loadPanels();
    CameraViewVariant& p = panel(1);
    open(1);
    // From back to front and back again, which with the opening itself makes three feeds.
    p.ChangeCamera();
    frames().frames(2);
    p.ChangeCamera();
    frames().frames(2);
    // A reference to the fake's vector, so the fourth feed made further down shows up in it too.
    auto& feeds = fake_->camera->feeds;
    ASSERT_EQ(feeds.size(), 3u);
    EXPECT_EQ(feeds[0]->deviceName(), "main");
    EXPECT_EQ(feeds[1]->deviceName(), "selfie");
    EXPECT_EQ(feeds[2]->deviceName(), "main");
    EXPECT_FALSE(feeds[0]->isPlaying());
    EXPECT_FALSE(feeds[1]->isPlaying());
    EXPECT_TRUE(feeds[2]->isPlaying());
    EXPECT_EQ(p.mWebcamTexBack, feeds[2]);
    EXPECT_EQ(p.mWebcamTexFront, feeds[1]) << "the other camera's feed is kept, stopped";
    tap(p.btn_Cancel);
    settle();
    EXPECT_FALSE(feeds[2]->isPlaying());
    EXPECT_EQ(p.mWebcamTexBack, nullptr);

    // The list now names the front camera first: the front index moves, the back one stays.
    devices() = {device("selfie", true), device("main", false)};
    open(1);
    EXPECT_EQ(fake_->camera->reads, 2);
    EXPECT_EQ(p.front, 0);
    EXPECT_EQ(p.back, 0);
    ASSERT_EQ(feeds.size(), 4u);
    // back still holds 0 from the first showing, and index 0 now names selfie, so that is the
    // device the panel opens.
    EXPECT_EQ(feeds[3]->deviceName(), "selfie");
}

TEST_F(CameraVariantsTest, FeedIsAskedForThePreviewSizeOfEachPlatform) {
    devices() = {device("main", false)};
    struct Case {
        int panel;
        RuntimePlatform platform;
        bool turned;  // (height, width) of the live picture's rectangle
    };
    const Case cases[] = {
        {1, RuntimePlatform::Other, false}, {1, RuntimePlatform::Android, true},
        {2, RuntimePlatform::Other, true},  {2, RuntimePlatform::Android, true},
        {3, RuntimePlatform::Other, true},  {3, RuntimePlatform::Android, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.panel) + (c.platform == RuntimePlatform::Android ? " Android" : " other"));
        platform::setRuntimePlatform(c.platform);
        // Emptied so that feeds[0] is the feed of this case.
        fake_->camera->feeds.clear();
        loadPanels();
        // The rectangle as the panel has made it, before a feed's picture reaches the fitter.
        const platform::RectTransform& rect = panel(c.panel).rawImg_CamTexture->rectTransform();
        const int w = static_cast<int>(std::lround(rect.width()));
        const int h = static_cast<int>(std::lround(rect.height()));
        open(c.panel, 5);
        ASSERT_EQ(fake_->camera->feeds.size(), 1u);
        const auto& feed = *fake_->camera->feeds[0];
        // A turned panel asks for the rectangle's height as the feed's width and its width as the
        // feed's height.
        EXPECT_EQ(feed.requestedWidth(), c.turned ? h : w);
        EXPECT_EQ(feed.requestedHeight(), c.turned ? w : h);
        // With equal sides the turned and the unturned request would be the same, and the two
        // checks above would prove nothing.
        EXPECT_NE(w, h);
    }
}

// A 4 x 3 pattern taken by each panel, camera and platform: every pixel lands exactly once
// where the panel's rule puts it.
TEST_F(CameraVariantsTest, StillCopiesEveryPixelOnceByThePanelsRule) {
    // The sides differ, so a quarter turn also shows in the size of the still: 3 x 4 where the
    // feed is 4 x 3.
    constexpr int W = 4, H = 3;
    devices() = {device("main", false, numbered(W, H)), device("selfie", true, numbered(W, H))};
    using Rule = std::pair<int, int> (*)(int x, int y);
    // Each rule maps a feed pixel to its place in the still. turn sends (0,0) to (0,3) and (3,2)
    // to (2,0); mirrorTurn only swaps the coordinates, so (0,0) stays and (3,2) goes to (2,3).
    const Rule straight = [](int x, int y) { return std::pair{x, y}; };
    const Rule turn = [](int x, int y) { return std::pair{y, W - 1 - x}; };
    const Rule mirrorTurn = [](int x, int y) { return std::pair{y, x}; };
    struct Case {
        int panel;
        bool android;
        bool front;
        Rule rule;
    };
    // On Android all three panels turn the back picture. The front picture gets the same turn from
    // the first panel and the mirrored one from the other two. The rows for other platforms are
    // straight copies.
    const Case cases[] = {
        {1, true, false, turn},     {1, true, true, turn},      {1, false, false, straight}, {1, false, true, straight},
        {2, true, false, turn},     {2, true, true, mirrorTurn}, {2, false, false, straight}, {2, false, true, straight},
        {3, true, false, turn},     {3, true, true, mirrorTurn}, {3, false, true, straight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.panel) + (c.android ? " Android" : " other") + (c.front ? " front" : " back"));
        platform::setRuntimePlatform(c.android ? RuntimePlatform::Android : RuntimePlatform::Other);
        loadPanels();
        CameraViewVariant& p = panel(c.panel);
        open(c.panel);
        if (c.front) {
            p.ChangeCamera();
            frames().frames(3);
        }
        // Stops here if the switch did not happen, so that a wrong camera is not taken for a wrong
        // copying rule.
        ASSERT_EQ(p.current, c.front ? 1 : 0);
        tap(p.btn_Photo);
        ASSERT_NE(p._tempImageTexture, nullptr);
        const Texture& still = *p._tempImageTexture;
        // The lambdas capture nothing and were converted to function pointers, so they can be
        // compared. Any rule but straight swaps the sides.
        const bool quarter = c.rule != straight;
        ASSERT_EQ(still.width(), quarter ? H : W);
        ASSERT_EQ(still.height(), quarter ? W : H);
        std::set<std::pair<int, int>> targets;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const auto [tx, ty] = c.rule(x, y);
                targets.insert({tx, ty});
                EXPECT_EQ(still.pixel(tx, ty), platform::patternPixel(x, y)) << "pixel " << x << "," << y;
            }
        // Twelve different targets fill all twelve places of the still, so no pixel is written
        // over and none is left out.
        EXPECT_EQ(targets.size(), std::size_t(W * H));
    }
}

// The live picture's turn and what a slide out leaves of it.
TEST_F(CameraVariantsTest, RotationsWhileLiveAndAfterTheSlideOut) {
    // A camera that reports a quarter turn and a mirrored picture, so that both corrections are
    // visible in the live picture.
    auto mirroredBack = device("main", false, numbered(40, 30));
    mirroredBack.rotation = 90;
    mirroredBack.mirrored = true;
    devices() = {mirroredBack};
    struct Case {
        int panel;
        bool android;
        // While live: the parent's and the picture's rotation and the picture's y scale.
        float liveParent, livePicture, liveScale;
        // After the slide out: parent active, parent, picture and still rotations.
        bool parentActive;
        float parent, picture, still;
    };
    // Where a panel corrects the picture, the device's 90 becomes -90 and the mirroring becomes a
    // y scale of -1. The first panel off Android does neither, hence 0 and 1. The second panel off
    // Android also turns the parent by 90.
    const Case cases[] = {
        {1, true, 0, -90, -1, false, 90, 0, 0},
        {1, false, 0, 0, 1, false, 0, 0, 0},
        {2, true, 0, -90, -1, false, 90, 0, 0},
        {2, false, 90, -90, -1, false, 0, 90, 0},
        {3, true, 0, -90, -1, true, 0, 0, 0},
        {3, false, 0, -90, -1, true, 0, 90, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.panel) + (c.android ? " Android" : " other"));
        platform::setRuntimePlatform(c.android ? RuntimePlatform::Android : RuntimePlatform::Other);
        loadPanels();
        CameraViewVariant& p = panel(c.panel);
        open(c.panel);
        // The parent is kept in a variable because the same node is examined again after the slide
        // out.
        platform::Node* parent = p.rawImg_CamTexture->node().parent();
        EXPECT_TRUE(parent->activeSelf());
        EXPECT_FLOAT_EQ(parent->rectTransform().rotation(), c.liveParent);
        EXPECT_FLOAT_EQ(p.rawImg_CamTexture->rectTransform().rotation(), c.livePicture);
        EXPECT_FLOAT_EQ(p.rawImg_CamTexture->node().localScale().y, c.liveScale);
        tap(p.btn_Cancel);
        // The rotations left behind are read only once the slide out has had time to end.
        settle();
        EXPECT_EQ(parent->activeSelf(), c.parentActive);
        EXPECT_FLOAT_EQ(parent->rectTransform().rotation(), c.parent);
        EXPECT_FLOAT_EQ(p.rawImg_CamTexture->rectTransform().rotation(), c.picture);
        EXPECT_FLOAT_EQ(p.img_Preview->rectTransform().rotation(), c.still);
    }
}

TEST_F(CameraVariantsTest, NoticesOfTheSecondAndThirdPanel) {
    devices() = {device("main", false, numbered(40, 30))};
    platform::screen().setSafeArea(60, 30);
    loadPanels();
    open(3, 3);
    // The safe area in the notice is the screen without its insets: 1920 - 60 - 30 = 1830 high,
    // starting at y 30.
    EXPECT_EQ(probeToast(), "(x:0.00, y:30.00, width:1080.00, height:1830.00),1080,1920");
    settle(90);
    // fit is reached through CameraView3, so the common type is cast down; this holds because
    // panel 3 is made from the CameraView3 template.
    auto& v3 = static_cast<CameraView3&>(panel(3));
    ASSERT_NE(v3.fit, nullptr);
    EXPECT_EQ(v3.fit->aspectMode(), platform::ui::AspectRatioFitter::AspectMode::EnvelopeParent);
    EXPECT_FLOAT_EQ(v3.fit->aspectRatio(), 40.f / 30.f) << "the feed's ratio";
    tap(v3.btn_Photo);
    const auto& feed = *fake_->camera->feeds.back();
    // Both pairs put the height before the width: the 40 x 30 feed reads 30,40, and the requested
    // size follows in the same order.
    const std::string sizes = "30,40," + std::to_string(feed.requestedHeight()) + "," + std::to_string(feed.requestedWidth());
    EXPECT_EQ(probeToast(), sizes);
    // The first tap leaves the preview, the second closes the panel, so the next panel opens on a
    // clear screen.
    tap(v3.btn_CancelView);
    tap(v3.btn_Cancel);
    settle(90);

    open(2);
    tap(panel(2).btn_Photo);
    // The second panel's feed is the newest, so it is the last in the fake's list.
    EXPECT_EQ(probeToast(), "30,40," + std::to_string(fake_->camera->feeds.back()->requestedHeight()) + "," +
                                std::to_string(fake_->camera->feeds.back()->requestedWidth()));
}

// Take, retake, take, accept: the still as a JPEG beside its thumbnail, handed back with its
// bytes; Cancel stores nothing; a photo that cannot be written calls nothing back.
TEST_F(CameraVariantsTest, AcceptWritesTwoFilesAndCancelNone) {
    // Larger than 800 on its long side, so the thumbnail has to be scaled down to pass.
    devices() = {device("main", false, numbered(1200, 900))};
    platform::setRuntimePlatform(RuntimePlatform::Android);
    loadPanels();
    CameraViewVariant& p = panel(1);
    open(1);
    // Held by the test, so its state can still be read after the panel has let go of it.
    auto feed = fake_->camera->feeds.at(0);
    tap(p.btn_Photo);
    EXPECT_FALSE(feed->isPlaying());
    EXPECT_TRUE(p.PreviewFooter->activeSelf());
    EXPECT_TRUE(p.img_Preview->node().activeSelf());
    tap(p.btn_CancelView);
    EXPECT_TRUE(feed->isPlaying());
    EXPECT_TRUE(p.PhotoFooter->activeSelf());
    EXPECT_FALSE(p.img_Preview->node().activeSelf());
    tap(p.btn_Photo);
    tap(p.btn_PhotoSave);
    settle();
    ASSERT_EQ(PhotosProbeScene::accepted.size(), 1u);
    const auto& a = PhotosProbeScene::accepted[0];
    // The name is 32 lower-case hexadecimal digits followed by photo.jpg, which has 9 characters.
    // The first character outside the digits is therefore the p at index 32.
    ASSERT_EQ(a.first.size(), 32u + 9u);
    EXPECT_EQ(a.first.substr(32), "photo.jpg");
    EXPECT_EQ(a.first.find_first_not_of("0123456789abcdef"), 32u);
    EXPECT_TRUE(isJpeg(a.bytes));
    const std::string stem = a.first.substr(0, 32);
    EXPECT_EQ(attachments(), (std::vector<std::string>{stem + "photo.jpg", stem + "photo_small.jpg"}));
    // The bytes handed to the caller have to be the same as those in the stored file.
    EXPECT_EQ(bytesOf(FileTool::getAttachmentsPath() + a.first), a.bytes);
    const Picture photo = decode(FileTool::getAttachmentsPath() + a.first);
    EXPECT_EQ(photo.width, 900) << "the photo is as wide as the feed is high";
    EXPECT_EQ(photo.height, 1200);
    const Picture thumb = decode(FileTool::getAttachmentsPath() + stem + "photo_small.jpg");
    // The long side is brought to 800, and for a photo of 900 x 1200 that side is the height.
    EXPECT_EQ(std::max(thumb.width, thumb.height), 800);
    EXPECT_EQ(p._tempImageTexture, nullptr);
    EXPECT_FALSE(feed->isPlaying());
    EXPECT_EQ(p.mWebcamTexBack, nullptr);

    open(1);
    tap(p.btn_Photo);
    tap(p.btn_CancelView);
    tap(p.btn_Cancel);
    settle();
    // The counts are still those of the accepted photo: one call back and its two files.
    EXPECT_EQ(PhotosProbeScene::accepted.size(), 1u);
    EXPECT_EQ(attachments().size(), 2u);

    // The attachments folder replaced by a file: nothing is written and nothing called back.
    open(1);
    tap(p.btn_Photo);
    const std::string folder = FileTool::getAttachmentsPath();
    std::filesystem::remove_all(folder);
    // The folder path ends with a separator, since names are appended to it directly. It is cut
    // off so that an ordinary file can take the folder's place, which makes writing into the
    // folder fail.
    writeFile(folder.substr(0, folder.size() - 1), "not a folder");
    tap(p.btn_PhotoSave);
    settle(30);
    EXPECT_EQ(PhotosProbeScene::accepted.size(), 1u);
    EXPECT_EQ(probeToast(), "The photo could not be saved.");
    // Removes the file again, so that the path is free to be a folder.
    std::filesystem::remove(folder.substr(0, folder.size() - 1));
}

TEST(AspectRatioFitterTest, EnvelopeCoversTheParentKeepingTheRatio) {
    struct Case {
        platform::Vec2 parent;
        float ratio;
        platform::Vec2 size;
    };
    // For a parent of 1080 x 1700 and a ratio of 4/3, the full width would give a height of only
    // 810, so the height decides and the width grows to about 2267. At 0.5 the width decides and
    // the height becomes 2160. A ratio of 0 gives the parent's own size.
    const Case cases[] = {
        {{1080, 1700}, 4.f / 3.f, {1700 * 4.f / 3.f, 1700}},
        {{1080, 1700}, 0.5f, {1080, 2160}},
        {{400, 300}, 4.f / 3.f, {400, 300}},
        {{400, 300}, 0.f, {400, 300}},
    };
    for (const Case& c : cases) {
        const platform::Vec2 s = platform::ui::AspectRatioFitter::envelopeSize(c.parent, c.ratio);
        EXPECT_FLOAT_EQ(s.x, c.size.x);
        EXPECT_FLOAT_EQ(s.y, c.size.y);
        // Whatever the ratio, neither side may fall short of the parent, or part of it would stay
        // uncovered.
        EXPECT_GE(s.x, c.parent.x);
        EXPECT_GE(s.y, c.parent.y);
    }
}
