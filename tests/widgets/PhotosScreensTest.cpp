// The photo panels' scenario scripts (tests/scenarios/widgets/): the camera, the gallery pick
// and the photo viewer on the probe screen, with the pictures they save for people to look at.
#include <gtest/gtest.h>


#include "ScriptPlay.h"
#include "PhotosTestSupport.h"
#include "fleet-server/Documents.h"
#include "platform/scenario/Scenario.h"
#include "platform/ui/UiDriver.h"

namespace {

std::string script(const std::string& name) { return script_play::scriptText("widgets/" + name); }

// A decoded photo, as the camera and the gallery would deliver it.
std::shared_ptr<platform::ui::Texture> photoTexture(int w, int h, unsigned seed) {
    // The picture makes the full trip through JPEG bytes and PictureCodec instead of being painted
    // into the texture, so it carries real decoded content.
    const std::string jpeg = fleet::makeJpegPhoto(w, h, seed);
    auto texture = std::make_shared<platform::ui::Texture>(1, 1);
    PictureCodec::LoadImage(*texture, std::vector<std::uint8_t>(jpeg.begin(), jpeg.end()));
    return texture;
}

}  // namespace

class PhotosScreens : public PhotosTest {
protected:
    void SetUp() override {
        // The base set-up has to come first, because the fake_ devices dereferenced below belong
        // to it.
        PhotosTest::SetUp();
        platform::screen().setSize(1080, 1920);
        fake_->camera->deviceList = {{"back", false, 0, false, photoTexture(400, 300, 7)}};
    }
    platform::scenario::Result play(const std::string& name) {
        platform::scenario::Hooks hooks;
        // Gives the runner a list of no entries or one: the probe reports an empty string when no
        // message is showing, and that must not count as a toast with empty text.
        hooks.toasts = [this] {
            const std::string t = probeToast();
            return t.empty() ? std::vector<std::string>{} : std::vector<std::string>{t};
        };
        platform::scenario::Runner runner(frames(), hooks);
        runner.setBaseDirectory(VI_SCREENS_DIR);
        return runner.runText(script(name));
    }
};

TEST_F(PhotosScreens, Camera) {
    const auto result = play("camera.txt");
    EXPECT_TRUE(result.ok) << result.report();
    ASSERT_EQ(PhotosProbeScene::accepted.size(), 1u);
    EXPECT_EQ(attachments().size(), 2u);
}

TEST_F(PhotosScreens, Gallery) {
    const std::string jpeg = fleet::makeJpegPhoto(640, 480, 11);
    writeFile(root() + "gallery/truck.jpg", jpeg);
    // Three answers for one script: the file, an empty path, then the file again. Only one
    // accepted entry is expected at the end.
    fake_->gallery->answers = {root() + "gallery/truck.jpg", "", root() + "gallery/truck.jpg"};
    const auto result = play("gallery.txt");
    EXPECT_TRUE(result.ok) << result.report();
    // Stops the test when nothing was accepted, since accepted[0] is indexed next.
    ASSERT_EQ(PhotosProbeScene::accepted.size(), 1u);
    // The panel hands back a name relative to the attachments directory, so the path is put
    // together here. A width of 640 shows the stored picture kept the width of the 640 x 480
    // source.
    EXPECT_EQ(decode(FileTool::getAttachmentsPath() + PhotosProbeScene::accepted[0].first).width, 640);
}

TEST_F(PhotosScreens, PhotoViewer) {
    const auto result = play("photo-viewer.txt");
    EXPECT_TRUE(result.ok) << result.report();
    EXPECT_EQ(UnDestoryWrapper::_loadingCount, 0);
}
