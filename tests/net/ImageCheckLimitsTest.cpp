/*
 * Checks that the picture check refuses oversized, cut-off and over-budget pictures and passes
 * sound ones. The pictures are made by helpers, and a result without a size counts as a refusal.
 * One test also limits time and memory, the other moves the pixel budget, which the fixture sets
 * back after each test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "data/AppConfig.h"
#include "host/HostilePictures.h"
#include "net/ImageCheck.h"

namespace {

class ImageCheckLimitsTest : public ::testing::Test {
protected:
    void TearDown() override { AppConfig::resetInputLimits(); }
};

// A downloaded picture is checked before the app shows it: a header claiming a huge size is
// refused before anything is decoded, and a cut-off download is no picture, whatever marker
// its bytes end with.
TEST_F(ImageCheckLimitsTest, HugeClaimsAndCutOffPicturesAreRefusedQuicklyAndInLittleMemory) {
    constexpr long kMaxGrowthKb = 32 * 1024;  // the smallest claim would take 100 MB
    for (const auto& c : hostile::pictures()) {
        SCOPED_TRACE(c.what);
        // Starts as true, so the test fails if the measured call never sets it.
        bool accepted = true;
        const auto began = std::chrono::steady_clock::now();
        const long growth = hostile::peakGrowthKb([&] { accepted = ImageCheck::decodedSize(c.bytes).has_value(); });
        EXPECT_FALSE(accepted);
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(500));
        if (growth >= 0) {
            EXPECT_LT(growth, kMaxGrowthKb);
        }
    }
}

TEST_F(ImageCheckLimitsTest, TheBudgetIsTheImageHelpersSetting) {
    const std::string photo = hostile::jpeg(256, 192);
    // Takes off the two-byte end marker and puts it back after two zero bytes; the length of 4
    // keeps those zeros in the string.
    const std::string strayBytes = photo.substr(0, photo.size() - 2) + std::string("\x00\x00\xFF\xD9", 4);
    struct Case {
        const char* what;
        std::string bytes;
        std::uint64_t budget;
        bool passes;
    };
    // The budget counts pixels and is inclusive: 40 x 30 is 1200, which passes at 1200 and is
    // refused at 1199.
    const std::vector<Case> cases = {
        {"PNG within the default budget", hostile::png(256, 192), 100'000'000, true},
        {"JPEG within the default budget", photo, 100'000'000, true},
        {"JPEG with stray bytes before its end marker", strayBytes, 100'000'000, true},
        {"progressive JPEG", hostile::jpeg(64, 48, true), 100'000'000, true},
        {"a 4000x3000 photo", hostile::jpeg(4000, 3000), 100'000'000, true},
        {"PNG at the budget", hostile::png(40, 30), 1200, true},
        {"PNG one pixel over", hostile::png(40, 30), 1199, false},
        {"JPEG at the budget", hostile::jpeg(40, 30), 1200, true},
        {"JPEG one pixel over", hostile::jpeg(40, 30), 1199, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AppConfig::setMaxPicturePixels(c.budget);
        EXPECT_EQ(ImageCheck::decodedSize(c.bytes).has_value(), c.passes);
    }
}

}  // namespace
