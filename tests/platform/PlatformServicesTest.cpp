/*
 * Exercises the preference store, data folder, application events, device services and packaged
 * files through the process-wide functions the app calls. Files are real ones in the test's
 * temporary folder, and their modes are checked under a set umask. Paths and environment variables
 * are shared by the whole process, so the tests that change them save the old value first and put
 * it back. A FakePlatform stands in for the desktop services while it is in scope, and its
 * callbacks arrive only once the main-thread queue is drained.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/Application.h"
#include "support/FileModes.h"
#include "platform/Clock.h"
#include "platform/DeviceServices.h"
#include "platform/Engine.h"
#include "platform/FakeServices.h"
#include "platform/FrameStepper.h"
#include "platform/MainThread.h"
#include "platform/PackagedFiles.h"
#include "platform/Paths.h"
#include "platform/Preferences.h"

namespace {

using test_support::modeOf;
using test_support::ScopedUmask;

// The stream is a temporary, closed at the end of its statement, so the text is written before the
// mode changes. Setting the mode afterwards gives exactly the bits asked for, since the umask
// affects only creation. An existing file is overwritten.
void writeText(const std::string& path, const std::string& text, int mode) {
    std::ofstream(path, std::ios::binary) << text;
    std::filesystem::permissions(path, std::filesystem::perms(mode));
}

// Sets (or, with nullopt, unsets) an environment variable for a scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        // Copied into a string because the pointer from getenv may stop being valid once the
        // variable is changed.
        if (const char* old = std::getenv(name)) previous_ = old;
        // An empty string still sets the variable, to an empty value; only nullopt removes it.
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    // A variable that was not set before is removed again, not left behind as an empty one.
    ~ScopedEnv() {
        if (previous_) ::setenv(name_, previous_->c_str(), 1);
        else ::unsetenv(name_);
    }
    // A copy would restore the variable a second time, possibly after a later change.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; string literals do.
    const char* name_;
    std::optional<std::string> previous_;
};

}  // namespace

TEST(PreferenceStoreTest, FileStoreRoundTripsAwkwardTextAndSavesAtomically) {
    const std::string path = ::testing::TempDir() + "/prefs-roundtrip.txt";
    // A file left by an earlier run would otherwise be loaded and could hide a failed save.
    std::remove(path.c_str());
    {
        platform::FilePreferenceStore store(path);
        // The file holds key=value lines, so an equals sign in the key and line breaks or
        // backslashes in the value would break a plain dump. They must come back unchanged.
        store.set("a=b", "line1\nline2\r\\=x");
        store.set("empty", "");
        ASSERT_TRUE(store.save());
    }
    // A second store on the same path has to read the file, so the values cannot come from the
    // first one's memory.
    platform::FilePreferenceStore reread(path);
    EXPECT_EQ(reread.get("a=b"), "line1\nline2\r\\=x");
    EXPECT_EQ(reread.get("empty"), "");
    EXPECT_FALSE(reread.has("missing"));
    // A null handle shows that save left no temporary beside the finished file.
    FILE* temp = std::fopen((path + ".part").c_str(), "rb");
    EXPECT_EQ(temp, nullptr);
    if (temp) std::fclose(temp);
}

// The store holds a password hash and the encrypted sign-in. Neither a store of an earlier
// version nor a temporary left by a crash, both readable by all, may pass their mode on.
TEST(PreferenceStoreTest, TheFileIsTheUsersAloneWhateverWasThereBefore) {
    // With this umask a file created in the ordinary way gets 0666 less 022, that is 0644. A
    // result of 0600 therefore has to come from the store itself.
    const ScopedUmask umask(022);
    // The process id keeps test runs going on at the same time from sharing the file.
    const std::string path = ::testing::TempDir() + "/prefs-modes-" + std::to_string(::getpid());
    writeText(path, "old=1\n", 0644);
    writeText(path + ".part", "half", 0666);
    platform::FilePreferenceStore store(path);
    store.set("secret", "hash");
    ASSERT_TRUE(store.save());
    EXPECT_EQ(modeOf(path), "0600");
    EXPECT_EQ(modeOf(path + ".part"), "missing");
    EXPECT_EQ(platform::FilePreferenceStore(path).get("secret"), "hash");
    // Tightening the mode must not cost data: the entry from the earlier file is loaded and saved
    // along with the new one.
    EXPECT_EQ(platform::FilePreferenceStore(path).get("old"), "1");

    // A fresh store, in a folder where nothing was before.
    std::remove(path.c_str());
    // Neither the file nor a temporary exists now, so this covers the mode at creation, not one
    // corrected on an existing file.
    platform::FilePreferenceStore fresh(path);
    fresh.set("secret", "hash");
    ASSERT_TRUE(fresh.save());
    EXPECT_EQ(modeOf(path), "0600");
    std::remove(path.c_str());
}

TEST(PathsTest, TheDataFolderFollowsXdgDataHomeOnlyWhenItIsAnAbsolutePath) {
    const std::string previous = platform::persistentDataPath();
    // A trailing slash is not doubled: "/srv/xdg" and "/srv/xdg/" lead to the same folder. The
    // rows without an absolute path fall back to .local/share under HOME.
    struct Case {
        std::optional<std::string> xdg;
        std::string expected;
    } cases[] = {
        {"/srv/xdg", "/srv/xdg/vehicle-inspection"},
        {"/srv/xdg/", "/srv/xdg/vehicle-inspection"},
        // Relative ones are invalid and ignored, as the base-directory rule says.
        {"relative/data", "/home/driver/.local/share/vehicle-inspection"},
        {"./data", "/home/driver/.local/share/vehicle-inspection"},
        {"~/data", "/home/driver/.local/share/vehicle-inspection"},
        {"", "/home/driver/.local/share/vehicle-inspection"},
        {std::nullopt, "/home/driver/.local/share/vehicle-inspection"},
    };
    // Fixes the fallback folder, so the expected paths do not depend on who runs the test.
    const ScopedEnv home("HOME", "/home/driver");
    for (const Case& c : cases) {
        // Lives for one pass of the loop, so each case starts from the original environment.
        const ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        platform::setPersistentDataPath("");  // resolve again
        EXPECT_EQ(platform::persistentDataPath(), c.expected) << "XDG_DATA_HOME=" << c.xdg.value_or("(unset)");
    }
    // HOME is still the test's value here, so the saved path is put back as it was and not
    // resolved anew.
    platform::setPersistentDataPath(previous);
}

TEST(ApplicationTest, QuitIsAnnouncedOnceAtTheEndOfTheFrameAndPausesOnlyOnAChange) {
    platform::FakePlatform fake;
    platform::Engine engine;
    platform::FrameStepper step(engine);
    std::vector<std::string> heard;
    // Both connections are declared after the list and the engine their handlers refer to, and so
    // are destroyed before them.
    platform::ScopedConnection q = platform::application().quitting().connect([&] {
        heard.push_back(std::string("quitting in ") + platform::framePhaseName(engine.phase()));
        platform::application().quit();  // a handler that quits again changes nothing
    });
    platform::ScopedConnection p =
        platform::application().pauseChanged().connect([&](bool paused) { heard.push_back(paused ? "pause" : "resume"); });

    platform::application().notifyPause(true);
    // Repeats the current state and is not announced: the three calls give one "pause" and one
    // "resume".
    platform::application().notifyPause(true);
    platform::application().notifyPause(false);
    platform::application().quit();
    EXPECT_EQ(heard.size(), 2u);  // not before the end of a frame
    // The first frame announces the quit. The second would show another announcement if the quit()
    // inside the handler had queued one.
    step.frames(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"pause", "resume", "quitting in end of frame"}));
    EXPECT_TRUE(platform::application().quitAnnounced());
}

TEST(DeviceServicesTest, FakesReplaceTheDesktopServicesAndAnswerLikeADevice) {
    {
        platform::FakePlatform fake(platform::RuntimePlatform::Android);
        EXPECT_EQ(platform::runtimePlatform(), platform::RuntimePlatform::Android);
        EXPECT_TRUE(platform::urlOpener().openUrl("market://details?id=app"));
        EXPECT_EQ(fake.urls->opened, (std::vector<std::string>{"market://details?id=app"}));

        // Only the camera is on the list, so the storage request below is answered with no.
        fake.permissions->grantOnRequest = {"android.permission.CAMERA"};
        std::vector<std::string> answers;
        platform::permissions().request("android.permission.CAMERA", [&](bool ok) { answers.push_back(ok ? "yes" : "no"); });
        platform::permissions().request("android.permission.READ_EXTERNAL_STORAGE",
                                        [&](bool ok) { answers.push_back(ok ? "yes" : "no"); });
        EXPECT_TRUE(answers.empty());  // answers come later, through the main-thread queue
        // Runs both waiting callbacks in the order of the requests. They write to a local list, so
        // they have to run before this block ends.
        platform::drainMainThreadQueue();
        EXPECT_EQ(answers, (std::vector<std::string>{"yes", "no"}));
        EXPECT_TRUE(platform::permissions().has("android.permission.CAMERA"));

        fake.push->userId = "push-user";
        std::string id;
        platform::pushClient().requestIds([&](const std::string& u, const std::string&) { id = u; });
        platform::drainMainThreadQueue();
        EXPECT_EQ(id, "push-user");

        fake.native->ignoringBatteryOptimizations = false;
        EXPECT_FALSE(platform::nativeActivity().isIgnoringBatteryOptimizations());
        platform::nativeActivity().viewPdf("/data/pdf/a.pdf");
        EXPECT_EQ(fake.native->pdfs, (std::vector<std::string>{"/data/pdf/a.pdf"}));
    }
    // The desktop again: it opens only web addresses and only the app's own documents.
    EXPECT_EQ(platform::runtimePlatform(), platform::RuntimePlatform::Other);
    // The fake took this address and returned true; the desktop opener refuses the scheme.
    EXPECT_FALSE(platform::urlOpener().openUrl("market://details?id=app"));
    EXPECT_FALSE(platform::nativeActivity().viewHtml("file:///etc/passwd"));
    EXPECT_FALSE(platform::nativeActivity().viewPdf("/etc/passwd"));
    EXPECT_TRUE(platform::nativeActivity().isIgnoringBatteryOptimizations());
}

TEST(DeviceServicesTest, TheDesktopDescribesItself) {
    const platform::DeviceFacts f = platform::deviceInfo().facts();
    EXPECT_EQ(f.deviceType, platform::DeviceType::Desktop);
    EXPECT_EQ(f.operatingSystemFamily, platform::OperatingSystemFamily::Linux);
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix "Linux".
    EXPECT_EQ(f.operatingSystem.rfind("Linux", 0), 0u);
    EXPECT_GT(f.processorCount, 0);
    EXPECT_GT(f.systemMemorySize, 0);
    EXPECT_FALSE(f.deviceModel.empty());
    // A machine may or may not have a battery, so the level is fixed only where the status is
    // unknown.
    if (f.batteryStatus == platform::BatteryStatus::Unknown) {
        EXPECT_EQ(f.batteryLevel, -1);
    }
    EXPECT_GE(platform::nativeActivity().freeDiskSpaceMb(), 0);
}

TEST(PackagedFilesTest, PlainFolderOrAddressAndCopiesThatNeverLeaveHalfAFile) {
    namespace fs = std::filesystem;
    // The setting outlives the test, so it is kept for the restore at the end.
    const std::string previous = platform::packagedFilesPath();
    const fs::path dir = fs::path(::testing::TempDir()) / "packaged-files-test";
    fs::remove_all(dir);
    fs::create_directories(dir / "pkg/vehicle");
    // The target's folder is made up front because the copy does not create one, as the "nofolder"
    // case below shows.
    fs::create_directories(dir / "data/vehicle");
    { std::ofstream(dir / "pkg/vehicle/seed.sqlite") << "seed"; }

    platform::setPackagedFilesPath((dir / "pkg").string());
    EXPECT_FALSE(platform::packagedFilesAreAddressed());
    const std::string source = platform::packagedFile("vehicle/seed.sqlite");
    EXPECT_EQ(source, (dir / "pkg/vehicle/seed.sqlite").string());
    EXPECT_TRUE(platform::fileLastWriteUtcMs(source).has_value());
    // A missing file gives no value, not a time of zero.
    EXPECT_FALSE(platform::fileLastWriteUtcMs((dir / "pkg/none").string()).has_value());

    const std::string target = (dir / "data/vehicle/seed.sqlite").string();
    ASSERT_TRUE(platform::copyFileReplacing(source, target));
    std::ifstream in(target);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "seed");
    EXPECT_FALSE(fs::exists(target + ".part"));
    // A failed copy leaves the target as it was.
    EXPECT_FALSE(platform::copyFileReplacing((dir / "pkg/none").string(), target));
    // Here the source is fine and the destination's folder is missing; the copy reports false.
    EXPECT_FALSE(platform::copyFileReplacing(source, (dir / "nofolder/x").string()));
    EXPECT_TRUE(fs::exists(target));

    // The seed database becomes the app's own: the copy is the user's alone, whatever the
    // package's mode and whatever a failed copy left behind.
    {
        const ScopedUmask umask(022);
        fs::permissions(source, fs::perms(0644));
        // A leftover temporary that everyone can write to: reusing it with its mode would carry
        // 0666 over to the database.
        writeText(target + ".part", "half", 0666);
        ASSERT_TRUE(platform::copyFileReplacing(source, target));
        // The package's own file keeps its mode; only the copy is narrowed to 0600.
        EXPECT_EQ(modeOf(source), "0644");
        EXPECT_EQ(modeOf(target), "0600");
        EXPECT_FALSE(fs::exists(target + ".part"));
    }

    // A location inside an archive is an address, not a folder. The name is just joined on with a
    // slash, and no such file has to exist.
    platform::setPackagedFilesPath("jar:file:///data/app/base.apk!/assets");
    EXPECT_TRUE(platform::packagedFilesAreAddressed());
    EXPECT_EQ(platform::packagedFile("cfg"), "jar:file:///data/app/base.apk!/assets/cfg");
    platform::setPackagedFilesPath(previous);
    fs::remove_all(dir);
}
