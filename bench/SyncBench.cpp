// A whole synchronisation against the bare merge of what it downloads. The stand-in fleet
// server (in this process, HTTPS on loopback) holds generated report item rows; the app's own
// host and engine, run frame after frame as fast as they go on the real clock, make a full
// synchronisation with the download forced (autoall) into a fresh copy of the packaged seed.
// The baseline merges the very table text the server sends with the merge engine alone, into a
// fresh seed copy as well, as the synchronisation's worker does: a connection of its own, the
// merge, the connection closed. Both sides are timed by hand, and that one figure each is what
// the benchmark reports, the counter divides and the summary line prints. Goal: the
// synchronisation of 10,000 rows takes at most 2 x the merge.
//
// Besides the ratio each synchronisation reports where its time went, in milliseconds:
//   before_ms    start until the download request reached the server (server time, table lists,
//                configuration, the uploads)
//   server_ms    from the request's arrival until the server had its reply built and compressed
//                (its request log marks the moment; frames notice it within one frame)
//   gunzip_ms    inflating that reply, parse_ms reading its records (both measured apart, on the
//                same reply, as the app's workers do them)
//   transfer_ms  the rest of the time from the reply's being ready to the merge's start: the
//                transfer and the hand-offs between frames and workers
//   merge_ms     the merge of the table as the synchronisation runs it (on its worker)
//   waits_ms     from the merge's end to the result (pick dates, frames until the callback)
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <any>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "data/AppConfig.h"
#include "data/AppTool.h"
#include "data/ConstVar.h"
#include "data/FileTool.h"
#include "data/JsonModel.h"
#include "data/QorSqliteTool.h"
#include "data/QorVar.h"
#include "data/RowMerge.h"
#include "data/inspection_object.h"
#include "BenchGoals.h"
#include "BenchRows.h"
#include "fleet-server/Codec.h"
#include "fleet-server/FleetServer.h"
#include "host/UnDestoryWrapper.h"
#include "net/AppGetData2.h"
#include "net/HttpUtil.h"
#include "net/QorApi.h"
#include "platform/EngineLog.h"
#include "platform/Engine.h"
#include "platform/Paths.h"
#include "platform/Preferences.h"
#include "platform/Reachability.h"
#include "platform/ui/UiTemplates.h"
#include "sync/DownloadReply.h"
#include "sync/QorSqliteTool+Sync.h"
#include "widgets/WidgetComponents.h"

namespace {

namespace fs = std::filesystem;
namespace Q = QorSqliteTool;
using Clock = std::chrono::steady_clock;

// The size the goal is set for.
constexpr int kGoalRows = 10000;

double msBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// ---- Rows ------------------------------------------------------------------------------------

// count item rows of 40-item reports, one in ten a defect with its sub-codes, as JSON texts keyed
// by qorguid, the form the server stores.
std::vector<std::pair<std::string, std::string>> makeRows(int count) {
    std::vector<std::pair<std::string, std::string>> rows;
    rows.reserve(static_cast<size_t>(count));
    const DateTime created = DateTime::fromParts(2026, 5, 18, 6, 0, 0);
    for (int i = 0; i < count; ++i) {
        inspection_object r = bench::itemRow(i, 1004210000000, 100, created);
        r.code = "C" + std::to_string(i % 40);
        if (bench::isDefectiveRow(i)) {
            r.dsubcodemm0 = "[{\"code\":\"12\",\"text\":\"Cracked lens\"},{\"code\":\"13\",\"text\":\"Loose mount\"}]";
            r.rsubcodemm0 = "[]";
        }
        rows.emplace_back(*r.qorguid, r.JsonStr());
    }
    return rows;
}

// ---- The app ---------------------------------------------------------------------------------

const fs::path& seedFile() {
    static const fs::path seed = fs::path(platform::packagedFilesPath()) / "vehicle" / "vehicleinspection.sqlite";
    return seed;
}

// The app's data folder of this benchmark, its database a fresh seed copy.
void freshDatabase() {
    {
        std::lock_guard guard(Q::_sqliteHelperLock);
        if (Q::_sqliteHelper) Q::_sqliteHelper->CloseConnection();
        Q::_sqliteHelper.reset();
    }
    const std::string db = Q::dbPath();
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(db + suffix);
    fs::copy_file(seedFile(), db);
}

// The engine and the persistent host, made once for the process, on the system clock.
struct App {
    // One engine for every bench of the process: the host is made once, on the engine there
    // is when the first bench asks for it, and its routines run on that engine's frames.
    std::unique_ptr<platform::Engine> owned;
    platform::Engine* engine = nullptr;
    UnDestoryWrapper* host = nullptr;
    QorApi* api = nullptr;
};

App* app() {
    static App* made = [] {
        const fs::path base = fs::temp_directory_path() / "vi-bench-sync";
        fs::remove_all(base);
        fs::create_directories(base / "data");
        platform::setPersistentDataPath((base / "data").string());
        FileTool::ResetDirPath();
        {
            std::lock_guard guard(Q::_dbPathLock);
            Q::_dbPath.clear();
        }
        platform::setPreferences(std::make_shared<platform::MemoryPreferenceStore>());
        platform::setReachability(platform::NetworkReachability::ReachableViaLocalAreaNetwork);
        AppTool::WIFIEnabled = true;
        AppTool::RefreshNetConnectionStatus();
        platform::setConsoleEcho(false);
        platform::ui::registerComponents();
        RegisterWidgetComponents();
        UnDestoryWrapper::RegisterComponents();
        auto* a = new App;
        if (platform::Engine::exists()) {
            a->engine = &platform::Engine::current();
        } else {
            a->owned = std::make_unique<platform::Engine>();
            a->engine = a->owned.get();
        }
        a->host = UnDestoryWrapper::Instance();
        if (a->host) {
            a->host->Init();
            a->api = a->host->CallApi ? a->host->CallApi : a->host->node().getComponent<QorApi>();
        }
        return a;
    }();
    return made;
}

// Frames as fast as they go until done() holds; false after the limit.
bool runUntil(const std::function<bool()>& done, const std::function<void()>& eachFrame,
              std::chrono::seconds limit = std::chrono::seconds(900)) {
    const auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > deadline) return false;
        app()->engine->runFrame();
        if (eachFrame) eachFrame();
    }
    return true;
}

// ---- One size -----------------------------------------------------------------------------------

struct Size {
    int count = 0;
    std::unique_ptr<fleet::FleetServer> server;
    std::string tableText;  // what the server sends as the table's tabledata
    double baselineMs = 0;
    // Measured apart on the same reply.
    double gunzipMs = 0;
    double parseMs = 0;
};

Size& size(int count) {
    static std::map<int, std::unique_ptr<Size>> sizes;
    auto& held = sizes[count];
    if (held) return *held;
    held = std::make_unique<Size>();
    Size& s = *held;
    s.count = count;
    s.server = std::make_unique<fleet::FleetServer>();
    s.server->clock().set("2026-05-20 09:00:00");
    fleet::FleetModel& model = s.server->model();
    model.setUploadTables({"vehicle"});
    model.setDownloadTables({"inspection_object"});
    model.bulkInsertTexts("inspection_object", makeRows(count));

    // The reply as the server sends it; the app's inflating and reading of it, each once.
    s.tableText = model.changedRowsText("inspection_object", std::nullopt);
    const std::string reply = nlohmann::json::array({{{"tablename", "inspection_object"},
                                                      {"pickdate", ""},
                                                      {"faccount", "bench.driver"},
                                                      {"tabledata", s.tableText}}})
                                  .dump();
    const std::string gz = fleet::gzipCompress(reply);
    const auto t1 = Clock::now();
    const std::string inflated = HttpUtil::Gunzip(gz).value_or("");
    const auto t2 = Clock::now();
    const std::vector<AppGetData2> records = Q::readDownloadReply(inflated);
    const auto t3 = Clock::now();
    benchmark::DoNotOptimize(records.size());
    s.gunzipMs = msBetween(t1, t2);
    s.parseMs = msBetween(t2, t3);
    s.server->start();
    return s;
}

void pointAppAt(Size& s) {
    AppConfig::setServerBases("https://fleet.invalid", "https://fleet-test.invalid", s.server->baseUrl());
    AppConfig::setServerCaFile(s.server->caCertPath().string());
    QorApi::CurrentWebServer = QorApi::WEB_SERVER::SERVER_TestLocal;
    app()->api->ResetWebServer();
}

// A new run's preferences: signed in, no list fetched yet.
void freshPreferences() {
    platform::setPreferences(std::make_shared<platform::MemoryPreferenceStore>());
    AppTool::SetString(std::string(ConstVar::KeyAccount), "bench.driver", true);
}

// ---- Baseline: the merge engine alone on the same text ------------------------------------------

void baseline(benchmark::State& state, int count) {
    if (!fs::exists(seedFile())) return state.SkipWithError("no packaged seed database; build seed_package first");
    if (!app()->api) return state.SkipWithError("the host could not be made");
    Size& s = size(count);
    QorVar::isAsyncing = false;
    double total = 0;
    for (auto _ : state) {
        freshDatabase();
        const auto start = Clock::now();
        const std::shared_ptr<SqliteHelper> helper = Q::GetNewHelper();
        const RowMergeResult r = RowMerge::mergeJson<inspection_object>(*helper, s.tableText);
        helper->CloseConnection();
        const double ms = msBetween(start, Clock::now());
        state.SetIterationTime(ms / 1000.0);
        total += ms;
        if (!r.ok || r.written != count) state.SkipWithError(("merge failed: " + r.error).c_str());
    }
    s.baselineMs = total / static_cast<double>(state.iterations());
    state.counters["rows_per_second"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
}

// ---- The synchronisation ------------------------------------------------------------------------

void fullSync(benchmark::State& state, int count) {
    if (!fs::exists(seedFile())) return state.SkipWithError("no packaged seed database; build seed_package first");
    if (!app()->api) return state.SkipWithError("the host could not be made");
    Size& s = size(count);
    pointAppAt(s);
    double total = 0, before = 0, server = 0, transfer = 0, merge = 0, waits = 0;
    for (auto _ : state) {
        freshDatabase();
        freshPreferences();
        s.server->log().clear();

        std::optional<std::string> result;
        std::optional<Clock::time_point> replyReady, mergeStart, mergeEnd;
        const auto start = Clock::now();
        app()->api->OnSynchronizeFromBack(true, [&result](std::any r) { result = std::any_cast<std::string>(r); });
        const bool ended = runUntil([&] { return result.has_value(); },
                                    [&] {
                                        const auto now = Clock::now();
                                        if (!replyReady) {
                                            const auto asked = s.server->log().forEndpoint("getsynchrodata5");
                                            if (!asked.empty() && asked.front().finished) replyReady = now;
                                        }
                                        if (!mergeStart && Q::_isTasking) mergeStart = now;
                                        if (mergeStart && !mergeEnd && !Q::_isTasking) mergeEnd = now;
                                    });
        const auto end = Clock::now();
        if (!ended || *result != "0") {
            state.SkipWithError(("the synchronisation ended with " + result.value_or("no result")).c_str());
            break;
        }
        const auto asked = s.server->log().forEndpoint("getsynchrodata5");
        const int stored = Q::getCountTable("inspection_object");
        if (asked.empty() || !replyReady || !mergeStart || !mergeEnd || stored < count) {
            state.SkipWithError(("the download did not run as expected; rows stored: " + std::to_string(stored)).c_str());
            break;
        }
        state.SetIterationTime(msBetween(start, end) / 1000.0);
        total += msBetween(start, end);
        before += msBetween(start, asked.front().arrived);
        server += msBetween(asked.front().arrived, *replyReady);
        transfer += msBetween(*replyReady, *mergeStart) - s.gunzipMs - s.parseMs;
        merge += msBetween(*mergeStart, *mergeEnd);
        waits += msBetween(*mergeEnd, end);
    }
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["before_ms"] = before / n;
    state.counters["server_ms"] = server / n;
    state.counters["transfer_ms"] = transfer / n;
    state.counters["gunzip_ms"] = s.gunzipMs;
    state.counters["parse_ms"] = s.parseMs;
    state.counters["merge_ms"] = merge / n;
    state.counters["waits_ms"] = waits / n;
    const double ratio = s.baselineMs > 0 ? (total / n) / s.baselineMs : 0.0;
    if (s.baselineMs > 0) state.counters["vs_baseline"] = ratio;
    std::printf("%d rows: sync %.0f ms = before %.0f + server %.0f + transfer %.0f + gunzip %.0f + parse %.0f + "
                "merge %.0f + waits %.0f; merge alone %.0f ms; ratio %.2f%s\n",
                count, total / n, before / n, server / n, transfer / n, s.gunzipMs, s.parseMs, merge / n, waits / n,
                s.baselineMs, ratio, count == kGoalRows ? " (goal <= 2.0)" : "");
    if (count == kGoalRows && s.baselineMs > 0)
        bench::reportGoal("full synchronisation of 10k rows vs the merge alone", ratio, 2.0);
}

const bool registered = [] {
    for (const auto& [count, name, iterations] :
         {std::tuple{10000, "SyncItems10k", 3}, std::tuple{100000, "SyncItems100k", 1}}) {
        const std::string group = name;
        const int rows = count;
        benchmark::RegisterBenchmark((group + "/baseline:RowMerge::mergeJson").c_str(),
                                     [rows](benchmark::State& st) { baseline(st, rows); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(iterations);
        benchmark::RegisterBenchmark((group + "/sync:autoall").c_str(),
                                     [rows](benchmark::State& st) { fullSync(st, rows); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(iterations);
    }
    return true;
}();

}  // namespace
