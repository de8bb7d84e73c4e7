// A kill at any moment of the start-up seed copy: a child process runs it and is killed at a
// random moment; what it leaves must be the old database with its flags, no database, or the
// new seed with nothing that calls it synchronised. Preferences are a file here (the child's
// writes must reach the parent) whose saves take a little time, as on a device, so that the
// kills fall between the steps of the copy too.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "PersistentHostFixture.h"
#include "SeedDatabases.h"
#include "data/ConstVar.h"
#include "data/QorSqliteTool.h"

using namespace host_fixture;
namespace sdb = seed_databases;

namespace {

class SlowFileStore : public platform::PreferenceStore {
public:
    explicit SlowFileStore(std::string path) : file_(std::move(path)) {}
    bool has(const std::string& key) const override { return file_.has(key); }
    std::optional<std::string> get(const std::string& key) const override { return file_.get(key); }
    void set(const std::string& key, const std::string& value) override { file_.set(key, value); }
    void remove(const std::string& key) override { file_.remove(key); }
    void clear() override { file_.clear(); }
    bool save() override {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        return file_.save();
    }

private:
    platform::FilePreferenceStore file_;
};

class SeedCopyKillTest : public PersistentHostTest {
protected:
    void SetUp() override {
        PersistentHostTest::SetUp();
        engine();
        hostNode = &platform::createNode("Host");
        hostNode->persistAcrossScenes();
        copier = &hostNode->addComponent<UnDestoryWrapper>();
        writeFile(resources() + "/cfg.txt", "vehicle/vehicleinspection.sqlite");
        writeFile(package() + "/vehicle/vehicleinspection.sqlite", seed);
    }

    std::string db() const { return data() + "/vehicle/vehicleinspection.sqlite"; }

    // The state before the copy: the last synchronisation's flags, and either no database (lost,
    // its journals left behind) or a damaged one.
    void prepare(bool lost) {
        fs::remove_all(data() + "/vehicle");
        fs::create_directories(data() + "/vehicle");
        if (lost) sdb::leaveJournals(db(), old, "INSERT INTO marker VALUES ('a lost row');", false);
        else writeFile(db(), damaged);
        reloadPreferences();
        AppTool::SetInt(std::string(ConstVar::KeyIsAsyncAllSuccess), 1);
        AppTool::SetInt(std::string(ConstVar::KeyIsAsync), 1);
        AppTool::SetString("LastAsyncTime", "2024-03-19 08:00:00");
    }
    // Reads what the child left in the preference file.
    void reloadPreferences() { platform::setPreferences(std::make_shared<SlowFileStore>(data() + "/preferences")); }

    // A child that runs the first scene's seed copy; killed after `delay` unless it is null.
    // Returns how long the child lived.
    std::chrono::microseconds runChild(std::optional<std::chrono::microseconds> delay) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = ::fork();
        if (child == 0) {
            copier->CopyLocalData(nullptr);
            ::_exit(0);
        }
        EXPECT_GT(child, 0);
        if (delay) {
            std::this_thread::sleep_for(*delay);
            ::kill(child, SIGKILL);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!delay) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        reloadPreferences();
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    }

    // The next run's start-up, in this process (a new host checks the database again).
    void startUpAgain() {
        copier->destroyNow();
        copier = &hostNode->addComponent<UnDestoryWrapper>();
        copier->CopyLocalData(nullptr);
    }

    bool flagsUntouched() const {
        return AppTool::GetInt(std::string(ConstVar::KeyIsAsyncAllSuccess)) == 1 &&
               AppTool::GetString("LastAsyncTime") == "2024-03-19 08:00:00";
    }
    bool flagsReset() const {
        return AppTool::GetInt(std::string(ConstVar::KeyIsAsyncAllSuccess)) == 0 &&
               AppTool::GetInt(std::string(ConstVar::KeyIsAsync)) == -1 && !AppTool::HasKey("LastAsyncTime");
    }
    bool seedInPlace() const {
        return readFile(db()) == seed && !fs::exists(db() + "-wal") &&
               sdb::column(db(), "select name from marker") == std::vector<std::string>{"new seed"};
    }

    platform::Node* hostNode = nullptr;
    UnDestoryWrapper* copier = nullptr;
    const std::string seed = sdb::markerDatabase("new seed");
    const std::string old = sdb::markerDatabase("old database");
    const std::string damaged = std::string(4096, '\x5a');
};

TEST_F(SeedCopyKillTest, AKilledCopyNeverLeavesTheNewSeedMarkedSynchronised) {
    prepare(true);
    const auto whole = runChild(std::nullopt);
    ASSERT_TRUE(seedInPlace());
    ASSERT_TRUE(flagsReset());

    std::mt19937 random(1710930030);
    std::uniform_int_distribution<long> moment(0, whole.count() * 11 / 10);
    int seedsPlaced = 0;
    for (int round = 0; round < 50; ++round) {
        const bool lost = round % 2 == 0;
        SCOPED_TRACE("round " + std::to_string(round) + (lost ? ", database lost" : ", database damaged"));
        prepare(lost);

        runChild(std::chrono::microseconds(moment(random)));

        if (!fs::exists(db())) {
            // Nothing in place: the next start-up copies the seed.
        } else if (readFile(db()) == damaged) {
            EXPECT_TRUE(flagsUntouched());
        } else {
            ASSERT_TRUE(seedInPlace());
            EXPECT_TRUE(flagsReset());
            ++seedsPlaced;
        }

        // Whatever the kill left, the next start-up ends with the seed and nothing synchronised.
        startUpAgain();
        EXPECT_TRUE(seedInPlace());
        EXPECT_TRUE(flagsReset());
    }
    // The kills fell across the copy, not all before it.
    EXPECT_GT(seedsPlaced, 0);
}

}  // namespace
