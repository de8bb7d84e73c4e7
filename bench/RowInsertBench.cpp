// What the generic row mapping costs over hand-written code doing the same work: the merge of
// downloaded rows (builder-made statements through the batch primitive against a plain
// prepared-statement loop) and the parsing and writing of a JSON row list.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <boost/json.hpp>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "data/DateTime.h"
#include "data/JsonModel.h"
#include "data/QorSqliteTool.h"
#include "data/QorVar.h"
#include "platform/Paths.h"

namespace {

// A table row of the size of a typical downloaded row.
struct bench_row : JsonModel {
    // Each field is an optional, yet mergePlain dereferences all twelve without a check, so
    // makeRows has to give every one of them a value.
    std::optional<std::string> id;
    std::optional<int32_t> vehicleid;
    std::optional<int64_t> itemid;
    std::optional<double> odometer;
    std::optional<float> hight;
    std::optional<bool> confirmed;
    std::optional<DateTime> create_dt;
    std::optional<DateTime> edit_dt;
    std::optional<std::string> notes;
    std::optional<std::string> create_by;
    std::optional<std::string> qorguid;
    std::optional<int32_t> local_status;
    // The names stand in the same order as in kColumns and as the parameter numbers 1 to 12 bound
    // in mergePlain; a new field has to be added in all of these places and in the table made by
    // databasePath.
    JSON_MODEL(bench_row, JsonModel, id, vehicleid, itemid, odometer, hight, confirmed, create_dt, edit_dt, notes,
               create_by, qorguid, local_status)
};

// The "1000" in the registered benchmark names is plain text, so changing this count means
// renaming them too.
constexpr int kRows = 1000;
const char* const kColumns = "id, vehicleid, itemid, odometer, hight, confirmed, create_dt, edit_dt, notes, create_by, "
                             "qorguid, local_status";

std::vector<bench_row> makeRows() {
    std::vector<bench_row> rows(kRows);
    for (int i = 0; i < kRows; ++i) {
        bench_row& r = rows[static_cast<size_t>(i)];
        r.id = std::to_string(2001216000000 + i);
        // Cycles through 0 to 49, so each vehicle gets 20 of the 1000 rows.
        r.vehicleid = i % 50;
        r.itemid = 100000 + i;
        r.odometer = 12345.6 + i;
        r.hight = 4.2f;
        r.confirmed = i % 2 == 0;
        r.create_dt = DateTime::fromParts(2024, 3, 5, 7, 8, 9);
        r.edit_dt = DateTime::fromParts(2024, 3, 6, 7, 8, 9);
        r.notes = "Left front tyre worn, replaced on site " + std::to_string(i);
        r.create_by = "driver.one";
        // The sum always has twelve digits, which keeps the key in GUID form: row 7 ends in
        // 100000000007. The keys must differ, because the merge deletes by qorguid and the index
        // on it is not unique, so duplicates would all be inserted.
        r.qorguid = "0f8fad5b-d9cb-469f-a165-" + std::to_string(100000000000 + i);
        r.local_status = 0;
    }
    return rows;
}

// The database file of the run, in a folder of its own.
const std::string& databasePath() {
    // A static initialised by a lambda: the folder, table and path are set up on the first call
    // only, and later calls just return the path. Both merge benchmarks therefore work on the same
    // file.
    static const std::string path = [] {
        const auto folder = std::filesystem::temp_directory_path() / "vi-bench";
        // An earlier run's folder has to go first, because the create table below has no "if not
        // exists" and would fail on the old file.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "vehicle");
        platform::setPersistentDataPath(folder.string());
        const std::string file = (folder / "vehicle" / "vehicleinspection.sqlite").string();
        sqlite3* db = nullptr;
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(db,
                     "create table bench_row (id TEXT, vehicleid INTEGER, itemid INTEGER, odometer REAL, hight REAL, "
                     "confirmed BOOLEAN, create_dt DATETIME, edit_dt DATETIME, notes TEXT, create_by TEXT, "
                     "qorguid TEXT, local_status INTEGER DEFAULT 0);"
                     "create index bench_row_qorguid on bench_row (qorguid);",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
        // Points the shared helper at this file; mergeBuilder depends on it.
        QorSqliteTool::_dbPath = file;
        return file;
    }();
    return path;
}

// The same replace-by-key as the merge batch, written by hand: the same delete of every key,
// then one insert prepared once with positional parameters, in one transaction.
void mergePlain(benchmark::State& state) {
    // Rows, delete text and prepared insert are all made before the loop, so only binding, date
    // formatting and execution are timed here, while mergeBuilder builds its statements within the
    // loop.
    const auto rows = makeRows();
    sqlite3* db = nullptr;
    sqlite3_open_v2(databasePath().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    std::string del = "delete from bench_row where qorguid in (";
    // Comparing addresses finds the first row, which gets no leading comma: keys a and b become
    // 'a','b'.
    for (const bench_row& r : rows) del += (&r == &rows.front() ? "'" : ",'") + *r.qorguid + "'";
    del += ")";
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, (std::string("insert into bench_row (") + kColumns + ") values(?,?,?,?,?,?,?,?,?,?,?,?)").c_str(),
                       -1, &ins, nullptr);
    const auto text = [](sqlite3_stmt* s, int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite copy the text during the call. The formatted dates may be
        // temporaries that are gone before sqlite3_step reads the parameters.
        sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    };
    for (auto _ : state) {
        // Takes the write lock at the start, and one transaction means one commit for all the
        // inserts rather than one for each row.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        // Once a pass has filled the table, this removes the same 1000 keys that are inserted
        // again below, so the table does not grow with the iterations.
        sqlite3_exec(db, del.c_str(), nullptr, nullptr, nullptr);
        for (const bench_row& r : rows) {
            text(ins, 1, *r.id);
            sqlite3_bind_int64(ins, 2, *r.vehicleid);
            sqlite3_bind_int64(ins, 3, *r.itemid);
            sqlite3_bind_double(ins, 4, *r.odometer);
            sqlite3_bind_double(ins, 5, *r.hight);
            sqlite3_bind_int64(ins, 6, *r.confirmed ? 1 : 0);
            text(ins, 7, r.create_dt->format("yyyy-MM-dd HH:mm:ss.FFFFFFF"));
            text(ins, 8, r.edit_dt->format("yyyy-MM-dd HH:mm:ss.FFFFFFF"));
            text(ins, 9, *r.notes);
            text(ins, 10, *r.create_by);
            text(ins, 11, *r.qorguid);
            sqlite3_bind_int64(ins, 12, *r.local_status);
            sqlite3_step(ins);
            // A stepped statement must be reset before its parameters can be bound again. Old
            // bindings survive the reset, but each row overwrites all twelve.
            sqlite3_reset(ins);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    // The statement has to be finalized first, since sqlite3_close refuses to close a connection
    // that still has one.
    sqlite3_finalize(ins);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The merge as the synchronisation runs it: the batch built from the rows, executed by the
// transaction primitive on the shared connection.
void mergeBuilder(benchmark::State& state) {
    const auto rows = makeRows();
    // Called for its effect, not its result: it creates the file and sets the path the shared
    // connection uses.
    databasePath();
    // A process-wide flag, cleared again after the loop so that later benchmarks do not inherit
    // it.
    QorVar::isAsyncing = true;
    for (auto _ : state) {
        std::vector<SqliteParameters> parameters;
        const auto sql = JsonModel::GetUpdateSql1(rows, parameters);
        // The SQL and its parameters come from the same GetUpdateSql1 call and belong together. A
        // false result marks the benchmark as failed instead of reporting a time.
        if (!QorSqliteTool::updateDataToSqliteDB(sql, "bench", parameters)) state.SkipWithError("merge failed");
    }
    QorSqliteTool::GetHelper()->CloseConnection();
    QorVar::isAsyncing = false;
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Building the statements alone.
void mergeStatementsOnly(benchmark::State& state) {
    const auto rows = makeRows();
    for (auto _ : state) {
        std::vector<SqliteParameters> parameters;
        // Uses the same call as mergeBuilder without executing it, so the gap between the two is
        // roughly the database's share.
        benchmark::DoNotOptimize(JsonModel::GetUpdateSql1(rows, parameters));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

const std::string& listText() {
    static const std::string text = JsonModel::GetListString(makeRows());
    return text;
}

// Reading the text into a JSON document only, without making rows.
void jsonDocumentOnly(benchmark::State& state) {
    for (auto _ : state) {
        // Declared inside the loop so that each pass starts with an empty arena, released in one
        // go. It must outlive the parsed value, which ends with the statement below.
        boost::json::monotonic_resource storage;
        benchmark::DoNotOptimize(boost::json::parse(listText(), &storage));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void jsonToRows(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(JsonModel::getListByString<bench_row>(listText()));
    state.SetItemsProcessed(state.iterations() * kRows);
}

void jsonSerializeDocument(benchmark::State& state) {
    // Parsed once before the loop, so only the serializing is timed.
    const boost::json::value document = boost::json::parse(listText());
    for (auto _ : state) benchmark::DoNotOptimize(boost::json::serialize(document));
    state.SetItemsProcessed(state.iterations() * kRows);
}

void jsonFromRows(benchmark::State& state) {
    const auto rows = makeRows();
    for (auto _ : state) benchmark::DoNotOptimize(JsonModel::GetListString(rows));
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The lambda runs during static initialisation, which registers the benchmarks before main starts;
// the bool exists only to trigger it.
const bool registered = [] {
    benchmark::RegisterBenchmark("Merge1000/baseline:plain-prepared-loop", mergePlain)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Merge1000/builder-batch", mergeBuilder)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Merge1000/statements-only", mergeStatementsOnly)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("JsonRead1000/baseline:document-only", jsonDocumentOnly)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("JsonRead1000/getListByString", jsonToRows)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("JsonWrite1000/baseline:serialize-document", jsonSerializeDocument)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("JsonWrite1000/GetListString", jsonFromRows)->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
