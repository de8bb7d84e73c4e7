// The download merge of report item rows as the synchronisation runs it — the server's JSON
// array streamed into the table by RowMerge::mergeJson — against the bare SQL work of the same
// result: the rows held in memory with their values formatted before the timing, bound by one
// prepared INSERT in one transaction, with the merge's own strategy around it — the per-row
// delete by key (bound with the table's highest rowid at the start) whenever the table held
// rows, the table's indexes dropped and built again after a large load into an empty table,
// and the fix-up of the text 'null' in the date-time columns of the rows that were there
// before — on a connection with the same journal and page cache as the merge's.
//
// Both run on a copy of the packaged seed database (the real table with its indexes), after a
// warm-up run (the first run of a process pays for touching its memory for the first time).
// The "MergeItems" groups start every iteration from an empty table; "MergeRefill" from the
// table holding the same rows already, so that every row is replaced. Each merge reports
//   vs_baseline   its time divided by the baseline's of its group in this run (goal <= 1.2),
//   peak_vs_json  the most memory it held at once beyond what was held before it (the heap,
//                 counted by this program's operator new, and SQLite's own), divided by the
//                 size of the JSON text (goal <= 2 at 1M rows).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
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
#include "data/RowMerge.h"
#include "data/SubcodeMM.h"
#include "BenchGoals.h"
#include "BenchRows.h"
#include "data/SubcodeMMGroup.h"
#include "data/inspection_object.h"
#include "platform/Paths.h"

// ---- Heap use: every operator new of the program, current and peak bytes ----------------------

namespace {

std::atomic<int64_t> heapNow{0};
std::atomic<int64_t> heapPeak{0};

void* counted(void* p) {
    if (!p) return p;
    const int64_t now = heapNow.fetch_add(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed) +
                        static_cast<int64_t>(malloc_usable_size(p));
    int64_t peak = heapPeak.load(std::memory_order_relaxed);
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
    return p;
}

void uncounted(void* p) {
    if (!p) return;
    heapNow.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}

void* allocate(std::size_t size) {
    void* p = counted(std::malloc(size ? size : 1));
    if (!p) throw std::bad_alloc();
    return p;
}

void* allocateAligned(std::size_t size, std::align_val_t align) {
    const auto a = static_cast<std::size_t>(align);
    void* p = counted(std::aligned_alloc(a, (size + a - 1) / a * a));
    if (!p) throw std::bad_alloc();
    return p;
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted(std::malloc(size ? size : 1)); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted(std::malloc(size ? size : 1)); }
void* operator new(std::size_t size, std::align_val_t align) { return allocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return allocateAligned(size, align); }
void operator delete(void* p) noexcept { uncounted(p); }
void operator delete[](void* p) noexcept { uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { uncounted(p); }
void operator delete(void* p, std::align_val_t) noexcept { uncounted(p); }
void operator delete[](void* p, std::align_val_t) noexcept { uncounted(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { uncounted(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { uncounted(p); }

namespace {

namespace fs = std::filesystem;

// Memory held from now on beyond what is held now: the heap and SQLite's allocator.
class PeakMemory {
public:
    PeakMemory() {
        heapStart_ = heapNow.load();
        heapPeak.store(heapStart_);
        sqliteStart_ = sqlite3_memory_used();
        sqlite3_memory_highwater(1);
    }
    int64_t bytes() const {
        return (heapPeak.load() - heapStart_) + (sqlite3_memory_highwater(0) - sqliteStart_);
    }

private:
    int64_t heapStart_ = 0;
    sqlite3_int64 sqliteStart_ = 0;
};

// ---- Rows ---------------------------------------------------------------------------------------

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
        const bool defective = bench::isDefectiveRow(i);
        const bool trailer = i % 4 == 0;
        r = bench::itemRow(i, 2004200000000, 500, created);
        r.code = defective ? "0" : "1";
        if (trailer) {
            r.check1 = 1;
            r.check2 = 0;
            r.nc1 = "10.4";
        }
        if (defective) {
            r.dsubcodemm0 = dtext;
            r.rsubcodemm0 = rtext;
        }
    }
    return rows;
}

// The texts the date-time columns bind (create_dt, edit_dt, delete_dt; none for NULL).
using DateTexts = std::array<std::optional<std::string>, 3>;

struct Data {
    std::vector<inspection_object> rows;
    std::string json;
    std::vector<DateTexts> dates;
};

std::optional<std::string> sqlText(const std::optional<DateTime>& v) {
    if (!v) return std::nullopt;
    return v->format("yyyy-MM-dd HH:mm:ss.FFFFFFF");
}

// One size's rows at a time: the 1M rows and their text are large.
const Data& data(int count) {
    static std::mutex lock;
    static std::optional<std::pair<int, Data>> held;
    std::lock_guard guard(lock);
    if (!held || held->first != count) {
        held.reset();
        Data d{makeRows(count), {}, {}};
        d.json = JsonModel::GetListString(d.rows);
        d.dates.reserve(d.rows.size());
        for (const inspection_object& r : d.rows) d.dates.push_back({sqlText(r.create_dt), sqlText(r.edit_dt), sqlText(r.delete_dt)});
        held.emplace(count, std::move(d));
    }
    return held->second;
}

// ---- Database -----------------------------------------------------------------------------------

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

// A connection as the app opens its own (WAL journal, the busy time-out, the default
// synchronous level).
sqlite3* openDatabase() {
    sqlite3* db = nullptr;
    sqlite3_open_v2(databaseFile().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db, 10000);
    return db;
}

// The page cache the merge gives its connection for a text of that size.
void setMergeCache(sqlite3* db, size_t textBytes) {
    const int64_t kib = std::clamp<int64_t>(static_cast<int64_t>(textBytes / 4096), 2000, 64 * 1024);
    sqlite3_exec(db, ("PRAGMA cache_size = -" + std::to_string(kib)).c_str(), nullptr, nullptr, nullptr);
}

void exec(sqlite3* db, const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// The table as an iteration starts from: empty, or holding the rows; the journal written back.
void prepareTable(sqlite3* db, const Data* fill);

// ---- The baseline: the rows held, bound without copies -----------------------------------------

constexpr const char* kInsert =
    "insert into inspection_object (inspectionid,itemid,code,status,userid,inspobjectid,driver0,repairer0,driver1,"
    "repairer1,driver2,repairer2,create_by,qorguid,create_dt,edit_by,edit_dt,delete_dt,templateid,local_status,"
    "check1,check2,nc0,nc1,nc2,dsubcodemm0,dsubcodemm1,dsubcodemm2,rsubcodemm0,rsubcodemm1,rsubcodemm2,forwardto) "
    "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";

void bindText(sqlite3_stmt* s, int i, const std::optional<std::string>& v) {
    if (v) sqlite3_bind_text(s, i, v->data(), static_cast<int>(v->size()), SQLITE_STATIC);
    else sqlite3_bind_null(s, i);
}
void bindInt(sqlite3_stmt* s, int i, const std::optional<int32_t>& v) {
    if (v) sqlite3_bind_int(s, i, *v);
    else sqlite3_bind_null(s, i);
}
// The merge's strategy for a large load into an empty table: drop the table's own indexes
// (those with a text) and make them again after the rows.
constexpr size_t kRebuildIndexesFrom = 5000;

std::vector<std::string> dropIndexes(sqlite3* db) {
    std::vector<std::pair<std::string, std::string>> indexes;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "select name, sql from sqlite_master where type = 'index' and tbl_name = 'inspection_object' "
                           "and sql is not null", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
        indexes.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                             reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
    sqlite3_finalize(s);
    std::vector<std::string> texts;
    for (const auto& [name, sql] : indexes) {
        exec(db, ("drop index \"" + name + "\"").c_str());
        texts.push_back(sql);
    }
    return texts;
}

// The fix-up of the date-time columns, over the rows that were there before (those at or below
// the rowid), as the merge runs it.
constexpr const char* kFixNullDates =
    "update inspection_object set create_dt = case when create_dt = 'null' then null else create_dt end, "
    "edit_dt = case when edit_dt = 'null' then null else edit_dt end, "
    "delete_dt = case when delete_dt = 'null' then null else delete_dt end "
    "where rowid <= ?1 and (create_dt = 'null' or edit_dt = 'null' or delete_dt = 'null')";

// Stores the rows in one transaction; false on the first failing step. dates: the rows' bound
// date-time texts, or none to store the rows as they are without the merge's strategy (to
// fill the table before an iteration).
bool storeRows(sqlite3* db, sqlite3_stmt* ins, sqlite3_stmt* del, const std::vector<inspection_object>& rows,
               const std::vector<DateTexts>& dates) {
    exec(db, "BEGIN IMMEDIATE");
    std::optional<int64_t> maxRowid;
    {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "select max(rowid) from inspection_object", -1, &s, nullptr);
        if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_type(s, 0) != SQLITE_NULL) maxRowid = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
    }
    const std::optional<int64_t> startRowid = maxRowid;
    std::vector<std::string> dropped;
    if (!maxRowid && rows.size() >= kRebuildIndexesFrom) dropped = dropIndexes(db);
    bool ok = true;
    for (size_t i = 0; i < rows.size(); ++i) {
        const inspection_object& r = rows[i];
        const DateTexts& d = dates[i];
        if (maxRowid) {
            bindText(del, 1, r.qorguid);
            sqlite3_bind_int64(del, 2, *maxRowid);
            ok = sqlite3_step(del) == SQLITE_DONE && ok;
            sqlite3_reset(del);
        }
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
        bindText(ins, 15, d[0]);
        bindText(ins, 16, r.edit_by);
        bindText(ins, 17, d[1]);
        bindText(ins, 18, d[2]);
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
        ok = sqlite3_step(ins) == SQLITE_DONE && ok;
        sqlite3_reset(ins);
        if (maxRowid) {
            const int64_t rowid = sqlite3_last_insert_rowid(db);
            if (rowid <= *maxRowid) maxRowid = rowid - 1;
        }
    }
    if (ok && startRowid) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, kFixNullDates, -1, &s, nullptr);
        sqlite3_bind_int64(s, 1, *maxRowid);
        ok = sqlite3_step(s) == SQLITE_DONE;
        sqlite3_finalize(s);
    }
    for (const std::string& sql : dropped) ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    exec(db, ok ? "COMMIT" : "ROLLBACK");
    return ok;
}

void prepareTable(sqlite3* db, const Data* fill) {
    exec(db, "delete from inspection_object");
    if (fill) {
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(db, kInsert, -1, &ins, nullptr);
        storeRows(db, ins, nullptr, fill->rows, fill->dates);
        sqlite3_finalize(ins);
    }
    exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
}

// The largest size runs a fixed number of iterations, after a warm-up run of its own (the
// library's warm-up is a time, not a count).
constexpr int kLargest = 1000000;
bool explicitWarmUp(int count) { return count >= kLargest; }

// Seconds per iteration of each group's baseline, for its merge's vs_baseline.
std::map<std::string, double>& baselineSeconds() {
    static std::map<std::string, double> seconds;
    return seconds;
}

void baseline(benchmark::State& state, const std::string& group, int count, bool refill) {
    if (databaseFile().empty()) return state.SkipWithError("no packaged seed database; build seed_package first");
    const Data& d = data(count);
    sqlite3* db = openDatabase();
    setMergeCache(db, d.json.size());
    sqlite3_stmt* ins = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_prepare_v2(db, kInsert, -1, &ins, nullptr);
    sqlite3_prepare_v2(db, "delete from inspection_object where qorguid = ?1 and rowid <= ?2", -1, &del, nullptr);
    // The table is made ready on another connection, as for the merge, so that neither starts
    // with its page cache holding the table.
    sqlite3* cleaner = openDatabase();
    double seconds = 0;
    if (explicitWarmUp(count)) {
        prepareTable(cleaner, refill ? &d : nullptr);
        storeRows(db, ins, del, d.rows, d.dates);
    }
    for (auto _ : state) {
        state.PauseTiming();
        prepareTable(cleaner, refill ? &d : nullptr);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (!storeRows(db, ins, del, d.rows, d.dates)) state.SkipWithError(sqlite3_errmsg(db));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    sqlite3_finalize(ins);
    sqlite3_finalize(del);
    sqlite3_close(cleaner);
    sqlite3_close(db);
    baselineSeconds()[group] = seconds / static_cast<double>(state.iterations());
    state.counters["rows_per_second"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
}

// ---- The merge ----------------------------------------------------------------------------------

void merge(benchmark::State& state, const std::string& group, int count, bool refill) {
    if (databaseFile().empty()) return state.SkipWithError("no packaged seed database; build seed_package first");
    const Data& d = data(count);
    std::string savedPath;
    {
        std::lock_guard guard(QorSqliteTool::_dbPathLock);
        savedPath = QorSqliteTool::_dbPath;
        QorSqliteTool::_dbPath = databaseFile();
    }
    QorVar::isAsyncing = false;
    sqlite3* cleaner = openDatabase();
    double seconds = 0;
    int64_t peak = 0;
    {
        const std::shared_ptr<SqliteHelper> helper = QorSqliteTool::GetNewHelper();
        if (explicitWarmUp(count)) {
            prepareTable(cleaner, refill ? &d : nullptr);
            (void)RowMerge::mergeJson<inspection_object>(*helper, d.json);
        }
        for (auto _ : state) {
            state.PauseTiming();
            prepareTable(cleaner, refill ? &d : nullptr);
            state.ResumeTiming();
            const auto start = std::chrono::steady_clock::now();
            const PeakMemory memory;
            const RowMergeResult r = RowMerge::mergeJson<inspection_object>(*helper, d.json);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            peak = std::max(peak, memory.bytes());
            if (!r.ok || r.written != count) state.SkipWithError(("merge failed: " + r.error).c_str());
        }
    }
    sqlite3_close(cleaner);
    {
        std::lock_guard guard(QorSqliteTool::_dbPathLock);
        QorSqliteTool::_dbPath = savedPath;
    }
    state.counters["rows_per_second"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_vs_json"] = static_cast<double>(peak) / static_cast<double>(d.json.size());
    state.counters["json_mb"] = static_cast<double>(d.json.size()) / 1e6;
    const auto base = baselineSeconds().find(group);
    if (base != baselineSeconds().end() && base->second > 0) {
        const double ratio = (seconds / static_cast<double>(state.iterations())) / base->second;
        state.counters["vs_baseline"] = ratio;
        if (!refill) bench::reportGoal("merge vs the bare SQL work of the same result, " + group.substr(10) + " rows",
                                       ratio, 1.2);
    }
}

// The number of elements of the text, counted without reading it (the merge's estimate).
void countElements(benchmark::State& state, int count) {
    const Data& d = data(count);
    for (auto _ : state) benchmark::DoNotOptimize(RowMerge::countElements(d.json));
    state.SetBytesProcessed(static_cast<int64_t>(d.json.size()) * state.iterations());
}

const bool registered = [] {
    struct Size {
        int count;
        const char* name;
        bool refill;
    };
    for (const Size& s : {Size{10000, "MergeItems10k", false}, Size{100000, "MergeItems100k", false},
                          Size{1000000, "MergeItems1M", false}, Size{100000, "MergeRefill100k", true}}) {
        const std::string group = s.name;
        auto* b = benchmark::RegisterBenchmark((group + "/baseline:prepared-loop").c_str(), baseline, group, s.count,
                                               s.refill);
        auto* m = benchmark::RegisterBenchmark((group + "/merge:RowMerge::mergeJson").c_str(), merge, group, s.count,
                                               s.refill);
        for (auto* r : {b, m}) {
            r->Unit(benchmark::kMillisecond)->UseRealTime();
            if (explicitWarmUp(s.count)) r->Iterations(2);
            else r->MinWarmUpTime(0.3)->MinTime(s.refill ? 4.0 : 1.5);
        }
    }
    benchmark::RegisterBenchmark("MergeCount100k/countElements", countElements, 100000)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    return true;
}();

}  // namespace
