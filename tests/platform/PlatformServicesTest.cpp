#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/Preferences.h"

TEST(PreferenceStoreTest, FileStoreRoundTripsAwkwardTextAndSavesAtomically) {
    const std::string path = ::testing::TempDir() + "/prefs-roundtrip.txt";
    std::remove(path.c_str());
    {
        platform::FilePreferenceStore store(path);
        store.set("a=b", "line1\nline2\r\\=x");
        store.set("empty", "");
        ASSERT_TRUE(store.save());
    }
    platform::FilePreferenceStore reread(path);
    EXPECT_EQ(reread.get("a=b"), "line1\nline2\r\\=x");
    EXPECT_EQ(reread.get("empty"), "");
    EXPECT_FALSE(reread.has("missing"));
    FILE* temp = std::fopen((path + ".tmp").c_str(), "rb");
    EXPECT_EQ(temp, nullptr);
    if (temp) std::fclose(temp);
}
