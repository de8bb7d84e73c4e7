// The download merge of report item rows as the synchronisation runs it — the server's JSON
// array read with getListByString, the batch of GetUpdateSql1, the transaction primitive on
// the shared connection — against the bare work of storing the same rows: one prepared
// INSERT bound per row in one transaction, on a connection opened the same way.
//
// Both run on a copy of the packaged seed database (the real table with its indexes) and
// start every iteration from an empty table, after a warm-up run (the first run of a process
// pays for touching its memory for the first time). Each reports rows_per_second; the merge also
// reports rate_vs_baseline, its rows per second divided by the baseline's in this run (the
// goal is at least 0.5: parsing included, the merge stores rows at least half as fast).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/DateTime.h"
#include "data/ItemType.h"
#include "data/ItemUseType.h"
#include "data/JsonModel.h"
#include "data/QorSqliteTool.h"
#include "data/QorVar.h"
#include "data/SubcodeMM.h"
#include "data/SubcodeMMGroup.h"
#include "data/inspection_object.h"
#include "platform/Paths.h"

namespace {

namespace fs = std::filesystem;

// Sub-code texts of a defect on two sub-codes and the repair of one, in the stored layout.
std::pair<std::string, std::string> subcodeTexts() {
    SubcodeMMGroup defects;
    defects.addobject(SubcodeMM(12, "A", "Cracked", ItemType::MINOR, true, false, ItemUseType::DEFECT, "",
                                "20240305070809"));
    defects.addobject(SubcodeMM(13, "B", "Missing", ItemType::MAJOR, true, false, ItemUseType::DEFECT, "",
                                "20240305070809"));
    SubcodeMMGroup repairs;
    repairs.addobject(SubcodeMM(12, "A", "Cracked", ItemType::MINOR, true, false, ItemUseType::REPAIR, "mech.two",
                                "20240306101112"));
    return {defects.getDsubcodemm(), repairs.getRsubcodemm()};
}

// Rows as the server sends them for a fleet: most items checked, every tenth defective on
// the power unit with its sub-code texts, every fourth with trailer columns.
std::vector<inspection_object> makeRows(int count) {
    std::vector<inspection_object> rows(static_cast<size_t>(count));
    const DateTime created = DateTime::fromParts(2024, 3, 5, 7, 8, 9);
    const auto [dtext, rtext] = subcodeTexts();
    for (int i = 0; i < count; ++i) {
        inspection_object& r = rows[static_cast<size_t>(i)];
        const bool defective = i % 10 == 3;
        const bool trailer = i % 4 == 0;
        r.inspectionid = std::to_string(2004200000000 + i / 40);
        r.itemid = 500 + i % 40;
        r.code = defective ? "0" : "1";
        r.status = 0;
        r.userid = 42;
        r.inspobjectid = std::to_string(2004210000000 + i);
        r.driver0 = defective ? 1 : 0;
        r.repairer0 = 0;
        r.driver1 = 0;
        r.repairer1 = 0;
        r.driver2 = 0;
        r.repairer2 = 0;
        r.create_by = "driver.one";
        r.qorguid = "3f2504e0-4f89-11d3-9a0c-" + std::to_string(100000000000 + i);
        r.create_dt = created.addMinutes(i % 1440);
        r.edit_by = "driver.one";
        r.edit_dt = created.addMinutes(i % 1440 + 5);
        r.templateid = 31;
        r.local_status = 0;
        if (trailer) {
            r.check1 = 1;
            r.check2 = 0;
        }
        r.nc0 = defective ? "10.4/12,13" : "10.4";
        if (trailer) r.nc1 = "10.4";
        if (defective) {
            r.dsubcodemm0 = dtext;
            r.rsubcodemm0 = rtext;
        }
        r.forwardto = 1;
    }
    return rows;
}

struct Data {
    std::vector<inspection_object> rows;
    std::string json;
};

const Data& data(int count) {
    static std::mutex lock;
    static std::map<int, Data> cache;
    std::lock_guard guard(lock);
    auto it = cache.find(count);
    if (it == cache.end()) {
        Data d{makeRows(count), {}};
        d.json = JsonModel::GetListString(d.rows);
        it = cache.emplace(count, std::move(d)).first;
    }
    return it->second;
}

// A copy of the packaged seed in a folder of this benchmark's own; "" when there is no seed.
const std::string& databaseFile() {
    static const std::string path = []() -> std::string {
        const fs::path seed = fs::path(platform::packagedFilesPath()) / "vehicle" / "vehicleinspection.sqlite";
        if (!fs::exists(seed)) return "";
        const fs::path folder = fs::temp_directory_path() / "vi-bench-merge";
        fs::remove_all(folder);
        fs::create_directories(folder);
        const fs::path file = folder / "vehicleinspection.sqlite";
        fs::copy_file(seed, file);
        return file.string();
    }();
    return path;
}

// A connection as the app opens its own (WAL journal, the default synchronous level).
sqlite3* openDatabase() {
    sqlite3* db = nullptr;
    sqlite3_open_v2(databaseFile().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    return db;
}

void emptyTable(sqlite3* db) { sqlite3_exec(db, "delete from inspection_object", nullptr, nullptr, nullptr); }

// Seconds per iteration of the baseline of each size, for the merge's rate_vs_baseline.
std::map<int, double>& baselineSeconds() {
    static std::map<int, double> seconds;
    return seconds;
}

void bindText(sqlite3_stmt* s, int i, const std::optional<std::string>& v) {
    if (v) sqlite3_bind_text(s, i, v->data(), static_cast<int>(v->size()), SQLITE_TRANSIENT);
    else sqlite3_bind_null(s, i);
}
void bindInt(sqlite3_stmt* s, int i, const std::optional<int32_t>& v) {
    if (v) sqlite3_bind_int(s, i, *v);
    else sqlite3_bind_null(s, i);
}
void bindDate(sqlite3_stmt* s, int i, const std::optional<DateTime>& v) {
    if (v) bindText(s, i, v->format("yyyy-MM-dd HH:mm:ss"));
    else sqlite3_bind_null(s, i);
}

void insertPlain(benchmark::State& state, int count) {
    if (databaseFile().empty()) return state.SkipWithError("no packaged seed database; build seed_package first");
    const auto& rows = data(count).rows;
    sqlite3* db = openDatabase();
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into inspection_object (inspectionid,itemid,code,status,userid,inspobjectid,driver0,"
                       "repairer0,driver1,repairer1,driver2,repairer2,create_by,qorguid,create_dt,edit_by,edit_dt,"
                       "delete_dt,templateid,local_status,check1,check2,nc0,nc1,nc2,dsubcodemm0,dsubcodemm1,"
                       "dsubcodemm2,rsubcodemm0,rsubcodemm1,rsubcodemm2,forwardto) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
                       "?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                       -1, &ins, nullptr);
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        emptyTable(db);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (const inspection_object& r : rows) {
            bindText(ins, 1, r.inspectionid);
            bindInt(ins, 2, r.itemid);
            bindText(ins, 3, r.code);
            bindInt(ins, 4, r.status);
            bindInt(ins, 5, r.userid);
            bindText(ins, 6, r.inspobjectid);
            bindInt(ins, 7, r.driver0);
            bindInt(ins, 8, r.repairer0);
            bindInt(ins, 9, r.driver1);
            bindInt(ins, 10, r.repairer1);
            bindInt(ins, 11, r.driver2);
            bindInt(ins, 12, r.repairer2);
            bindText(ins, 13, r.create_by);
            bindText(ins, 14, r.qorguid);
            bindDate(ins, 15, r.create_dt);
            bindText(ins, 16, r.edit_by);
            bindDate(ins, 17, r.edit_dt);
            bindDate(ins, 18, r.delete_dt);
            bindInt(ins, 19, r.templateid);
            bindInt(ins, 20, r.local_status);
            bindInt(ins, 21, r.check1);
            bindInt(ins, 22, r.check2);
            bindText(ins, 23, r.nc0);
            bindText(ins, 24, r.nc1);
            bindText(ins, 25, r.nc2);
            bindText(ins, 26, r.dsubcodemm0);
            bindText(ins, 27, r.dsubcodemm1);
            bindText(ins, 28, r.dsubcodemm2);
            bindText(ins, 29, r.rsubcodemm0);
            bindText(ins, 30, r.rsubcodemm1);
            bindText(ins, 31, r.rsubcodemm2);
            bindInt(ins, 32, r.forwardto);
            if (sqlite3_step(ins) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
            sqlite3_reset(ins);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    sqlite3_finalize(ins);
    sqlite3_close(db);
    baselineSeconds()[count] = seconds / static_cast<double>(state.iterations());
    state.counters["rows_per_second"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
}

void mergeDownloaded(benchmark::State& state, int count) {
    if (databaseFile().empty()) return state.SkipWithError("no packaged seed database; build seed_package first");
    const std::string& json = data(count).json;
    // The synchronisation's connection: shared by every primitive while it runs.
    std::string savedPath;
    {
        std::lock_guard guard(QorSqliteTool::_dbPathLock);
        savedPath = QorSqliteTool::_dbPath;
        QorSqliteTool::_dbPath = databaseFile();
    }
    QorVar::isAsyncing = true;
    sqlite3* cleaner = openDatabase();
    double seconds = 0, parse = 0, build = 0, run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        emptyTable(cleaner);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        std::chrono::steady_clock::time_point parsed, built, stored;
        {
            const auto rows = JsonModel::getListByString<inspection_object>(json);
            parsed = std::chrono::steady_clock::now();
            std::vector<SqliteParameters> parameters;
            const auto statements = JsonModel::GetUpdateSql1(rows, parameters);
            built = std::chrono::steady_clock::now();
            if (!QorSqliteTool::updateDataToSqliteDB(statements, "bench", parameters))
                state.SkipWithError("merge failed");
            stored = std::chrono::steady_clock::now();
        }  // freeing the rows and the batch is part of the merge too
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        parse += std::chrono::duration<double>(parsed - start).count();
        build += std::chrono::duration<double>(built - parsed).count();
        run += std::chrono::duration<double>(stored - built).count();
    }
    sqlite3_close(cleaner);
    QorSqliteTool::GetHelper()->CloseConnection();
    QorVar::isAsyncing = false;
    {
        std::lock_guard guard(QorSqliteTool::_dbPathLock);
        QorSqliteTool::_dbPath = savedPath;
    }
    state.counters["rows_per_second"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
    // Where the time goes: reading the JSON, building the batch, running it.
    const double n = static_cast<double>(state.iterations());
    state.counters["parse_ms"] = parse * 1000 / n;
    state.counters["build_ms"] = build * 1000 / n;
    state.counters["run_ms"] = run * 1000 / n;
    const auto base = baselineSeconds().find(count);
    if (base != baselineSeconds().end() && seconds > 0)
        state.counters["rate_vs_baseline"] = base->second / (seconds / static_cast<double>(state.iterations()));
}

const bool registered = [] {
    for (int count : {10000, 100000}) {
        const std::string group = "MergeItems" + std::to_string(count / 1000) + "k";
        benchmark::RegisterBenchmark((group + "/baseline:prepared-insert").c_str(), insertPlain, count)
            ->MinWarmUpTime(0.5)
            ->MinTime(2.0)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((group + "/merge:getListByString+GetUpdateSql1").c_str(), mergeDownloaded, count)
            ->MinWarmUpTime(0.5)
            ->MinTime(2.0)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    return true;
}();

}  // namespace
