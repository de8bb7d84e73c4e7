// The schema patch on database files of older app versions: it brings them to the seed's
// tables, columns, indexes and views, runs nothing once they are up to date, and leaves a file
// untouched when one of its scripts fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "RowClassChecks.h"
#include "data/QorSqliteTool.h"
#include "data/SchemaPatch.h"
#include "platform/Paths.h"
#include "platform/Resources.h"
#include "support/SchemaSources.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

std::string readSource(const fs::path& relative) {
    std::ifstream in(fs::path(VI_TEST_SOURCE_DIR) / relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class SchemaPatchTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        savedResources_ = platform::resourcePath();
    }
    void TearDown() override {
        platform::setResourcePath(savedResources_);
        DatabaseTest::TearDown();
    }

    std::string seedPath() const { return root() + "seed/vehicleinspection.sqlite"; }

    void createSeed() { createDatabase(seedPath(), "BEGIN;\n" + test_support::schemaSourcesSql() + "COMMIT;\n"); }
    void createOldDatabase() { createAppDatabase(readSource("tests/data/fixtures/old-schema.sql")); }

    // Every table, view and index of a file with its columns in order: "table t c TYPE" for
    // the columns of tables and views, "index i c" for the indexed columns.
    static Lines schemaOf(const std::string& path) {
        return column(path,
                      "select m.type || ' ' || m.name || ' ' || p.name || ' ' || p.type, m.type, m.name, p.cid "
                      "from sqlite_master m, "
                      "pragma_table_info(m.name) p where m.type in ('table', 'view') and m.name not like 'sqlite_%' "
                      "union all "
                      "select m.type || ' ' || m.name || ' ' || p.name, m.type, m.name, p.seqno from sqlite_master m, "
                      "pragma_index_info(m.name) p where m.type = 'index' "
                      "order by 2, 3, 4");
    }
    Lines appSchema() const { return schemaOf(QorSqliteTool::dbPath()); }

    // The resource folder replaced by a copy of the packaged scripts that the test may change.
    fs::path useResourceCopy() {
        const fs::path copy = fs::path(root()) / "resources";
        fs::create_directories(copy);
        fs::copy(fs::path(savedResources_) / "sql", copy / "sql", fs::copy_options::recursive);
        platform::setResourcePath(copy.string());
        return copy;
    }

    static std::string script(const std::string& name) { return platform::textResource(name).value_or("(missing)"); }

private:
    std::string savedResources_;
};

}  // namespace

TEST_F(SchemaPatchTest, AnOldFileGetsEveryChangeAndThenTheSeedsSchema) {
    createSeed();
    createOldDatabase();
    for (const SchemaPatch::Step& step : SchemaPatch::steps())
        EXPECT_FALSE(SchemaPatch::isPresent(step)) << step.script;

    EXPECT_EQ(SchemaPatch::patchDatabase(), SchemaPatch::Result::Patched);

    for (const SchemaPatch::Step& step : SchemaPatch::steps()) EXPECT_TRUE(SchemaPatch::isPresent(step)) << step.script;
    const Lines seed = schemaOf(seedPath());
    ASSERT_GT(seed.size(), 700u);  // the whole schema, not an empty file
    EXPECT_EQ(appSchema(), seed);
    EXPECT_EQ(errors(), Lines{});
}

TEST_F(SchemaPatchTest, APatchedFileOrAFreshSeedRunsNothing) {
    createOldDatabase();
    ASSERT_EQ(SchemaPatch::patchDatabase(), SchemaPatch::Result::Patched);
    const Lines patched = appSchema();
    EXPECT_EQ(SchemaPatch::missingScripts(), "");
    EXPECT_EQ(SchemaPatch::patchDatabase(), SchemaPatch::Result::UpToDate);
    EXPECT_EQ(appSchema(), patched);

    fs::remove(QorSqliteTool::dbPath());
    createAppDatabase("BEGIN;\n" + test_support::schemaSourcesSql() + "COMMIT;\n");
    EXPECT_EQ(SchemaPatch::missingScripts(), "");
    EXPECT_EQ(SchemaPatch::patchDatabase(), SchemaPatch::Result::UpToDate);
    EXPECT_EQ(errors(), Lines{});
}

TEST_F(SchemaPatchTest, OnlyTheMissingChangesRunInStepOrder) {
    createSeed();
    // Dropped in the opposite order, so the text must follow the steps, not the file.
    createAppDatabase("BEGIN;\n" + test_support::schemaSourcesSql() +
                      "DROP VIEW v_notes_history3; DROP TABLE t_problem;\nCOMMIT;\n");
    EXPECT_EQ(SchemaPatch::missingScripts(), script("sql/6.38/t_problem") + script("sql/6.92/v_notes_history3"));
    EXPECT_EQ(SchemaPatch::patchDatabase(), SchemaPatch::Result::Patched);
    EXPECT_EQ(appSchema(), schemaOf(seedPath()));

    // Both forms of v_vehicleinfo missing: the older script first, then the one its probe needs.
    fs::remove(QorSqliteTool::dbPath());
    createAppDatabase("BEGIN;\n" + test_support::schemaSourcesSql() +
                      "DROP VIEW v_vehicleinfo; CREATE VIEW v_vehicleinfo AS SELECT id FROM devices;\nCOMMIT;\n");
    EXPECT_EQ(SchemaPatch::missingScripts(), script("sql/6.38/v_vehicleinfo") + script("sql/6.76/v_vehicleinfo"));
    EXPECT_EQ(SchemaPatch::patchDatabase(), SchemaPatch::Result::Patched);
    EXPECT_EQ(SchemaPatch::missingScripts(), "");
    EXPECT_EQ(errors(), Lines{});
}

TEST_F(SchemaPatchTest, AFailingScriptLeavesTheFileAsItWasAndTheNextRunTriesAgain) {
    createOldDatabase();
    const Lines before = appSchema();
    const fs::path resources = useResourceCopy();
    // The script of vehicle_category fails after the scripts before it have run inside the
    // transaction.
    std::ofstream(resources / "sql/7.01/vehicle_category.sql", std::ios::trunc)
        << "ALTER TABLE vehicle_category ADD COLUMN delete_dt DATETIME;\nINSERT INTO no_such_table VALUES (1);\n";

    EXPECT_EQ(SchemaPatch::patchDatabase(), SchemaPatch::Result::Failed);
    EXPECT_EQ(appSchema(), before);
    EXPECT_FALSE(errors().empty());
    for (const SchemaPatch::Step& step : SchemaPatch::steps())
        EXPECT_FALSE(SchemaPatch::isPresent(step)) << step.script;

    // A script missing from the package adds nothing; the rest still runs.
    fs::remove(resources / "sql/7.01/vehicle_category.sql");
    clearErrors();
    EXPECT_EQ(SchemaPatch::patchDatabase(), SchemaPatch::Result::Patched);
    for (const SchemaPatch::Step& step : SchemaPatch::steps())
        EXPECT_EQ(SchemaPatch::isPresent(step), step.script != "sql/7.01/vehicle_category") << step.script;
    EXPECT_TRUE(SchemaPatch::isPresent(SchemaPatch::steps().front()));
    EXPECT_EQ(errors(), Lines{});
}

TEST_F(SchemaPatchTest, AMissingDatabaseFileIsAFailureNotANewFile) {
    EXPECT_EQ(SchemaPatch::patchDatabase(), SchemaPatch::Result::Failed);
    EXPECT_FALSE(fs::exists(QorSqliteTool::dbPath()));
}
