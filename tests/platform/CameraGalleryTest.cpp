// The camera and the gallery: the doubles the tests script, the picture feed's frame rhythm,
// and the desktop side without a device or a dialog.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/FakeServices.h"
#include "platform/FrameStepper.h"
#include "platform/GalleryPicker.h"
#include "platform/MainThread.h"

namespace {

// Puts an environment variable into a given state for the life of the object and puts the earlier
// state back when it ends. A null value removes the variable. The name is kept as a bare pointer,
// so its text must outlive the object, as the string literals used here do.
struct ScopedEnv {
    const char* name;
    std::optional<std::string> previous;
    ScopedEnv(const char* n, const char* value) : name(n) {
        // Copied before the change, because setenv or unsetenv may invalidate what getenv
        // returned. A variable that was not set leaves the optional empty, which differs from one
        // set to an empty string.
        if (const char* old = std::getenv(n)) previous = old;
        if (value)
            ::setenv(n, value, 1);
        else
            ::unsetenv(n);
    }
    ~ScopedEnv() {
        // An empty optional means the variable did not exist before, so it is removed again rather
        // than set to "".
        if (previous)
            ::setenv(name, previous->c_str(), 1);
        else
            ::unsetenv(name);
    }
};

}  // namespace

// A feed shows nothing (16 x 16) until the frame after it started playing, then one new
// picture per frame while it plays; pause keeps the last picture, stop lets the device go.
TEST(CameraTest, FakeFeedDeliversThePatternFromTheFrameAfterPlay) {
    platform::Engine engine;
    platform::FrameStepper step(engine);
    platform::FakePlatform fake;
    fake.camera->deviceList = {{"back", false, 90, true, nullptr}, {"selfie", true, 270, false, nullptr}};
    const auto devices = platform::camera().devices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[1].name, "selfie");
    EXPECT_TRUE(devices[1].isFrontFacing);
    // A name that is not in the device list gives a null feed.
    EXPECT_EQ(platform::camera().openFeed("nobody", 4, 3, 30), nullptr);

    const auto feed = platform::camera().openFeed("back", 4, 3, 30);
    ASSERT_NE(feed, nullptr);
    EXPECT_EQ(feed->videoRotationAngle(), 90);
    EXPECT_TRUE(feed->videoVerticallyMirrored());
    EXPECT_FALSE(feed->isPlaying());
    feed->play();
    EXPECT_EQ(feed->width(), 16) << "nothing has arrived in the frame of play()";
    EXPECT_FALSE(feed->didUpdateThisFrame());
    step.frames(1);
    EXPECT_TRUE(feed->didUpdateThisFrame());
    ASSERT_EQ(feed->width(), 4);
    ASSERT_EQ(feed->height(), 3);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i) EXPECT_EQ(feed->texture()->pixel(i, j), platform::patternPixel(i, j));
    // The pattern tells every pixel of a large picture apart too.
    EXPECT_NE(platform::patternPixel(300, 2), platform::patternPixel(44, 2));
    // 300 and 44 differ by 256, so a pattern built from only the low eight bits of a coordinate
    // would give both pixels the same colour. The check above does this for x, this one for y.
    EXPECT_NE(platform::patternPixel(2, 300), platform::patternPixel(2, 44));

    // Held across the pause so that the comparison below is of the same pointer, not of equal
    // pixels.
    const auto texture = feed->texture();
    feed->pause();
    step.frames(1);
    EXPECT_FALSE(feed->didUpdateThisFrame());
    EXPECT_EQ(feed->texture(), texture) << "one texture for the feed's life";
    EXPECT_EQ(feed->width(), 4);
    feed->stop();
    feed->play();
    // The first play and the one after stop each open the device; the pause between them adds no
    // opening.
    EXPECT_EQ(std::static_pointer_cast<platform::PictureFeed>(feed)->opens, 2);
}

TEST(CameraTest, FakeDeviceListCanArriveLateAndFeedsShowTheirPicture) {
    platform::Engine engine;
    platform::FrameStepper step(engine);
    platform::FakePlatform fake;
    auto picture = std::make_shared<platform::ui::Texture>(5, 2, platform::ui::Color32{10, 20, 30, 255});
    fake.camera->deviceList = {{"cam", false, 0, false, picture}};
    // The first two reads of the list come back empty and the third gives the one device.
    fake.camera->emptyReads = 2;
    EXPECT_TRUE(platform::camera().devices().empty());
    EXPECT_TRUE(platform::camera().devices().empty());
    EXPECT_EQ(platform::camera().devices().size(), 1u);
    // The requested 100 x 100 differs from the 5 x 2 picture on purpose, so the width below shows
    // which size wins.
    const auto feed = platform::camera().openFeed("cam", 100, 100, 15);
    feed->play();
    step.frames(1);
    EXPECT_EQ(feed->width(), 5) << "the picture's own size";
    EXPECT_EQ(feed->texture()->pixel(4, 1), (platform::ui::Color32{10, 20, 30, 255}));
    EXPECT_EQ(fake.camera->feeds.size(), 1u);
}

TEST(CameraTest, DesktopHasNoCameraUnlessAPatternOrFolderIsSet) {
    platform::Engine engine;
    platform::FrameStepper step(engine);
    EXPECT_TRUE(platform::camera().devices().empty());
    // This setting outlasts the engine of this test, so the test ends by setting it back to "".
    platform::setDesktopCameraSource("pattern");
    const auto devices = platform::camera().devices();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_FALSE(devices[0].isFrontFacing);
    const auto feed = platform::camera().openFeed(devices[0].name, 8, 6, 30);
    ASSERT_NE(feed, nullptr);
    feed->play();
    step.frames(1);
    EXPECT_EQ(feed->width(), 8);
    EXPECT_EQ(feed->texture()->pixel(7, 5), platform::patternPixel(7, 5));

    // A folder without pictures gives a camera that shows nothing.
    const auto empty = std::filesystem::temp_directory_path() / ("vi-camera-empty-" + std::to_string(::getpid()));
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    std::filesystem::create_directories(empty);
    platform::setDesktopCameraSource(empty.string());
    const auto folderFeed = platform::camera().openFeed(platform::camera().devices().at(0).name, 8, 6, 30);
    ASSERT_NE(folderFeed, nullptr);
    folderFeed->play();
    // The pattern feed above had its picture after one frame; the second frame shows that the 16
    // is not just the delay after play.
    step.frames(2);
    EXPECT_EQ(folderFeed->width(), 16);
    std::filesystem::remove_all(empty);
    platform::setDesktopCameraSource("");
    EXPECT_TRUE(platform::camera().devices().empty());
}

TEST(GalleryPickerTest, FakeAnswersInTurnAndThroughTheQueue) {
    platform::FakePlatform fake;
    // Two answers for three requests: the third gets "". Several picked files arrive as one string
    // joined by commas, in a single call.
    fake.gallery->answers = {"/a.png", "/b.png,/c.png"};
    std::vector<std::string> got;
    for (int i = 0; i < 3; ++i)
        platform::galleryPicker().pickImage("Select Images", "image/png", [&](const std::string& p) { got.push_back(p); });
    EXPECT_TRUE(got.empty()) << "never within the call";
    // The callbacks hold a reference to the local list, so the queue has to be drained before the
    // test returns.
    platform::drainMainThreadQueue();
    EXPECT_EQ(got, (std::vector<std::string>{"/a.png", "/b.png,/c.png", ""}));
    ASSERT_EQ(fake.gallery->requests.size(), 3u);
    EXPECT_EQ(fake.gallery->requests[0].title, "Select Images");
    EXPECT_EQ(fake.gallery->requests[0].mediaType, "image/png");
}

// Without a display (or without the dialog program) the desktop answers "" at once, later.
TEST(GalleryPickerTest, DesktopWithoutDisplayAnswersNothing) {
    // Both variables are removed, since either one alone could still name a display.
    ScopedEnv display("DISPLAY", nullptr);
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    // Empty means no answer yet, while a held "" means the picker answered with nothing; a plain
    // string could not tell these apart.
    std::optional<std::string> got;
    platform::galleryPicker().pickImage("Select Images", "image/png", [&](const std::string& p) { got = p; });
    EXPECT_FALSE(got);
    platform::drainMainThreadQueue();
    EXPECT_EQ(got, std::optional<std::string>(""));
}
