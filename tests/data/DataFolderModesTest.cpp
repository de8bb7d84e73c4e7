#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DatabaseTest.h"
#include "support/FileModes.h"
#include "data/AppTool.h"
#include "data/FileTool.h"
#include "data/QorSqliteTool.h"
#include "data/QorVar.h"
#include "platform/PackagedFiles.h"
#include "platform/Paths.h"
#include "platform/Preferences.h"

namespace fs = std::filesystem;

namespace {

using test_support::modeOf;
using test_support::ScopedUmask;

struct Expected {
    fs::path path;
    std::string mode;
};

void expectModes(const std::vector<Expected>& table) {
    for (const auto& [path, mode] : table) EXPECT_EQ(modeOf(path), mode) << path;
}

}  // namespace

// The data folder holds a password hash and the encrypted sign-in: what the app makes there is
// the user's alone, while what the user had before keeps its mode.
class DataFolderModesTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // The test's own folder stands for the user's: a home, or a --data-dir made beforehand.
        fs::permissions(root(), fs::perms(0755));
    }
};

// Runs the start-up as the program does: the data root, the preference store in it, a log
// entry, the seed database copied into place and opened (in WAL mode, with its -wal and -shm
// files held open by the shared connection of a synchronisation).
TEST_F(DataFolderModesTest, AFreshDataFolderAndEverythingTheAppPutsInItAreTheUsersAlone) {
    const ScopedUmask umask(022);
    const fs::path user = root();
    const fs::path data = user / "home/.local/share/vehicle-inspection";
    platform::setPersistentDataPath(data.string());
    FileTool::ResetDirPath();

    const std::string dataRoot = FileTool::GetDirPath();
    platform::setPreferences(std::make_shared<platform::FilePreferenceStore>(dataRoot + "preferences"));
    AppTool::SetString("UserName", "driver-7");
    FileTool::FileLog("signed in", VarnuEnum::LogLevel::Info);

    const fs::path seed = user / "package/vehicle/vehicleinspection.sqlite";
    createDatabase(seed.string());
    ASSERT_EQ(modeOf(seed), "0644");
    ASSERT_TRUE(platform::copyFileReplacing(seed.string(), QorSqliteTool::dbPath()));
    QorVar::isAsyncing = true;
    ASSERT_TRUE(QorSqliteTool::updateDataToSqliteDB("insert into seed (x) values (1)", "modes"));

    const fs::path db = data / "vehicle/vehicleinspection.sqlite";
    EXPECT_EQ(QorSqliteTool::dbPath(), db.string());
    expectModes({
        {user, "0755"},  // the user's, not the app's
        // The XDG base folders the app had to make, as the base-directory rule asks.
        {user / "home", "0700"},
        {user / "home/.local", "0700"},
        {user / "home/.local/share", "0700"},
        {data, "0700"},
        {data / "preferences", "0600"},
        {data / "Log", "0700"},
        {data / "Log/2024_03_20.log", "0600"},
        {data / "vehicle", "0700"},
        {db, "0600"},
        {db.string() + "-wal", "0600"},
        {db.string() + "-shm", "0600"},
    });
}

TEST_F(DataFolderModesTest, AFolderThatIsThereAlreadyKeepsItsModeAndWhatIsMadeInsideItIsPrivate) {
    const ScopedUmask umask(022);
    const fs::path user = root();
    // A --data-dir the user made and gave, with a sub-folder of an earlier version in it.
    fs::create_directories(user / "vehicle");
    fs::permissions(user / "vehicle", fs::perms(0755));
    platform::setPersistentDataPath(user.string());
    FileTool::ResetDirPath();

    EXPECT_EQ(FileTool::GetDirPath(), root());
    FileTool::GetDirPath("vehicle/");
    FileTool::getAttachmentsPath();
    FileTool::GetDirPath("reports/2024/");
    FileTool::CreateDir((user / "plans/today").string());

    expectModes({
        {user, "0755"},
        {user / "vehicle", "0755"},
        {user / "attachments", "0700"},
        {user / "reports", "0700"},
        {user / "reports/2024", "0700"},
        {user / "plans", "0700"},
        {user / "plans/today", "0700"},
    });
}

TEST_F(DataFolderModesTest, AFolderThatCannotBeMadeThrowsAsBefore) {
    // A file where a folder of the path should be.
    writeFile(root() + "reports", "not a folder");
    EXPECT_THROW(FileTool::GetDirPath("reports/2024/"), fs::filesystem_error);
    EXPECT_EQ(readFile(root() + "reports"), "not a folder");
}
