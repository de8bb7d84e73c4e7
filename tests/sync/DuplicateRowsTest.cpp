// A downloaded table that carries two rows with one qorguid: the merge deletes every incoming
// key before it inserts, so both rows are stored and the older local row with that key goes.
// (A row-by-row delete and insert would keep only the last of the two.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/JsonModel.h"
#include "data/QorSqliteTool.h"
#include "data/QorVar.h"
#include "data/inspection_object.h"
#include "host/PersistentHostFixture.h"
#include "host/SeedDatabases.h"
#include "support/SchemaSources.h"
#include "sync/QorSqliteTool+Sync.h"

namespace {

namespace Q = QorSqliteTool;

class DuplicateRowsTest : public host_fixture::PersistentHostTest {
protected:
    void SetUp() override {
        PersistentHostTest::SetUp();
        QorVar::isAsyncing = false;
        ASSERT_TRUE(seed_databases::exec(Q::dbPath(), "BEGIN;\n" + test_support::schemaSourcesSql() + "COMMIT;\n"));
    }
    std::vector<std::string> column(const std::string& sql) { return seed_databases::column(Q::dbPath(), sql); }
};

inspection_object item(const std::string& inspobjectid, const std::string& qorguid) {
    inspection_object row;
    row.inspectionid = "5001";
    row.inspobjectid = inspobjectid;
    row.qorguid = qorguid;
    row.driver0 = 0;
    row.local_status = 0;
    return row;
}

TEST_F(DuplicateRowsTest, BothRowsOfOneKeyInOneReplyAreStored) {
    seed_databases::exec(Q::dbPath(),
                         "insert into inspection_object (inspectionid, inspobjectid, qorguid, local_status) values "
                         "('5001', 'old', 'guid-a', 0), ('5001', 'other', 'guid-b', 0)");
    const std::string reply =
        JsonModel::GetListString(std::vector<inspection_object>{item("first", "guid-a"), item("second", "guid-a")});

    ASSERT_TRUE(Q::updateDataToSqliteDB<inspection_object>(reply, "inspection_object"));
    EXPECT_EQ(column("select inspobjectid from inspection_object where qorguid = 'guid-a' order by rowid"),
              (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(column("select inspobjectid from inspection_object where qorguid = 'guid-b'"),
              (std::vector<std::string>{"other"}));
}

}  // namespace
