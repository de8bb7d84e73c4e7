// The push application id and the store pages of the version check as settings of a deployment.
#include <gtest/gtest.h>

#include "TempDataFolder.h"
#include "data/AppConfig.h"

// The settings are static and outlive a test, so each test must hand them back as it found them.
// The first test relies on this when it expects empty values at its start.
class AppConfigPushTest : public TempDataFolderTest {
protected:
    void TearDown() override {
        AppConfig::resetServerSettings();
        TempDataFolderTest::TearDown();
    }
    // Writes the text as the configuration file and returns its path, ready for Load(). A further
    // call overwrites the file.
    std::string config(const std::string& text) {
        writeFile(root() + "conf/app.conf", text);
        return root() + "conf/app.conf";
    }
};

TEST_F(AppConfigPushTest, EmptyByDefaultAndTakenFromTheFile) {
    EXPECT_EQ(AppConfig::pushAppId(), "");
    EXPECT_EQ(AppConfig::storePageIPhone(), "");
    EXPECT_EQ(AppConfig::storePageAndroid(), "");
    // Load() returns the reason for a refusal, so an empty text means success.
    ASSERT_EQ(AppConfig::Load(config("push_app_id = 4f2a1c3e-0b6d-4e8a-9c7f-1d2e3f4a5b6c\n"
                                     "store_page_iphone = https://store.invalid/app/id0000000000\n"
                                     "store_page_android = https://play.invalid/store/apps/details?id=fleet.app\n")),
              "");
    EXPECT_EQ(AppConfig::pushAppId(), "4f2a1c3e-0b6d-4e8a-9c7f-1d2e3f4a5b6c");
    EXPECT_EQ(AppConfig::storePageIPhone(), "https://store.invalid/app/id0000000000");
    EXPECT_EQ(AppConfig::storePageAndroid(), "https://play.invalid/store/apps/details?id=fleet.app");
    // A reset must clear values that came from a file, not only untouched ones.
    AppConfig::resetServerSettings();
    EXPECT_EQ(AppConfig::pushAppId(), "");
}

TEST_F(AppConfigPushTest, AStorePageThatIsNoHttpsAddressIsRefusedAndChangesNothing) {
    for (const char* page : {"http://store.invalid/app", "market://details?id=fleet.app", "store.invalid/app"}) {
        SCOPED_TRACE(page);
        const std::string error =
            AppConfig::Load(config(std::string("push_app_id = some-id\nstore_page_android = ") + page + "\n"));
        EXPECT_NE(error.find("store_page_android must be an https:// address"), std::string::npos) << error;
        // The push id in the same file is valid and stands before the bad line, yet it is not
        // taken over: a file is applied as a whole or not at all.
        EXPECT_EQ(AppConfig::pushAppId(), "");
        EXPECT_EQ(AppConfig::storePageAndroid(), "");
    }
}
