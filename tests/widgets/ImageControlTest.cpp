// The photo viewer and the photo cells: a photo from disk, from the server, or from nowhere;
// the loading count and the cells' one `loaded` call on every way; signatures as data URIs.
#include <gtest/gtest.h>

#include "PhotosTestSupport.h"
#include "data/AppTool.h"
#include "data/Base64.h"
#include "data/QorVar.h"
#include "fleet-server/Documents.h"
#include "platform/Reachability.h"
#include "platform/ui/UiDriver.h"
#include "widgets/PhotoFiles.h"

namespace {

// Thirty-two hexadecimal characters and then photo.jpg, 41 characters in all. The gallery tests
// check stored pictures for this same shape.
constexpr const char* kName = "0123456789abcdef0123456789abcdefphoto.jpg";
// Must keep the same 32 characters as kName: the tests put a thumbnail on disk under this name and
// then bind a cell to the photo's path.
constexpr const char* kThumbnail = "0123456789abcdef0123456789abcdefphoto_small.jpg";

// The prefix is 22 characters long, which is why tests cut a URI with substr(22) to get at the
// payload. The iterator pair copies the PNG by length, so zero bytes inside it survive.
std::string pngDataUri(int w, int h) {
    Picture p(w, h, Picture::Format::RGB24);
    const auto png = PictureCodec::EncodePng(p);
    return "data:image/png;base64," + Base64::Encode(std::string(png.begin(), png.end()));
}

}  // namespace

class ImageControlTest : public PhotosTest {
protected:
    void SetUp() override {
        PhotosTest::SetUp();
        platform::screen().setSize(1080, 1920);
        startServer();
        loadProbe();
    }
    // Two steps: the platform's answer changes first, then AppTool is told to look again. In the
    // other order AppTool would read the old state and a row would run with the previous row's
    // network.
    void setOnline(bool online) {
        platform::setReachability(online ? platform::NetworkReachability::ReachableViaCarrierDataNetwork
                                         : platform::NetworkReachability::NotReachable);
        AppTool::RefreshNetConnectionStatus();
    }
    std::string attachment(const std::string& name) const { return FileTool::getAttachmentsPath() + name; }
    void putOnServer(int w, int h) {
        server_->model().putFile(fleet::FileKind::Attachment, kName, fleet::makeJpegPhoto(w, h, 3));
    }
    void putOnDisk(const std::string& name, int w, int h) {
        writeFile(attachment(name), fleet::makeJpegPhoto(w, h, 5));
    }
    // A borrowed pointer that lasts only as long as the sprite holds its texture, so the tests
    // fetch it afresh for each check. Null means the image has no sprite, or a sprite without a
    // texture.
    const platform::ui::Texture* photo() const {
        const auto& s = viewer().PhotoImage->sprite();
        return s ? s->texture.get() : nullptr;
    }
    bool downloadFailedListed() const {
        for (const auto& n : QorVar::GetFailedAttachments(true))
            if (n == kName) return true;
        return false;
    }
    // Runs until the loading count is back at `count` and the slides are over.
    bool settleLoading(int count = 0) {
        // The result is taken before settling, so it tells whether the count came back by itself,
        // whatever the slides do afterwards.
        const bool back = runUntil([count] { return UnDestoryWrapper::_loadingCount == count; });
        settle();
        return back;
    }
};

// Where the photo comes from, whether the viewer opens, and that the loading count is where it
// was once everything is over.
TEST_F(ImageControlTest, ViewerOpensOnEveryKindOfPath) {
    // The three flags set up disk, server and network for a row. Photos on disk are 320 wide and
    // those on the server 640, so the expected width also tells which source was used.
    struct Case {
        const char* name;
        std::string path;
        bool onDisk, onServer, online;
        bool opens;
        int photoWidth;  // 0: nothing shown
    };
    const std::string full = FileTool::getAttachmentsPath() + kName;
    // The first three rows have a good photo on disk under kName and still expect a hidden viewer,
    // so it is the path that is refused and not a missing file. The last row opens the viewer
    // although no photo can be had.
    const Case cases[] = {
        {"empty path", "", true, false, true, false, 0},
        {"another folder", root() + "elsewhere/" + kName, true, false, true, false, 0},
        {"climbing out", FileTool::getAttachmentsPath() + "../" + kName, true, false, true, false, 0},
        {"on disk", full, true, false, false, true, 320},
        {"bare name on disk", kName, true, false, false, true, 320},
        {"missing and offline", full, false, true, false, true, 0},
        {"downloaded", full, false, true, true, true, 640},
        {"missing on the server too", full, false, false, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts with an empty folder and server. Otherwise the 640 wide file stored by
        // the "downloaded" row would still be there for the row after it, which expects no photo.
        std::filesystem::remove_all(FileTool::getAttachmentsPath());
        server_->model().reset();
        if (c.onDisk) putOnDisk(kName, 320, 200);
        if (c.onServer) putOnServer(640, 480);
        // The name is put on the failed list beforehand, so a finished download shows by its going
        // away. Rows that download nothing must leave it there, even when the photo is on disk.
        QorVar::RefreshFailedAttachments(kName, true, true);
        setOnline(c.online);
        // Starting at 2 and not at 0 shows up a viewer that sets the shared count to zero instead
        // of giving back the one it took.
        UnDestoryWrapper::_loadingCount = 2;  // other work's spinner

        viewer().Show(c.path);
        // Checked straight after Show, before a frame runs. A missing photo with no network opens
        // the viewer but starts no load, so that row stays at 2 like the refused paths.
        if (c.opens && (c.onDisk || c.online)) {
            EXPECT_EQ(UnDestoryWrapper::_loadingCount, 3) << "the spinner is up while the photo comes";
        } else {
            EXPECT_EQ(UnDestoryWrapper::_loadingCount, 2);
        }
        EXPECT_TRUE(settleLoading(2));
        EXPECT_EQ(viewer().state(), c.opens ? SubPanel::State::Shown : SubPanel::State::Hidden);
        if (c.photoWidth) {
            ASSERT_NE(photo(), nullptr);
            EXPECT_EQ(photo()->width(), c.photoWidth);
        } else {
            EXPECT_EQ(photo(), nullptr);
        }
        // A download stores the photo with its thumbnail and takes it off the failed list.
        if (c.onServer && c.online) {
            EXPECT_TRUE(std::filesystem::exists(attachment(kName)));
            EXPECT_TRUE(std::filesystem::exists(attachment(kThumbnail)));
            EXPECT_FALSE(downloadFailedListed());
        } else {
            EXPECT_TRUE(downloadFailedListed());
        }
        // The viewer is shared by the rows, so it is closed and its slide finished before the next
        // one; a panel still up would spoil the next check of the state.
        viewer().Hide();
        settle();
    }
}

TEST_F(ImageControlTest, BackAndATapBesideThePhotoClose) {
    putOnDisk(kName, 320, 200);
    for (const char* closer : {"back", "beside"}) {
        SCOPED_TRACE(closer);
        viewer().Show(attachment(kName));
        ASSERT_TRUE(settleLoading());
        ASSERT_EQ(viewer().state(), SubPanel::State::Shown);
        platform::ui::UiDriver ui(frames());
        // Wrapped in a std::string because comparing two char pointers would compare addresses.
        // The other closer taps 20 units in from the container's minimum corner.
        if (std::string(closer) == "back")
            ui.tap(*viewer().NavigationBar->BackButton);
        else
            ui.tapAt(viewer().PhotosContainer->rectTransform().screenRect().min() + platform::Vec2{20, 20});
        settle();
        EXPECT_EQ(viewer().state(), SubPanel::State::Hidden);
    }
}

TEST_F(ImageControlTest, Base64OpensOnlyOnAPngDataUri) {
    struct Case {
        const char* name;
        std::string data;
        bool opens;
    };
    // The JPEG row carries a valid PNG payload behind a JPEG prefix, so the refusal can only come
    // from the prefix.
    const Case cases[] = {
        {"PNG", pngDataUri(570, 120), true},
        {"JPEG", "data:image/jpeg;base64," + pngDataUri(570, 120).substr(22), false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        viewer().ShowBase64(c.data);
        settle();
        EXPECT_EQ(viewer().state(), c.opens ? SubPanel::State::Shown : SubPanel::State::Hidden);
        if (c.opens) {
            ASSERT_NE(photo(), nullptr);
            EXPECT_EQ(photo()->width(), 570);
            EXPECT_EQ(viewer().PhotoImage->rectTransform().width(), 570) << "shown at its own size";
        } else {
            // Both refused rows come after the PNG one, so this also shows that the earlier
            // picture does not stay on the image.
            EXPECT_EQ(photo(), nullptr);
        }
        viewer().Hide();
        settle();
    }
    EXPECT_EQ(UnDestoryWrapper::_loadingCount, 0);
}

// The cell shows the thumbnail beside the photo, downloading the photo when it is missing and
// the device is online, and runs `loaded` once on every way.
TEST_F(ImageControlTest, PhotoCellLoadsTheThumbnailAndCallsLoadedOnce) {
    struct Case {
        const char* name;
        std::string path;
        bool thumbnailOnDisk, onServer, online;
        int thumbnailWidth;  // 0: nothing shown
    };
    const std::string full = FileTool::getAttachmentsPath() + kName;
    // In the "another folder" row the thumbnail does lie in the attachments folder, so the empty
    // cell comes from the path. The "downloaded" row stores a photo 1600 wide and expects a
    // thumbnail of 800.
    const Case cases[] = {
        {"empty path", "", false, false, true, 0},
        {"another folder", "/etc/" + std::string(kName), true, false, true, 0},
        {"thumbnail on disk", full, true, false, false, 200},
        {"downloaded", full, false, true, true, 800},
        {"failed download", full, false, false, true, 0},
        {"offline", full, false, true, false, 0},
    };
    PhotoCell& cell = *probe()->Cell;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(FileTool::getAttachmentsPath());
        server_->model().reset();
        if (c.thumbnailOnDisk) putOnDisk(kThumbnail, 200, 150);
        if (c.onServer) putOnServer(1600, 1200);
        QorVar::RefreshFailedAttachments(kName, true, true);
        setOnline(c.online);
        // One cell serves the whole table. With the sprite cleared, a picture found at the end can
        // only come from this row's bind.
        cell.PhotoImage->setSprite(nullptr);
        cell.IdText->setText("old");

        int loaded = 0;
        // The callback holds a reference to a local of this row, so the row has to wait for the
        // call before it ends. The id passed in is not shown: the old text goes blank at once.
        cell.BindData("id", c.path, [&loaded] { ++loaded; });
        EXPECT_EQ(cell.IdText->text(), "");
        EXPECT_EQ(cell._path, c.path);
        EXPECT_TRUE(runUntil([&loaded] { return loaded > 0; }));
        // Thirty more frames give a second call the time to happen; stopping at the first one
        // would prove only that it was called.
        frames().frames(30);
        EXPECT_EQ(loaded, 1);
        const auto& sprite = cell.PhotoImage->sprite();
        if (c.thumbnailWidth) {
            ASSERT_NE(sprite, nullptr);
            EXPECT_EQ(sprite->texture->width(), c.thumbnailWidth);
        } else {
            EXPECT_EQ(sprite, nullptr);
        }
        EXPECT_EQ(downloadFailedListed(), !(c.onServer && c.online));
    }
}

TEST_F(ImageControlTest, TappingACellOpensTheScenesViewer) {
    // The widths differ, 320 for the photo and 200 for the thumbnail, so the width in the viewer
    // tells which of the two it opened.
    putOnDisk(kName, 320, 200);
    putOnDisk(kThumbnail, 200, 150);
    int loaded = 0;
    probe()->Cell->BindData("", attachment(kName), [&loaded] { ++loaded; });
    ASSERT_TRUE(runUntil([&loaded] { return loaded > 0; }));
    platform::ui::UiDriver ui(frames());
    ui.tap(probe()->Cell->PhotoImage->node());
    ASSERT_TRUE(settleLoading());
    EXPECT_EQ(viewer().state(), SubPanel::State::Shown);
    ASSERT_NE(photo(), nullptr);
    EXPECT_EQ(photo()->width(), 320) << "the full photo, not the thumbnail";
    // Closed here so that the Shown state further down can only come from the tap on the signature
    // cell.
    viewer().Hide();
    settle();

    // The signature cell opens it in base64 mode; text that is no PNG data URI shows nothing and
    // is the only case that runs `loaded`.
    SignPhotoCell& sign = *probe()->SignCell;
    int signLoaded = 0;
    sign.BindData("", "data:image/jpeg;base64,AAAA", [&signLoaded] { ++signLoaded; });
    // No frame has run since the bind, so the call comes from inside BindData. The PNG bound next
    // must leave the counter at 1.
    EXPECT_EQ(signLoaded, 1);
    sign.BindData("", pngDataUri(570, 120), [&signLoaded] { ++signLoaded; });
    EXPECT_EQ(signLoaded, 1);
    ASSERT_NE(sign.PhotoImage->sprite(), nullptr);
    ui.tap(sign.PhotoImage->node());
    settle();
    EXPECT_EQ(viewer().state(), SubPanel::State::Shown);
    ASSERT_NE(photo(), nullptr);
    EXPECT_EQ(photo()->width(), 570);
    EXPECT_EQ(UnDestoryWrapper::_loadingCount, 0);
}
