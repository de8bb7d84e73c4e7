// The gallery pick: what a picked picture becomes when accepted, and that a picture is only
// stored by the opening that showed it.
#include <gtest/gtest.h>

#include <deque>

#include "PhotosTestSupport.h"
#include "platform/EngineTestSupport.h"
#include "platform/FileBrowser.h"
#include "data/Base64.h"
#include "platform/ui/UiDriver.h"
#include "widgets/PhotoFiles.h"

namespace {

// The length is tested first, so the indexing never runs past the end of a short file. The first
// four bytes of the PNG signature are enough to tell it from a JPEG.
bool isPng(const std::vector<std::uint8_t>& b) { return b.size() > 8 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G'; }
bool isJpeg(const std::vector<std::uint8_t>& b) { return b.size() > 3 && b[0] == 0xff && b[1] == 0xd8; }

}  // namespace

class LocalImageViewTest : public PhotosTest {
protected:
    void SetUp() override {
        PhotosTest::SetUp();
        platform::screen().setSize(1080, 1920);
        loadProbe();
    }
    // A picture file in the test's own folder (not the attachments folder), as the gallery has.
    std::string picture(const std::string& name, int w, int h, bool jpeg = false) {
        // Red follows the column and green the row, both wrapping at 256, so column 260 gets red
        // 4. This gives the encoders a picture that is not one flat colour.
        Picture p(w, h, Picture::Format::RGB24);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Rows follow each other without padding, three bytes a pixel: in a picture 300
                // wide, column 2 of row 1 starts at byte 906. The cast makes the product a size_t
                // before it can overflow an int.
                std::uint8_t* px = &p.pixels[(std::size_t(y) * w + x) * 3];
                px[0] = static_cast<std::uint8_t>(x);
                px[1] = static_cast<std::uint8_t>(y);
                px[2] = 90;
            }
        // The flag alone picks the encoding. The name is not looked at, so a test has to keep the
        // two in step itself.
        const auto bytes = jpeg ? PictureCodec::EncodeJpeg(p, 90) : PictureCodec::EncodePng(p);
        const std::string path = root() + "gallery/" + name;
        writeFile(path, std::string(bytes.begin(), bytes.end()));
        return path;
    }
    // Showing the panel asks the picker at once, with no tap, so answers must be queued before
    // this is called. When it returns, the answer has been handled as well.
    void open(bool signature = false) {
        gallery().Show(probe()->recorder(), signature);
        settle();
    }
    void tap(platform::Node* node) {
        platform::ui::UiDriver ui(frames());
        ui.tap(*node);
        frames().frames(2);
    }
    void accept() {
        tap(gallery().btn_PhotoSave);
        settle();
    }
    // The fake picker takes these from the front, one for each request. With none left the pick
    // counts as cancelled.
    std::deque<std::string>& answers() { return fake_->gallery->answers; }
    const platform::ui::Texture* shown() const {
        const auto& sprite = gallery().img_Preview->sprite();
        return sprite ? sprite->texture.get() : nullptr;
    }
};

TEST_F(LocalImageViewTest, AcceptedPictureIsStoredAsPngWithAJpegThumbnail) {
    // Larger than 800 on its longer side, so the thumbnail has to be scaled down, and a JPEG, so
    // the stored PNG has to be encoded anew.
    answers() = {picture("big.jpg", 1000, 800, true)};
    open();
    ASSERT_EQ(fake_->gallery->requests.size(), 1u);
    EXPECT_EQ(fake_->gallery->requests[0].title, "Select Images");
    EXPECT_EQ(fake_->gallery->requests[0].mediaType, "image/png");
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown()->width(), 1000);
    accept();
    ASSERT_EQ(PhotosProbeScene::accepted.size(), 1u);
    const auto& a = PhotosProbeScene::accepted[0];
    // 32 characters and the 9 of "photo.jpg". The thumbnail's name is built from the same 32.
    ASSERT_EQ(a.first.size(), 41u);
    EXPECT_EQ(a.first.substr(32), "photo.jpg");
    EXPECT_TRUE(isPng(a.bytes)) << "the whole picture as PNG, whatever the name says";
    const std::string folder = FileTool::getAttachmentsPath();
    const std::string thumbnail = folder + a.first.substr(0, 32) + "photo_small.jpg";
    // The whole content of the folder is compared, so a stray temporary file would fail here too.
    EXPECT_EQ(attachments(), (std::vector<std::string>{a.first, a.first.substr(0, 32) + "photo_small.jpg"}));
    EXPECT_EQ(bytesOf(folder + a.first), a.bytes);
    const Picture stored = decode(folder + a.first);
    EXPECT_EQ(stored.width, 1000);
    EXPECT_EQ(stored.height, 800);
    EXPECT_TRUE(isJpeg(bytesOf(thumbnail)));
    const Picture thumb = decode(thumbnail);
    // 1000 by 800 is scaled by 0.8, which brings the longer side to 800 and keeps the proportions;
    // the stored picture itself keeps its full size.
    EXPECT_EQ(thumb.width, 800);
    EXPECT_EQ(thumb.height, 640);
    // The pending picture went with the accept.
    EXPECT_EQ(gallery()._tempImageTexture2D, nullptr);
}

TEST_F(LocalImageViewTest, SignatureModeCutsTheStripFromTheMiddle) {
    answers() = {picture("wide.png", 600, 400)};
    open(true);
    EXPECT_TRUE(gallery().HelpLine->activeSelf());
    accept();
    ASSERT_EQ(PhotosProbeScene::accepted.size(), 1u);
    const std::string& uri = PhotosProbeScene::accepted[0].first;
    // Searching backwards from position 0 can match only at the very start, so this tests for the
    // prefix. Its 22 characters are then cut off before decoding.
    ASSERT_EQ(uri.rfind("data:image/png;base64,", 0), 0u);
    const auto png = Base64::Decode(uri.substr(22));
    ASSERT_TRUE(png);
    const auto strip = PictureCodec::Decode(std::vector<std::uint8_t>(png->begin(), png->end()));
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->width, 570);
    EXPECT_EQ(strip->height, 120);
    EXPECT_TRUE(isPng(PhotosProbeScene::accepted[0].bytes));
    // A signature is handed over inside the URI, so unlike a photo it must leave no file behind.
    EXPECT_TRUE(attachments().empty());
}

// Cancelling the picker, or a path that is no picture, leaves what was shown and pending; with
// several paths the last one that loads is the one.
TEST_F(LocalImageViewTest, RepickingKeepsOrReplacesThePendingPicture) {
    const std::string first = picture("first.png", 300, 200);
    const std::string second = picture("second.png", 120, 90);
    writeFile(root() + "gallery/broken.png", "not a picture");
    struct Case {
        const char* name;
        std::string answer;
        int width;  // of the picture pending (and shown) afterwards
    };
    // Paths come joined by commas and are loaded in order. In the last row the second picture
    // loads, the broken file ends the run, and the 300 wide one after it is not reached; if
    // loading went on, the width would be 300 and not 120.
    const Case cases[] = {
        {"cancelled", "", 300},
        {"not a picture", root() + "gallery/broken.png", 300},
        {"missing", root() + "gallery/none.png", 300},
        {"another", second, 120},
        {"several, the last loads", first + "," + second, 120},
        {"several, stops at the broken one", second + "," + root() + "gallery/broken.png" + "," + first, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first answer is used up by the opening and the second by the tap on btn_Change, so
        // each row begins with the 300 wide picture pending.
        answers() = {first, c.answer};
        open();
        tap(gallery().btn_Change);
        ASSERT_NE(gallery()._tempImageTexture2D, nullptr);
        EXPECT_EQ(gallery()._tempImageTexture2D->width(), c.width);
        ASSERT_NE(shown(), nullptr);
        EXPECT_EQ(shown()->width(), c.width);
        // The list is static and so shared by the rows; without clearing it the count of one would
        // include earlier accepts.
        PhotosProbeScene::accepted.clear();
        accept();
        ASSERT_EQ(PhotosProbeScene::accepted.size(), 1u);
        // Reads the stored file back, so the accept is known to have saved the pending picture and
        // not just to have reported a name.
        EXPECT_EQ(decode(FileTool::getAttachmentsPath() + PhotosProbeScene::accepted[0].first).width, c.width);
    }
}

// Closing calls nothing; a picture picked in an opening that was closed is never stored by a
// later opening's accept.
TEST_F(LocalImageViewTest, ClosingDiscardsThePendingPicture) {
    answers() = {picture("first.png", 300, 200)};
    open();
    ASSERT_NE(gallery()._tempImageTexture2D, nullptr);
    tap(gallery().btn_CancelView);
    settle();
    EXPECT_EQ(gallery().state(), SubPanel::State::Hidden);
    EXPECT_TRUE(PhotosProbeScene::accepted.empty());
    // The picture is dropped on closing and not at the next opening, so there is nothing left for
    // a later accept to store.
    EXPECT_EQ(gallery()._tempImageTexture2D, nullptr);
    EXPECT_FALSE(gallery().img_Preview->node().activeSelf());

    // Reopened, the picker is cancelled: the accept stores nothing and calls nothing.
    open();
    // The one scripted answer went to the first opening. This second request proves that reopening
    // asks again and does not fall back on the old pick.
    EXPECT_EQ(fake_->gallery->requests.size(), 2u);
    EXPECT_EQ(shown(), nullptr);
    accept();
    EXPECT_TRUE(PhotosProbeScene::accepted.empty());
    EXPECT_TRUE(attachments().empty());
}

TEST_F(LocalImageViewTest, UnwritablePictureToastsAndCallsNothingBack) {
    answers() = {picture("first.png", 300, 200)};
    open();
    const std::string folder = FileTool::getAttachmentsPath();
    std::filesystem::remove_all(folder);
    // A plain file takes the folder's place, with the trailing slash cut from the path. Nothing
    // can then be created beneath it, even by a user whom file permissions would not stop.
    writeFile(folder.substr(0, folder.size() - 1), "not a folder");
    accept();
    EXPECT_TRUE(PhotosProbeScene::accepted.empty());
    EXPECT_EQ(probeToast(), "The photo could not be saved.");
}

// A file browser that answers each browse with the next scripted answer, through the queue.
class ScriptedFileBrowser final : public platform::FileBrowser {
public:
    std::deque<std::string> answers;
    std::vector<std::pair<std::string, std::string>> requests;  // title, select text
    void browseFile(const std::string& title, const std::string& selectText,
                    std::function<void(const std::string&)> answered) override {
        requests.emplace_back(title, selectText);
        // Stays empty when the script has run out, which the caller sees as a cancelled browse.
        std::string answer;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        // The answer and the callback are captured by value because they are used later from the
        // queue, when the locals and the reference parameter are gone.
        platform::dispatchToMainThread([answered, answer] { answered(answer); });
    }
};

TEST_F(LocalImageViewTest, TheFileBrowserOnlyLogsWhatWasChosen) {
    auto browser = std::make_shared<ScriptedFileBrowser>();
    browser->answers = {"/media/one.png,/media/two.png", ""};
    platform::installFileBrowser(browser);
    open();  // the panel shown, its own pick cancelled
    // Counted after opening, since the opening itself asks the gallery picker once.
    const std::size_t picks = fake_->gallery->requests.size();
    // Capturing starts only now, so messages from opening the panel are not mixed with those of
    // the routine.
    testing_support::LogCapture log;
    ASSERT_FALSE(gallery().startRoutine(gallery().ShowLoadDialogCoroutine()).refused());
    settle();
    ASSERT_EQ(browser->requests.size(), 1u);
    EXPECT_EQ(browser->requests[0], (std::pair<std::string, std::string>{"Select Images", "Select"}));
    EXPECT_TRUE(log.contains("/media/one.png"));
    EXPECT_TRUE(log.contains("/media/two.png"));
    EXPECT_EQ(gallery()._tempImageTexture2D, nullptr) << "no picture is loaded";
    EXPECT_EQ(fake_->gallery->requests.size(), picks) << "the gallery picker is not asked";
    EXPECT_EQ(gallery().runningRoutineCount(), 0u);
    // Cancelled: nothing logged, the routine ends.
    const std::size_t logged = log.messages.size();
    gallery().startRoutine(gallery().ShowLoadDialogCoroutine());
    settle();
    EXPECT_EQ(log.messages.size(), logged);
    EXPECT_EQ(gallery().runningRoutineCount(), 0u);
    // The browser is installed for the whole program, so it is taken out again before later tests
    // run.
    platform::installFileBrowser(nullptr);
}

TEST_F(LocalImageViewTest, TheScratchPictureIsMadeResizedAndReleased) {
    EXPECT_EQ(gallery()._readTexture, nullptr);
    gallery().InitReadTexture({0, 0, 120, 80});
    ASSERT_NE(gallery()._readTexture, nullptr);
    EXPECT_EQ(gallery()._readTexture->width, 120);
    EXPECT_EQ(gallery()._readTexture->height, 80);
    EXPECT_EQ(gallery()._readTexture->format, Picture::Format::RGB24);
    // Only the width and height of the rectangle matter: the offset of 10, 10 leaves the picture
    // at 64 by 32. The one already held is replaced.
    gallery().InitReadTexture({10, 10, 64, 32});
    EXPECT_EQ(gallery()._readTexture->width, 64);
    EXPECT_EQ(gallery()._readTexture->height, 32);
    // A size that cannot be a picture changes nothing.
    gallery().InitReadTexture({0, 0, -5, 32});
    EXPECT_EQ(gallery()._readTexture->width, 64);
    gallery().ReleaseTemporary();
    EXPECT_EQ(gallery()._readTexture, nullptr);
    // Releasing with nothing held must do nothing. There is no check after it because getting
    // through the call is the test.
    gallery().ReleaseTemporary();
}
