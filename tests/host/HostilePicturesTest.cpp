/*
 * Checks that the picture decoders refuse damaged or oversized files cheaply and still accept
 * whole ones. The bad files come as named cases from the hostile namespace, and each goes through
 * each helper while time and peak memory are measured. The pixel budget lives in AppConfig and is
 * shared by the whole process, so the fixture restores it after each test. The last test moves
 * that budget through the setter and through a configuration file.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/AppConfig.h"
#include "data/Base64.h"
#include "data/TempDataFolder.h"
#include "host/HostilePictures.h"
#include "host/ImageTool.h"
#include "host/Picture.h"
#include "host/TextureTool.h"

namespace fs = std::filesystem;

namespace {

// The picture makers return std::string while the decoders take byte vectors; each char keeps its
// bits, so 0x89 stays 0x89.
std::vector<std::uint8_t> asBytes(const std::string& s) { return {s.begin(), s.end()}; }

class HostilePicturesTest : public TempDataFolderTest {
protected:
    // Runs even when an ASSERT has ended the test early, so a lowered budget cannot make the next
    // test refuse good pictures.
    void TearDown() override {
        AppConfig::resetInputLimits();
        TempDataFolderTest::TearDown();
    }
    // Joined without a separator, so root() has to end in one for the file to land inside the
    // folder.
    std::string path(const std::string& name) const { return root() + name; }
};

// Each helper that decodes pictures refuses every hostile picture before it takes memory for
// the pixels the header claims, and without decoding grey into a cut-off photo.
TEST_F(HostilePicturesTest, EveryDecoderRefusesHugeClaimsAndCutOffPicturesQuicklyAndInLittleMemory) {
    // In kB, so 32 MB. The smallest oversized claim, 10001x10000 at 3 bytes a pixel, would need
    // about 300 MB, which leaves a wide gap between a refusal and a real allocation.
    constexpr long kMaxGrowthKb = 32 * 1024;  // the smallest claim would take 300 MB
    const std::string out = path("thumb.jpg");
    struct Helper {
        const char* name;
        std::function<bool(const std::string&)> accepts;
    };
    // Brings four different interfaces down to one question: did the picture get through? For the
    // ScaleImage pair, an output file left behind counts as acceptance even if the call returned
    // false.
    const std::vector<Helper> helpers = {
        {"PictureCodec::Decode", [](const std::string& b) { return PictureCodec::Decode(asBytes(b)).has_value(); }},
        {"ImageTool::ScaleImage",
         [&](const std::string& b) { return ImageTool::ScaleImage(asBytes(b), out, 0, 0, 800) || fs::exists(out); }},
        {"TextureTool::ScaleImage",
         [&](const std::string& b) { return TextureTool::ScaleImage(asBytes(b), out, 0, 0, 800) || fs::exists(out); }},
        {"TextureTool::LoadBase64Image",
         [](const std::string& b) {
             // The outcome is read from the texture itself. None of the hostile pictures is 100
             // wide, so a decoded one would show in the width, and the marker colour catches
             // overwritten pixels.
             platform::ui::Texture texture(100, 100, {1, 2, 3, 4});
             TextureTool::LoadBase64Image(texture, "data:image/png;base64," + Base64::Encode(b));
             return texture.width() != 100 || texture.pixel(50, 50) != platform::ui::Color32{1, 2, 3, 4};
         }},
    };
    for (const auto& c : hostile::pictures()) {
        for (const auto& helper : helpers) {
            // Names the helper and the picture in a failure, since 4 helpers times 21 pictures
            // share these checks.
            SCOPED_TRACE(std::string(helper.name) + ": " + c.what);
            bool accepted = true;
            const auto began = std::chrono::steady_clock::now();
            const long growth = hostile::peakGrowthKb([&] { accepted = helper.accepts(c.bytes); });
            EXPECT_FALSE(accepted);
            EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(2000));
            if (growth >= 0) {
                EXPECT_LT(growth, kMaxGrowthKb);
            }
        }
    }
}

// Real pictures still decode: the budget and the truncation rule stop only what they should.
TEST_F(HostilePicturesTest, WholePicturesWithinTheBudgetDecode) {
    const std::string photo = hostile::jpeg(256, 192);
    // Stray bytes after the scan, as some cameras write them, are only a warning.
    const std::string strayBytes = photo.substr(0, photo.size() - 2) + std::string("\x00\x00\xFF\xD9", 4);
    struct Case {
        const char* what;
        std::string bytes;
        int w, h;
    };
    // The largest case has 4000 x 3000 = 12 million pixels, well within the default budget of 100
    // million.
    const std::vector<Case> cases = {
        {"PNG", hostile::png(256, 192), 256, 192},
        {"PNG with alpha", hostile::png(30, 40, true), 30, 40},
        {"baseline JPEG", photo, 256, 192},
        {"progressive JPEG", hostile::jpeg(64, 48, true), 64, 48},
        {"JPEG with stray bytes before its end marker", strayBytes, 256, 192},
        {"a 4000x3000 photo", hostile::jpeg(4000, 3000), 4000, 3000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto picture = PictureCodec::Decode(asBytes(c.bytes));
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width, c.w);
        EXPECT_EQ(picture->height, c.h);
    }
}

// The budget is the setting's, for both formats, and a configuration file can lower it.
TEST_F(HostilePicturesTest, TheBudgetComesFromTheSettings) {
    struct Case {
        std::uint64_t budget;
        int w, h;
        bool decodes;
    };
    // The limit is inclusive: 40 x 30 = 1200 pixels pass a budget of 1200 and fail one of 1199.
    const std::vector<Case> cases = {
        {1200, 40, 30, true}, {1199, 40, 30, false}, {1, 1, 1, true}, {1, 2, 1, false},
    };
    for (const auto& c : cases) {
        AppConfig::setMaxPicturePixels(c.budget);
        for (const std::string& bytes : {hostile::png(c.w, c.h), hostile::jpeg(c.w, c.h)}) {
            SCOPED_TRACE(std::to_string(c.budget) + " pixels, " + std::to_string(c.w) + "x" + std::to_string(c.h) +
                         (bytes[0] == '\x89' ? " PNG" : " JPEG"));
            EXPECT_EQ(PictureCodec::Decode(asBytes(bytes)).has_value(), c.decodes);
        }
    }
    // The loop ends with a budget of 1, so the default must be restored before it can be checked.
    AppConfig::resetInputLimits();
    EXPECT_EQ(AppConfig::maxPicturePixels(), 100'000'000u);

    const std::string config = path("app.conf");
    std::ofstream(config) << "# a small device\nmax_picture_pixels = 1000\n";
    // Load() returns an empty string on success and a non-empty one on refusal. With the file's
    // budget of 1000, 40x30 is refused and 40x25, exactly 1000, decodes.
    ASSERT_EQ(AppConfig::Load(config), "");
    EXPECT_FALSE(PictureCodec::Decode(asBytes(hostile::png(40, 30))));
    EXPECT_TRUE(PictureCodec::Decode(asBytes(hostile::png(40, 25))));

    // A value that is no positive whole number refuses the file and changes nothing.
    for (const char* value : {"0", "-5", "1e9", "100 megapixels", "99999999999999999999999"}) {
        SCOPED_TRACE(value);
        // The temporary stream closes at the end of this statement, so the new text is on disk
        // before Load() reads it.
        std::ofstream(config) << "max_picture_pixels = " << value << "\n";
        EXPECT_NE(AppConfig::Load(config), "");
        // The expected 1000 is the value from the earlier good file, so a refused file must not
        // fall back to the default either.
        EXPECT_EQ(AppConfig::maxPicturePixels(), 1000u);
    }
}

}  // namespace
