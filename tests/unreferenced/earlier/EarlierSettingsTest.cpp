// The settings of the earlier product's account service and skins.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "data/AppConfig.h"
#include "data/TempDataFolder.h"

class EarlierSettingsTest : public TempDataFolderTest {
protected:
    void TearDown() override {
        AppConfig::resetEarlierProduct();
        AppConfig::resetServerSettings();
        TempDataFolderTest::TearDown();
    }
    std::string load(const std::string& text) {
        // In the test's own folder: the tests of this suite run at once in parallel processes.
        const std::string path = (std::filesystem::path(root()) / "earlier-settings.conf").string();
        std::ofstream(path) << text;
        return AppConfig::Load(path);
    }
};

TEST_F(EarlierSettingsTest, ServiceIsOffAndSkinsAreTheDefaultFilesUntilConfigured) {
    EXPECT_EQ(AppConfig::earlierAccountBase(), "");
    EXPECT_EQ(AppConfig::earlierUpdateBase(), "");
    EXPECT_EQ(AppConfig::skinUser(), "");
    EXPECT_EQ(AppConfig::skinDefault(), "");
}

TEST_F(EarlierSettingsTest, AcceptsHttpsBasesFilesAndHashes) {
    const std::string hash(64, 'A');
    ASSERT_EQ(load("earlier_account_base = https://accounts.example/api\n"
                   "earlier_update_base = https://update.example:8443/api\n"
                   "skin_user = skins/14\n"
                   "skin_default = https://cdn.example/00\n"
                   "skin_default_sha256 = " + hash + "\n"),
              "");
    EXPECT_EQ(AppConfig::earlierAccountBase(), "https://accounts.example/api");
    EXPECT_EQ(AppConfig::earlierUpdateBase(), "https://update.example:8443/api");
    EXPECT_EQ(AppConfig::skinUser(), "file://" + (std::filesystem::path(root()) / "skins/14").string());
    EXPECT_EQ(AppConfig::skinDefault(), "https://cdn.example/00");
    EXPECT_EQ(AppConfig::skinDefaultSha256(), std::string(64, 'a'));
}

TEST_F(EarlierSettingsTest, RefusesUnsafeValuesAndAppliesNothing) {
    const std::string refused[] = {
        "earlier_account_base = http://accounts.example/api",
        "earlier_account_base = https://user:secret@accounts.example/api",
        "earlier_update_base = https://update.example/api/",
        "earlier_update_base = https://update.example/api?key=1",
        "skin_user = ftp://skins.example/14",
        "skin_user = https://skins.example/14",
        "skin_default = https://user:secret@skins.example/00\nskin_default_sha256 = " + std::string(64, 'b'),
        "skin_user_sha256 = 1234",
        "skin_default_sha256 = " "zz" "00000000000000000000000000000000000000000000000000000000000000",
    };
    for (const std::string& line : refused) {
        SCOPED_TRACE(line);
        EXPECT_NE(load("earlier_update_base = https://ok.example/api\n" + line + "\n"), "");
        EXPECT_EQ(AppConfig::earlierUpdateBase(), "");
        EXPECT_EQ(load(line + "\n").find("secret"), std::string::npos);
    }
}
