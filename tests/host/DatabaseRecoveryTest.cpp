// The start-up check of the local database: a damaged file is moved aside with its journals and
// replaced by the seed with nothing left that calls the data synchronised; a sound file, even
// one that lacks a table, is kept, and the schema patch makes the table again.
#include <gtest/gtest.h>

#include <random>

#include "PersistentHostFixture.h"
#include "SeedDatabases.h"
#include "data/ConstVar.h"
#include "data/DateTime.h"
#include "data/QorSqliteTool.h"
#include "data/SchemaPatch.h"

using namespace host_fixture;
namespace sdb = seed_databases;

namespace {

using Lines = std::vector<std::string>;

const std::string kRowsSql =
    "INSERT INTO t_download_table (tablename, pickdate) VALUES ('devices', '2024-03-19 08:00:00'), "
    "('vehicle', '2024-03-19 08:00:00'), ('vehicle_template', '2024-03-19 08:00:00');\n"
    "INSERT INTO t_upload_table (tablename, pickdate) VALUES ('inspection_report', '2024-03-19 08:00:00');\n"
    "INSERT INTO devices (qorguid) VALUES ('unit-1'), ('unit-2');\n"
    "INSERT INTO vehicle (qorguid) VALUES ('vehicle-1');\n";

// The seed after a few synchronisations: pick dates set, rows in the unit tables.
const std::string& syncedDatabase() {
    static const std::string bytes =
        sdb::databaseBytes("synced", "BEGIN;\n" + test_support::schemaSourcesSql() + kRowsSql + "COMMIT;\n");
    return bytes;
}

std::string randomBytes(std::size_t n) {
    std::mt19937 random(20240320);
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

class DatabaseStartupTest : public PersistentHostTest {
protected:
    void SetUp() override {
        PersistentHostTest::SetUp();
        writeFile(resources() + "/cfg.txt", "vehicle/vehicleinspection.sqlite");
        writeFile(package() + "/vehicle/vehicleinspection.sqlite", sdb::schemaSeed());
        fs::create_directories(data() + "/vehicle");
        // What the last synchronisations left.
        AppTool::SetInt(std::string(ConstVar::KeyIsAsyncAllSuccess), 1);
        AppTool::SetInt(std::string(ConstVar::KeyIsAsync), 1);
        AppTool::SetString("LastAsyncTime", "2024-03-19 08:00:00");
        AppTool::SetString(std::string(ConstVar::KeyLastGetUploadTablesTime), "2024-03-19 08:00:00");
        AppTool::SetString(std::string(ConstVar::KeyLastGetDownloadTablesTime), "2024-03-19 08:00:00");
    }

    // The first scene's start-up: the host, then its seed copy and whatever ends it.
    void startUp() {
        load("SceneLogin");
        host().CopyLocalData([this] { ++ended; });
        step().frames(1);
    }

    std::string db() const { return data() + "/vehicle/vehicleinspection.sqlite"; }
    Lines movedAside() const {
        Lines names;
        for (const auto& entry : fs::directory_iterator(data() + "/vehicle"))
            if (entry.path().filename().string().find(".damaged-") != std::string::npos)
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    bool synchronisationForgotten() const {
        return AppTool::GetInt(std::string(ConstVar::KeyIsAsyncAllSuccess)) == 0 &&
               AppTool::GetInt(std::string(ConstVar::KeyIsAsync)) == -1 && !AppTool::HasKey("LastAsyncTime") &&
               !AppTool::HasKey(std::string(ConstVar::KeyLastGetUploadTablesTime)) &&
               !AppTool::HasKey(std::string(ConstVar::KeyLastGetDownloadTablesTime));
    }

    int ended = 0;
};

struct Damage {
    std::string name;
    std::function<std::string()> bytes;
};

class DamagedDatabaseTest : public DatabaseStartupTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedDatabaseTest, IsMovedAsideWithItsJournalsAndTheSeedTakesItsPlaceUnsynchronised) {
    const std::string damaged = GetParam().bytes();
    writeFile(db(), damaged);
    writeFile(db() + "-wal", "the damaged file's wal");
    writeFile(db() + "-shm", "the damaged file's shm");

    startUp();

    EXPECT_EQ(ended, 1);
    const std::string moved = "vehicleinspection.sqlite.damaged-" + DateTime::now().format("yyyyMMddHHmmss");
    EXPECT_EQ(movedAside(), (Lines{moved, moved + "-shm", moved + "-wal"}));
    EXPECT_EQ(readFile(data() + "/vehicle/" + moved), damaged);
    EXPECT_EQ(readFile(data() + "/vehicle/" + moved + "-wal"), "the damaged file's wal");

    EXPECT_EQ(readFile(db()), sdb::schemaSeed());
    EXPECT_FALSE(fs::exists(db() + "-wal"));
    EXPECT_FALSE(fs::exists(db() + "-shm"));
    EXPECT_TRUE(synchronisationForgotten());
    // The next synchronisation is a whole one: no table has a pick date.
    EXPECT_EQ(sdb::column(db(), "select count(*) from t_download_table where pickdate is not null"), Lines{"0"});
    EXPECT_EQ(sdb::column(db(), "select count(*) from t_upload_table where pickdate is not null"), Lines{"0"});

    EXPECT_EQ(toastText(), ConstVar::DatabaseResetTips);
    EXPECT_NE(logText().find(":Error\r\n      message => the local database " + db() + " is damaged ("),
              std::string::npos);

    // Once per run: a later scene's copy finds the seed and checks nothing again.
    host().CopyLocalData([this] { ++ended; });
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(movedAside().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedDatabaseTest,
    ::testing::Values(Damage{"RandomBytes", [] { return randomBytes(8192); }},
                      Damage{"TruncatedToHalf",
                             [] { return syncedDatabase().substr(0, syncedDatabase().size() / 2); }},
                      Damage{"CutInsideItsFirstPage", [] { return syncedDatabase().substr(0, 1000); }},
                      Damage{"HeaderOfAnotherFormat",
                             [] { return "PK\x03\x04" + syncedDatabase().substr(4); }}),
    [](const ::testing::TestParamInfo<Damage>& info) { return info.param.name; });

TEST_F(DatabaseStartupTest, ASoundFileWithRowsStillInItsWalIsKeptAsItIs) {
    sdb::leaveJournals(db(), syncedDatabase(), "INSERT INTO devices (qorguid) VALUES ('unit-3');", true);

    startUp();

    EXPECT_EQ(ended, 1);
    EXPECT_EQ(movedAside(), Lines{});
    EXPECT_EQ(toastText(), "");
    EXPECT_EQ(AppTool::GetInt(std::string(ConstVar::KeyIsAsyncAllSuccess)), 1);
    EXPECT_EQ(AppTool::GetString("LastAsyncTime"), "2024-03-19 08:00:00");
    EXPECT_EQ(sdb::column(db(), "select qorguid from devices order by 1"), (Lines{"unit-1", "unit-2", "unit-3"}));
}

TEST_F(DatabaseStartupTest, AMissingTableIsMadeAgainByTheSchemaPatchAndTheRestIsKept) {
    const std::string seedPath = sdb::scratchFile("seed").string();
    writeFile(seedPath, sdb::schemaSeed());
    const std::string objects = "select type || ' ' || name || ' ' || sql from sqlite_master order by name";
    const Lines seed = sdb::column(seedPath, objects);
    fs::remove(seedPath);

    // Not one the patch steps make; one whose column a step adds; the bookkeeping table itself.
    for (const std::string table : {"vehicle", "vehicle_template", "t_download_table"}) {
        SCOPED_TRACE(table);
        writeFile(db(), syncedDatabase());
        ASSERT_TRUE(sdb::exec(db(), "DROP TABLE " + table + ";"));

        if (table == "vehicle") {
            // A sound file: start-up keeps it, with what says it is synchronised.
            startUp();
            EXPECT_EQ(movedAside(), Lines{});
            EXPECT_EQ(toastText(), "");
            EXPECT_EQ(AppTool::GetInt(std::string(ConstVar::KeyIsAsyncAllSuccess)), 1);
        }

        EXPECT_EQ(SchemaPatch::patchDatabase(), SchemaPatch::Result::Patched);
        EXPECT_EQ(sdb::column(db(), objects), seed);
        EXPECT_EQ(SchemaPatch::patchDatabase(), SchemaPatch::Result::UpToDate);
        EXPECT_EQ(sdb::column(db(), "select qorguid from devices order by 1"), (Lines{"unit-1", "unit-2"}));
        EXPECT_NE(logText().find("the table " + table + " is missing and is made again"), std::string::npos);
        // The table came back empty, so it is downloaded whole; the others go on from their
        // pick dates.
        const Lines expected = table == "t_download_table" ? Lines{}
                               : table == "vehicle"
                                   ? Lines{"devices 2024-03-19 08:00:00", "vehicle NULL",
                                           "vehicle_template 2024-03-19 08:00:00"}
                                   : Lines{"devices 2024-03-19 08:00:00", "vehicle 2024-03-19 08:00:00",
                                           "vehicle_template NULL"};
        EXPECT_EQ(sdb::column(db(), "select tablename || ' ' || ifnull(pickdate, 'NULL') from t_download_table "
                                    "order by 1"),
                  expected);
        EXPECT_EQ(sdb::column(db(), "select count(*) from t_upload_table where pickdate is not null"), Lines{"1"});
        fs::remove(db());
    }
}

}  // namespace
