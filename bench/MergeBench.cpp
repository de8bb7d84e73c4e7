// The download merge of report item rows as the synchronisation runs it — the server's JSON
// array streamed into the table by RowMerge::mergeJson — against the bare SQL work of the same
// result: the rows' values formatted before the timing and held packed (no row objects), bound
// by one prepared INSERT in one transaction, with the merge's own strategy around it — the per-row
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
#include <cstdint>
#include <cstring>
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

// ---- Heap use: every operator new of the program, current and peak bytes (within a flush) ----

namespace {

std::atomic<int64_t> heapNow{0};
std::atomic<int64_t> heapPeak{0};

// Each thread sums its own changes and adds them to the shared count once they reach this
// many bytes either way: a shared counter touched by every allocation of every thread would
// slow the threads that allocate at once (the synchronisation's) far more than the rest. The
// peak is then off by at most this much per thread, next to texts of megabytes.
constexpr int64_t kFlushBytes = 64 * 1024;
thread_local int64_t unflushed = 0;

void account(int64_t bytes) {
    unflushed += bytes;
    if (unflushed < kFlushBytes && unflushed > -kFlushBytes) return;
    const int64_t now = heapNow.fetch_add(unflushed, std::memory_order_relaxed) + unflushed;
    unflushed = 0;
    int64_t peak = heapPeak.load(std::memory_order_relaxed);
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

void* counted(void* p) {
    if (p) account(static_cast<int64_t>(malloc_usable_size(p)));
    return p;
}

void uncounted(void* p) {
    if (!p) return;
    account(-static_cast<int64_t>(malloc_usable_size(p)));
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

// Row i as the server sends it for a fleet: most items checked, every tenth defective on the
// power unit with its sub-code texts, every fourth with trailer columns.
inspection_object makeRow(int i, const DateTime& created, const std::pair<std::string, std::string>& subcodes) {
    const bool defective = bench::isDefectiveRow(i);
    const bool trailer = i % 4 == 0;
    inspection_object r = bench::itemRow(i, 2004200000000, 500, created);
    r.code = defective ? "0" : "1";
    if (trailer) {
        r.check1 = 1;
        r.check2 = 0;
        r.nc1 = "10.4";
    }
    if (defective) {
        r.dsubcodemm0 = subcodes.first;
        r.rsubcodemm0 = subcodes.second;
    }
    return r;
}

std::optional<std::string> sqlText(const std::optional<DateTime>& v) {
    if (!v) return std::nullopt;
    return v->format("yyyy-MM-dd HH:mm:ss.FFFFFFF");
}

// The values the baseline binds, row after row in the insert's column order, each a kind byte
// then a 32-bit whole number or a 32-bit length and the text: everything formatted before the
// timing, and no row object held (1M of them would not fit beside their text).
enum class Bound : char { Null, Integer, Text };
constexpr int kColumns = 32;
constexpr int kKeyColumn = 13;  // qorguid, 0-based

void put(std::string& out, const std::optional<std::string>& v) {
    if (!v) return out.push_back(static_cast<char>(Bound::Null));
    out.push_back(static_cast<char>(Bound::Text));
    const auto n = static_cast<uint32_t>(v->size());
    out.append(reinterpret_cast<const char*>(&n), sizeof n);
    out += *v;
}
void put(std::string& out, const std::optional<int32_t>& v) {
    if (!v) return out.push_back(static_cast<char>(Bound::Null));
    out.push_back(static_cast<char>(Bound::Integer));
    const int32_t n = *v;
    out.append(reinterpret_cast<const char*>(&n), sizeof n);
}

void putRow(std::string& out, const inspection_object& r) {
    put(out, r.inspectionid);
    put(out, r.itemid);
    put(out, r.code);
    put(out, r.status);
    put(out, r.userid);
    put(out, r.inspobjectid);
    put(out, r.driver0);
    put(out, r.repairer0);
    put(out, r.driver1);
    put(out, r.repairer1);
    put(out, r.driver2);
    put(out, r.repairer2);
    put(out, r.create_by);
    put(out, r.qorguid);
    put(out, sqlText(r.create_dt));
    put(out, r.edit_by);
    put(out, sqlText(r.edit_dt));
    put(out, sqlText(r.delete_dt));
    put(out, r.templateid);
    put(out, r.local_status);
    put(out, r.check1);
    put(out, r.check2);
    put(out, r.nc0);
    put(out, r.nc1);
    put(out, r.nc2);
    put(out, r.dsubcodemm0);
    put(out, r.dsubcodemm1);
    put(out, r.dsubcodemm2);
    put(out, r.rsubcodemm0);
    put(out, r.rsubcodemm1);
    put(out, r.rsubcodemm2);
    put(out, r.forwardto);
}

struct Data {
    size_t rows = 0;
    std::string json;   // what the server sends
    std::string bound;  // what the baseline binds (see putRow)
};

// One size's rows at a time: the 1M rows and their text are large. Each row is made, written
// into both forms and dropped.
const Data& data(int count) {
    static std::mutex lock;
    static std::optional<std::pair<int, Data>> held;
    std::lock_guard guard(lock);
    if (!held || held->first != count) {
        held.reset();
        Data d;
        d.rows = static_cast<size_t>(count);
        const DateTime created = DateTime::fromParts(2024, 3, 5, 7, 8, 9);
        const auto subcodes = subcodeTexts();
        d.json = "[";
        for (int i = 0; i < count; ++i) {
            const inspection_object r = makeRow(i, created, subcodes);
            if (i) d.json += ',';
            d.json += r.JsonStr();
            putRow(d.bound, r);
        }
        d.json += ']';
        d.json.shrink_to_fit();
        d.bound.shrink_to_fit();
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

const char* skipValue(const char* p) {
    const auto kind = static_cast<Bound>(*p++);
    if (kind == Bound::Null) return p;
    if (kind == Bound::Integer) return p + sizeof(int32_t);
    uint32_t n;
    std::memcpy(&n, p, sizeof n);
    return p + sizeof n + n;
}

// Binds the value at p as parameter i and steps past it.
const char* bindValue(sqlite3_stmt* s, int i, const char* p) {
    const auto kind = static_cast<Bound>(*p++);
    if (kind == Bound::Null) {
        sqlite3_bind_null(s, i);
        return p;
    }
    if (kind == Bound::Integer) {
        int32_t n;
        std::memcpy(&n, p, sizeof n);
        sqlite3_bind_int(s, i, n);
        return p + sizeof n;
    }
    uint32_t n;
    std::memcpy(&n, p, sizeof n);
    p += sizeof n;
    sqlite3_bind_text(s, i, p, static_cast<int>(n), SQLITE_STATIC);
    return p + n;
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

// Stores the rows in one transaction; false on the first failing step. withStrategy: with the
// merge's strategy around it (off to fill the table before an iteration).
bool storeRows(sqlite3* db, sqlite3_stmt* ins, sqlite3_stmt* del, const Data& data, bool withStrategy = true) {
    exec(db, "BEGIN IMMEDIATE");
    std::optional<int64_t> maxRowid;
    if (withStrategy) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "select max(rowid) from inspection_object", -1, &s, nullptr);
        if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_type(s, 0) != SQLITE_NULL) maxRowid = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
    }
    const std::optional<int64_t> startRowid = maxRowid;
    std::vector<std::string> dropped;
    if (withStrategy && !maxRowid && data.rows >= kRebuildIndexesFrom) dropped = dropIndexes(db);
    bool ok = true;
    const char* p = data.bound.data();
    for (size_t i = 0; i < data.rows; ++i) {
        const char* row = p;
        for (int c = 0; c < kColumns; ++c) p = bindValue(ins, c + 1, p);
        if (maxRowid) {
            const char* key = row;
            for (int c = 0; c < kKeyColumn; ++c) key = skipValue(key);
            bindValue(del, 1, key);
            sqlite3_bind_int64(del, 2, *maxRowid);
            ok = sqlite3_step(del) == SQLITE_DONE && ok;
            sqlite3_reset(del);
        }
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
        storeRows(db, ins, nullptr, *fill, false);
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
        storeRows(db, ins, del, d);
    }
    for (auto _ : state) {
        state.PauseTiming();
        prepareTable(cleaner, refill ? &d : nullptr);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (!storeRows(db, ins, del, d)) state.SkipWithError(sqlite3_errmsg(db));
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
