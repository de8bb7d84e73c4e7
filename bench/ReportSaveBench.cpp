// What a report save costs over writing its rows by hand: a completing save of a new report of
// 300 item rows (50 of them with defect sub-codes and a note) and a trailer, against the rows
// that save writes (read back from one save made before the timing: the report, item, note
// and check-out rows and the trailer's unit row) written through plain prepared statements in
// one transaction, with the same indexes. The amend save of the stored report is timed too,
// for comparison only.
//
// The save runs beside no other item rows, and beside 100,000 and 1,000,000 item rows of other
// reports with a note on every tenth (a phone after months of downloads), each against the
// plain inserts beside the same rows. Both sides start each iteration alike: the rows of the
// previous one deleted and the write-ahead log checkpointed, outside the timing, on the
// connection that is timed, so its page cache holds what its own last writes left. Goals: the
// save takes the same time beside any number of stored rows (at most 1.2 x its time beside
// none), and the plain inserts take at least half the save's time. The databases with the
// stored rows are made once and kept in the build folder.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "BenchGoals.h"
#include "BenchRows.h"
#include "data/AppTool.h"
#include "data/DateTime.h"
#include "data/QorSqliteTool.h"
#include "data/QorVar.h"
#include "data/inspection_notes.h"
#include "data/inspection_object.h"
#include "data/inspection_report.h"
#include "operations/QorSqliteTool+Reports.h"
#include "platform/Paths.h"
#include "platform/Reachability.h"

namespace {

constexpr int kItems = 300;
constexpr int kDefects = 50;

void run(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(message + " in " + sql);
    }
}

// Binds the values by their order (the statement's parameters are numbered as the list), texts
// left where they are until the step.
void bindInOrder(sqlite3_stmt* s, const SqliteParameters& values) {
    for (size_t k = 0; k < values.size(); ++k) {
        const int index = static_cast<int>(k) + 1;
        const SqlValue& v = values[k].value;
        if (const auto* t = std::get_if<std::string>(&v))
            sqlite3_bind_text(s, index, t->data(), static_cast<int>(t->size()), SQLITE_STATIC);
        else if (const auto* n = std::get_if<int64_t>(&v))
            sqlite3_bind_int64(s, index, *n);
        else if (const auto* d = std::get_if<double>(&v))
            sqlite3_bind_double(s, index, *d);
        else
            sqlite3_bind_null(s, index);
    }
}

// A copy of the packaged seed with the account, the unit, a trailer and a generated catalogue
// of 300 items of two sub-codes each.
void makeBase(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::filesystem::remove(path);
    std::filesystem::copy_file(std::filesystem::path(VI_DEFAULT_PACKAGE_DIR) / "vehicle" / "vehicleinspection.sqlite",
                               path);
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    run(db, "begin");
    run(db, "insert into t_user (fid, faccount, femployee) values (11, 'driver1', 'E1001')");
    run(db, "insert into vehicle (vehicleid, status, prev_status, odometer, hour) values (101, 3, 3, 1000, 10), "
            "(201, 3, 3, 0, 0)");
    run(db, "insert into devices (id, name) values (101, 'T-101'), (201, 'TR-501')");
    run(db, "insert into vehicle_category (vehicleid, categoryid) values (101, 1), (201, 0)");
    for (int i = 1; i <= kItems; ++i) {
        const std::string id = std::to_string(i);
        run(db, "insert into checklist_item (itemid, name, nsc, itemtype_def) values (" + id + ", 'Item " + id +
                    "', '" + id + "', 0)");
        run(db, "insert into checklist_item_subcodes (subcodeid, subcode, name, defaultmm, itemid) values (" +
                    id + "1, 'a', 'First', 0, " + id + "), (" + id + "2, 'b', 'Second', 1, " + id + ")");
    }
    run(db, "commit");
    sqlite3_close(db);
}

// count item rows of other reports, as downloads leave them: their sub-code texts in shape, a
// note on each defective one.
void addOtherItems(const std::string& path, int count) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    run(db, "begin");
    std::vector<std::string> indexes;
    {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "select name, sql from sqlite_master where type = 'index' and tbl_name = "
                               "'inspection_object' and sql is not null", -1, &s, nullptr);
        std::vector<std::string> names;
        while (sqlite3_step(s) == SQLITE_ROW) {
            names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
            indexes.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
        }
        sqlite3_finalize(s);
        for (const std::string& name : names) run(db, "drop index " + name);
    }
    const DateTime created = DateTime::fromParts(2025, 11, 3, 7, 0, 0);
    std::vector<std::string> columns;
    for (const PropertyInfo& p : ModelInfo::of<inspection_object>().properties) columns.emplace_back(p.name);
    std::vector<std::string> noteColumns;
    for (const PropertyInfo& p : ModelInfo::of<inspection_notes>().properties) noteColumns.emplace_back(p.name);
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* insertNote = nullptr;
    const auto write = [&](sqlite3_stmt*& statement, const std::string& sql, const SqliteParameters& p) {
        if (!statement) sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
        bindInOrder(statement, p);
        if (sqlite3_step(statement) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
        sqlite3_reset(statement);
    };
    for (int i = 0; i < count; ++i) {
        inspection_object o = bench::itemRow(i, 1900000000000, 1, created);
        o.code = "1";
        SqliteParameters p;
        if (bench::isDefectiveRow(i)) {
            o.dsubcodemm0 = "11|1|0|20251103070000;12|0|1|20251103070000";
            o.rsubcodemm0 = "11|0|0||20251103070000";
            inspection_notes n;
            n.id = std::to_string(2004220000000 + i);
            n.inspobjectid = o.inspobjectid;
            n.notes = "Worn, to be watched";
            n.notetype = 0;
            n.create_by = n.edit_by = o.create_by;
            n.create_dt = n.edit_dt = o.create_dt;
            n.forwardto = 1;
            n.templateid = o.templateid;
            n.itemid = o.itemid;
            n.vehicleid = 7;
            n.qorguid = "4f2504e0-4f89-11d3-9a0c-" + std::to_string(100000000000 + i);
            n.local_status = 0;
            n.isopenitem = 0;
            const std::string sql = n.GetInsertPartSql(p, noteColumns);
            write(insertNote, sql, p);
            p.clear();
        }
        const std::string sql = o.GetInsertPartSql(p, columns);
        write(insert, sql, p);
    }
    sqlite3_finalize(insert);
    sqlite3_finalize(insertNote);
    for (const std::string& sql : indexes) run(db, sql);
    run(db, "commit");
    run(db, "vacuum");
    sqlite3_close(db);
}

// The database of a run with that many other item rows. Without any, a fresh copy in the temp
// folder; with some, a file kept in the build folder for the seed it was made from.
const std::string& databaseFile(int otherItems) {
    static std::map<int, std::string> files;
    auto& file = files[otherItems];
    if (!file.empty()) return file;
    if (otherItems == 0) {
        const auto folder =
            std::filesystem::temp_directory_path() / ("vi-bench-reports-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        // Removed again when the run ends.
        static const struct Removal {
            std::filesystem::path folder;
            ~Removal() {
                std::error_code ignored;
                std::filesystem::remove_all(folder, ignored);
            }
        } removal{folder};
        file = (folder / "vehicle" / "vehicleinspection.sqlite").string();
        makeBase(file);
        return file;
    }
    const auto seed = std::filesystem::path(VI_DEFAULT_PACKAGE_DIR) / "vehicle" / "vehicleinspection.sqlite";
    const auto stamp = std::filesystem::last_write_time(seed).time_since_epoch().count();
    const std::string prefix = "report-save-" + std::to_string(otherItems) + "-";
    const auto folder = std::filesystem::path(VI_BENCH_CACHE_DIR);
    // "v2": the other items' notes.
    const std::string name =
        prefix + "v2-" + std::to_string(std::filesystem::file_size(seed)) + "-" + std::to_string(stamp) + ".sqlite";
    file = (folder / name).string();
    if (std::filesystem::exists(file)) return file;
    std::filesystem::create_directories(folder);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) std::filesystem::remove(entry.path());
    const std::string building = file + ".part";
    makeBase(building);
    addOtherItems(building, otherItems);
    std::filesystem::rename(building, file);
    return file;
}

// Points the data layer at this run's database for the benchmark's span. A connection stays
// open on the file meanwhile, as the baseline's does: the data layer's own connections close
// after each call, and without another one open the last close checkpoints and removes the
// write-ahead log, a cost of the connection policy that both sides would then pay unequally.
class UseDatabase {
public:
    explicit UseDatabase(int otherItems) : previous_(QorSqliteTool::_dbPath) {
        QorSqliteTool::_dbPath = databaseFile(otherItems);
        platform::setReachability(platform::NetworkReachability::NotReachable);
        AppTool::RefreshNetConnectionStatus();
        sqlite3_open_v2(databaseFile(otherItems).c_str(), &keeper_, SQLITE_OPEN_READWRITE, nullptr);
        run(keeper_, "PRAGMA journal_mode=WAL");
    }
    ~UseDatabase() {
        sqlite3_close(keeper_);
        QorSqliteTool::_dbPath = previous_;
    }
    UseDatabase(const UseDatabase&) = delete;
    UseDatabase& operator=(const UseDatabase&) = delete;

private:
    std::string previous_;
    sqlite3* keeper_ = nullptr;
};

// With on, every call of the data layer runs on one open connection for the benchmark's span.
class SharedConnection {
public:
    explicit SharedConnection(bool on) : on_(on) { QorVar::isAsyncing = on; }
    ~SharedConnection() {
        if (on_) QorSqliteTool::GetHelper()->CloseConnection();
        QorVar::isAsyncing = false;
    }
    SharedConnection(const SharedConnection&) = delete;
    SharedConnection& operator=(const SharedConnection&) = delete;

private:
    bool on_;
};

// The rows the saves wrote; the other reports' item rows (which have no report row) and their
// notes stay.
const char* const kClearSaves =
    "delete from inspection_notes where inspobjectid in (select inspobjectid from inspection_object where "
    "inspectionid in (select inspectionid from inspection_report)); "
    "delete from inspection_object where inspectionid in (select inspectionid from inspection_report); "
    "delete from inspection_report; delete from checkout; "
    "delete from checkout_history; delete from trigger_message; update vehicle set status=3, prev_status=3";
const char* const kCheckpoint = "PRAGMA wal_checkpoint(RESTART)";

// The saves' rows deleted and the log checkpointed through the data layer, on the connection
// the save runs on while the shared one is on.
void clearSaves() {
    if (!QorSqliteTool::updateDataToSqliteDB(kClearSaves, "bench", {})) throw std::runtime_error("clearing failed");
    QorSqliteTool::SelectDatasFromSqliteDB(kCheckpoint, "bench", [](SqliteDataReader* reader) {
        if (reader) while (reader->Read()) {
            }
    });
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds per iteration of the plain inserts and of the completing save on the shared
// connection, by the number of other item rows.
std::map<int, double>& plainSeconds() {
    static std::map<int, double> seconds;
    return seconds;
}
std::map<int, double>& saveSeconds() {
    static std::map<int, double> seconds;
    return seconds;
}

std::string rowsName(int otherItems) {
    return otherItems >= 1000000 ? std::to_string(otherItems / 1000000) + "M"
           : otherItems >= 1000  ? std::to_string(otherItems / 1000) + "k"
                                 : std::to_string(otherItems);
}

// The goals of a size once both of its timings are in.
void reportGoals(int otherItems) {
    const auto plain = plainSeconds().find(otherItems);
    const auto save = saveSeconds().find(otherItems);
    if (plain == plainSeconds().end() || save == saveSeconds().end() || save->second <= 0) return;
    bench::reportGoal("plain inserts vs report save, " + rowsName(otherItems) + " other item rows stored",
                      plain->second / save->second, 0.5, false);
    const auto none = saveSeconds().find(0);
    if (otherItems != 0 && none != saveSeconds().end() && none->second > 0)
        bench::reportGoal("report save beside " + rowsName(otherItems) + " other item rows vs beside none",
                          save->second / none->second, 1.2);
}

struct Report {
    inspection_report report;
    std::vector<inspection_object> items;
    std::vector<inspection_notes> notes;
};

Report makeReport() {
    Report r;
    r.report.inspectionid = "";
    r.report.vehicleid = 101;
    r.report.vehiclename = "T-101";
    r.report.reporttype = 0;
    r.report.odometer = 1000;
    r.report.hour = 10;
    r.report.trailer1id = 201;
    r.report.tractorlic1 = "TRL-7501";
    r.report.status = 2;
    r.report.change_his = "";
    for (int i = 1; i <= kItems; ++i) {
        inspection_object o;
        o.itemid = i;
        o.templateid = 1;
        o.forwardto = 1;
        o.driver0 = 1;
        o.nc0 = std::to_string(i);
        if (i <= kDefects) {
            o.dsubcodemm0 = std::to_string(i) + "1|1|0|20240320101000;" + std::to_string(i) + "2|0|1|20240320101000";
            o.rsubcodemm0 = std::to_string(i) + "1|0|0||20240320101000";
            inspection_notes n;
            n.itemid = i;
            n.notes = "Defect found on item " + std::to_string(i);
            n.notetype = 0;
            n.vehicleid = 101;
            r.notes.push_back(n);
        } else {
            o.dsubcodemm0 = std::to_string(i) + "1|0|0|20240320101000;" + std::to_string(i) + "2|0|1|20240320101000";
        }
        r.items.push_back(o);
    }
    return r;
}

std::string completingSave(Report& r) {
    return QorSqliteTool::NewInspectionReport1(r.report, r.items, {}, false, false, "driver1", r.notes, 2, false, false,
                                               {}, 1000, 10, nullptr);
}

// Every row of a query, each value as stored, in column order.
std::vector<SqliteParameters> storedRows(sqlite3* db, const std::string& sql, std::vector<std::string>* columns) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
    if (columns) {
        columns->clear();
        for (int c = 0; c < sqlite3_column_count(s); ++c) columns->emplace_back(sqlite3_column_name(s, c));
    }
    std::vector<SqliteParameters> rows;
    while (sqlite3_step(s) == SQLITE_ROW) {
        SqliteParameters row;
        for (int c = 0; c < sqlite3_column_count(s); ++c) {
            const char* name = sqlite3_column_name(s, c);
            switch (sqlite3_column_type(s, c)) {
                case SQLITE_INTEGER: row.emplace_back(name, SqlValue(sqlite3_column_int64(s, c))); break;
                case SQLITE_FLOAT: row.emplace_back(name, SqlValue(sqlite3_column_double(s, c))); break;
                case SQLITE_NULL: row.emplace_back(name, SqlValue(nullptr)); break;
                case SQLITE_TEXT:
                    row.emplace_back(name, SqlValue(std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                                                                static_cast<size_t>(sqlite3_column_bytes(s, c)))));
                    break;
                default: throw std::runtime_error("a stored value of an unexpected type");
            }
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(s);
    return rows;
}

// The statements that write what one completing save writes, each with the values of its rows.
struct Written {
    struct Statement {
        std::string text;
        std::vector<SqliteParameters> rows;
    };
    std::vector<Statement> statements;
    size_t rows = 0;
};

// One save through the data layer, read back: the inserted rows over all their columns, in the
// order the save writes their tables, and an update of the unit rows' columns the save changed.
// The database is cleared again afterwards.
Written writtenBySave() {
    const std::string file = QorSqliteTool::dbPath();
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const char* const units = "select * from vehicle order by vehicleid";
    const std::vector<SqliteParameters> unitsBefore = storedRows(db, units, nullptr);
    Report r = makeReport();
    if (completingSave(r) != "true") throw std::runtime_error("the save failed");

    Written written;
    const auto inserts = [&](const std::string& table, const std::string& where) {
        std::vector<std::string> columns;
        Written::Statement statement;
        statement.rows = storedRows(db, "select * from " + table + where + " order by rowid", &columns);
        std::string names, values;
        for (size_t c = 0; c < columns.size(); ++c) {
            names += (c ? "," : "") + columns[c];
            values += (c ? ",?" : "?") + std::to_string(c + 1);
        }
        statement.text = "insert into " + table + " (" + names + ") values (" + values + ")";
        written.rows += statement.rows.size();
        if (!statement.rows.empty()) written.statements.push_back(std::move(statement));
    };
    inserts("inspection_report", "");
    inserts("inspection_object", " where inspectionid in (select inspectionid from inspection_report)");
    inserts("inspection_notes",
            " where inspobjectid in (select inspobjectid from inspection_object where inspectionid in "
            "(select inspectionid from inspection_report))");
    inserts("checkout", "");
    const std::vector<SqliteParameters> unitsAfter = storedRows(db, units, nullptr);
    for (size_t u = 0; u < unitsAfter.size() && u < unitsBefore.size(); ++u) {
        Written::Statement update;
        SqliteParameters values;
        std::string sets;
        std::optional<SqliteParameter> key;
        for (size_t c = 0; c < unitsAfter[u].size(); ++c) {
            const SqliteParameter& now = unitsAfter[u][c];
            if (now.name == "vehicleid") key = now;
            if (now.value == unitsBefore[u][c].value) continue;
            sets += (sets.empty() ? "" : ",") + now.name + "=?" + std::to_string(values.size() + 1);
            values.push_back(now);
        }
        if (sets.empty() || !key) continue;
        update.text = "update vehicle set " + sets + " where vehicleid=?" + std::to_string(values.size() + 1);
        values.push_back(*key);
        update.rows.push_back(std::move(values));
        written.rows += 1;
        written.statements.push_back(std::move(update));
    }
    inserts("checkout_history", "");
    inserts("trigger_message", "");
    sqlite3_close(db);
    clearSaves();
    return written;
}

// The rows the save writes, inserted by hand: each statement prepared once, bound by
// parameter index, all in one transaction.
void savePlain(benchmark::State& state) {
    const int otherItems = static_cast<int>(state.range(0));
    UseDatabase use(otherItems);
    clearSaves();
    const Written written = writtenBySave();

    sqlite3* db = nullptr;
    sqlite3_open_v2(databaseFile(otherItems).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    std::vector<sqlite3_stmt*> statements;
    for (const Written::Statement& w : written.statements) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, w.text.c_str(), -1, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        statements.push_back(s);
    }
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        run(db, "BEGIN IMMEDIATE");
        for (size_t i = 0; i < statements.size(); ++i) {
            for (const SqliteParameters& row : written.statements[i].rows) {
                bindInOrder(statements[i], row);
                if (sqlite3_step(statements[i]) != SQLITE_DONE) state.SkipWithError("a write failed");
                sqlite3_reset(statements[i]);
            }
        }
        run(db, "COMMIT");
        seconds += secondsSince(start);
        state.PauseTiming();
        run(db, kClearSaves);
        run(db, kCheckpoint);
        state.ResumeTiming();
    }
    for (sqlite3_stmt* s : statements) sqlite3_finalize(s);
    sqlite3_close(db);
    state.counters["rows"] = static_cast<double>(written.rows);
    plainSeconds()[otherItems] = seconds / static_cast<double>(state.iterations());
    reportGoals(otherItems);
}

// The save on the shared connection the data layer uses while a synchronisation runs, as
// the merge benchmark measures its batch: the save's own work, without the connection policy's
// cost of opening (and parsing the schema of) a connection per call.
// range(0): the other item rows stored; range(1): 1 for the shared connection.
void saveCompleting(benchmark::State& state) {
    const int otherItems = static_cast<int>(state.range(0));
    const bool sharedConnection = state.range(1) != 0;
    UseDatabase use(otherItems);
    SharedConnection shared(sharedConnection);
    clearSaves();
    const Report source = makeReport();
    Report r = source;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::string result = completingSave(r);
        seconds += secondsSince(start);
        if (result != "true") state.SkipWithError("the save failed");
        state.PauseTiming();
        clearSaves();
        r = source;
        state.ResumeTiming();
    }
    if (sharedConnection) {
        saveSeconds()[otherItems] = seconds / static_cast<double>(state.iterations());
        reportGoals(otherItems);
    }
}

void saveAmend(benchmark::State& state) {
    UseDatabase use(0);
    SharedConnection shared(true);
    clearSaves();
    Report r = makeReport();
    if (QorSqliteTool::NewInspectionReport1(r.report, r.items, {}, false, false, "driver1", {}, 2, false, false, {},
                                            1000, 10, nullptr) != "true") {
        state.SkipWithError("the first save failed");
        return;
    }
    for (auto _ : state) {
        std::vector<inspection_object> items = r.items;
        const std::string result = QorSqliteTool::SaveInspectionObjectandNotes1(
            *r.report.inspectionid, items, {}, r.notes, 101, "T-101", 1, "driver1", false, false, {}, std::nullopt,
            std::nullopt, nullptr);
        if (result != "true") state.SkipWithError("the amend failed");
    }
    clearSaves();
}

const bool registered = [] {
    benchmark::RegisterBenchmark("ReportSave300/baseline:plain-prepared-inserts", savePlain)
        ->Arg(0)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ReportSave300/completing-save", saveCompleting)
        ->Args({0, 1})
        ->Unit(benchmark::kMillisecond);
    // The same with a connection of its own for each call, as outside a synchronisation.
    benchmark::RegisterBenchmark("ReportSave300/completing-save-own-connections", saveCompleting)
        ->Args({0, 0})
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ReportSave300/amend-save", saveAmend)->Unit(benchmark::kMillisecond);
    // Beside the item rows of other reports.
    for (const int otherItems : {100000, 1000000}) {
        const std::string group = "ReportSave300Beside" + rowsName(otherItems) + "Items";
        benchmark::RegisterBenchmark((group + "/baseline:plain-prepared-inserts").c_str(), savePlain)
            ->Arg(otherItems)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((group + "/completing-save").c_str(), saveCompleting)
            ->Args({otherItems, 1})
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
