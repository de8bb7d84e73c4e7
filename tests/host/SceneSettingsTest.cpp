// The preference-backed properties of the scene base: their absent values and their setters'
// special cases.
#include <gtest/gtest.h>

#include "data/AppTool.h"
#include "data/TempDataFolder.h"
#include "host/SceneBase.h"

class SceneSettingsTest : public TempDataFolderTest {
protected:
    SceneBase scene;
};

// Text and number settings report a missing key as nullopt, while the three sync flags are plain
// integers and report -1. That keeps a flag that was not set apart from a stored 0 or 1.
TEST_F(SceneSettingsTest, MissingKeysReadAsTheAbsentValues) {
    EXPECT_EQ(scene.UserId(), std::nullopt);
    EXPECT_EQ(scene.Password(), std::nullopt);
    EXPECT_EQ(scene.Account(), std::nullopt);
    EXPECT_EQ(scene.UserName(), std::nullopt);
    EXPECT_EQ(scene.GlobalAttachPath(), std::nullopt);
    EXPECT_EQ(scene.SafetyIncidentUrl(), std::nullopt);
    EXPECT_EQ(scene.LaserficheUrl(), std::nullopt);
    EXPECT_EQ(scene.UserDataCacheDays(), std::nullopt);
    EXPECT_EQ(scene.GlobalIssync(), -1);
    EXPECT_EQ(scene.GlobalIsAsyncAllSuccess(), -1);
    EXPECT_EQ(scene.GlobalStartingSync(), -1);
    EXPECT_EQ(scene.OdometerHugeHeight(), std::nullopt);
    EXPECT_EQ(scene.HourHugeHeight(), std::nullopt);
}

// One call stores the whole account, and each part is then read through its own getter. The two
// flags are given 0 and 1, neither of which is the absent value -1, so a setter that stored
// nothing would be noticed.
TEST_F(SceneSettingsTest, ValuesAreStoredEncryptedAndReadBack) {
    scene.addGlobalAccount("101", "Driver1", "Dan Driver", "secret");
    EXPECT_EQ(scene.UserId(), "101");
    EXPECT_EQ(scene.Account(), "Driver1");
    EXPECT_EQ(scene.UserName(), "Dan Driver");
    EXPECT_EQ(scene.Password(), "secret");
    // Nothing of the value is in the store in the clear.
    EXPECT_EQ(store_->get("Password").value_or("").find("secret"), std::string::npos);

    scene.GlobalIsAsyncAllSuccess(0);
    scene.GlobalStartingSync(1);
    EXPECT_EQ(scene.GlobalIsAsyncAllSuccess(), 0);
    EXPECT_EQ(scene.GlobalStartingSync(), 1);
}

// The first call fills all five settings so that the second has something to remove. A missing
// limit deletes its key, whereas an empty or missing number of days is kept as the text "0".
TEST_F(SceneSettingsTest, ConfigurationSettersStoreZeroDaysAndDeleteMissingLimits) {
    scene.setGlobalConfigs("https://fleet.example/safety", "https://fleet.example/docs", 500.0, 24.5, "7");
    EXPECT_EQ(scene.SafetyIncidentUrl(), "https://fleet.example/safety");
    EXPECT_EQ(scene.LaserficheUrl(), "https://fleet.example/docs");
    EXPECT_EQ(scene.OdometerHugeHeight(), 500.0);
    EXPECT_EQ(scene.HourHugeHeight(), 24.5);
    EXPECT_EQ(scene.UserDataCacheDays(), "7");

    scene.setGlobalConfigs("a", "b", std::nullopt, std::nullopt, "");
    EXPECT_EQ(scene.OdometerHugeHeight(), std::nullopt);
    EXPECT_EQ(scene.HourHugeHeight(), std::nullopt);
    // The key itself is checked because the getter's nullopt does not show by itself that the
    // entry has left the store.
    EXPECT_FALSE(AppTool::HasKey("OdometerHugeHeight"));
    EXPECT_FALSE(AppTool::HasKey("HourHugeHeight"));
    EXPECT_EQ(scene.UserDataCacheDays(), "0");
    scene.UserDataCacheDays(std::nullopt);
    EXPECT_EQ(scene.UserDataCacheDays(), "0");
}

// An empty any and an any holding an empty optional both give an empty text, and a filled optional
// gives the text of its value. The colour wrappers put the message between tags without changing
// it.
TEST(SceneBaseHelpersTest, TextFormsAndColourWrappers) {
    EXPECT_EQ(SceneBase::GetValue(std::any()), "");
    EXPECT_EQ(SceneBase::GetValue(std::any(std::optional<int>())), "");
    EXPECT_EQ(SceneBase::GetValue(std::any(std::optional<int>(12))), "12");
    EXPECT_EQ(SceneBase::GetValue(std::any(std::string("T-101"))), "T-101");
    EXPECT_EQ(SceneBase::GetValue(std::any(2.5)), "2.5");
    EXPECT_EQ(SceneBase::successStr("ok"), "<color='green'>ok</color>");
    EXPECT_EQ(SceneBase::errorStr("no"), "<color='red'>no</color>");
}
