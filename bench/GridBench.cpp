// The report editor's checklist rebuild: a new report of 300 items, half of them trailer
// items, with two trailers set (300 power-unit rows and 150 rows for each trailer), against one
// of 60 items with the same share, each timed from the start of the build to its callback.
// The rows are placed one per frame; the repaint of a placed row leaves the defect summary to
// the end of its unit's pass, which reads the type each row found in its own defect text, so
// five times the items should cost about five times the time (the goal, the median of the 300
// items' rebuilds over the median of the 60 items', is at most 5.5). Anything a placed row or
// its frame does over all the rows placed before makes the rebuild quadratic and shows as a
// ratio near 25: a summary per repaint that parses every row's text again, a frame that lays
// out or visits every row again after each placed one, row queries that each open the
// database anew.
//
// The same editor, built, then stands still: a frame of it costs what its updates and the
// layout of what changed cost (nothing did, so the goal is at most 0.3 ms). Drawn with the
// off-screen renderer, the share of frames drawn shows that an unchanged screen is not drawn
// again (idle: none after the first) while a moving one is drawn every frame (scrolling).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "AppComponents.h"
#include "BenchGoals.h"
#include "data/AppTool.h"
#include "data/FileTool.h"
#include "data/QorSqliteTool.h"
#include "data/QorVar.h"
#include "host/UnDestoryWrapper.h"
#include "platform/Engine.h"
#include "platform/EngineLog.h"
#include "platform/FrameStepper.h"
#include "platform/Paths.h"
#include "platform/Preferences.h"
#include "platform/Reachability.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "scenes/report_editor/InspectionItem.h"
#include "scenes/report_editor/SceneEditInspectionReport.h"

namespace {

namespace fs = std::filesystem;
namespace Q = QorSqliteTool;

void run(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(message + " in " + sql);
    }
}

// Template 1 of unit 101 with 60 items, template 2 of unit 102 with 300; every second item a
// trailer item, every tenth defective by an open request; trailers 201 and 202.
void fillDatabase(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    run(db, "begin");
    run(db, "insert into vehicle (vehicleid, status, prev_status, odometer, hour) values (101, 3, 3, 1000, 10), "
            "(102, 3, 3, 1000, 10), (201, 3, 3, 0, 0), (202, 3, 3, 0, 0)");
    run(db, "insert into devices (id, name) values (101, 'T-101'), (102, 'T-102'), (201, 'TR-501'), (202, 'TR-502')");
    run(db, "insert into inspection_template (templateid, name) values (1, 'Sixty'), (2, 'Three hundred')");
    run(db, "insert into vehicle_template (vehicleid, templateid) values (101, 1), (102, 2)");
    run(db, "insert into maintenance_request (requestid, vehicleid, status) values ('R1', 101, 1), ('R2', 102, 1)");
    int object = 0;
    for (int i = 1; i <= 300; ++i) {
        const std::string id = std::to_string(i);
        run(db, "insert into checklist_item (itemid, name, nsc, itemtype_def, trailer) values (" + id + ", 'Item " + id +
                    "', '" + id + "', 0, " + std::to_string(i % 2) + ")");
        run(db, "insert into checklist_item_subcodes (subcodeid, subcode, name, defaultmm, itemid) values (" + id +
                    "1, 'a', 'First', 0, " + id + "), (" + id + "2, 'b', 'Second', 1, " + id + ")");
        for (int templateid : {1, 2}) {
            if (templateid == 1 && i > 60) continue;
            run(db, "insert into template_object (templateobjectid, templateid, itemid, listorder) values (" +
                        std::to_string(++object) + ", " + std::to_string(templateid) + ", " + id + ", " + id + ")");
        }
        if (i % 10 == 3)
            for (const char* request : {"R1", "R2"})
                run(db, std::string("insert into request_object (reqobjectid, requestid, itemid, status, rsubcodemm0) "
                                    "values ('") +
                            request + "-" + id + "', '" + request + "', " + id + ", 0, '" + id +
                            "2|0|1||20260501080000')");
    }
    run(db, "commit");
    sqlite3_close(db);
}

struct App {
    // One engine for every bench of the process: the host is made once, on the engine there
    // is when the first bench asks for it, and its routines run on that engine's frames.
    std::unique_ptr<platform::Engine> owned;
    platform::Engine* engine = nullptr;
    UnDestoryWrapper* host = nullptr;
};

// The engine, the persistent host and the data folder with its database, once per process.
App* app() {
    static App* made = [] {
        // One folder per process: benches of other trees may run beside this one.
        static const fs::path base = fs::temp_directory_path() / ("vi-bench-grid-" + std::to_string(::getpid()));
        fs::remove_all(base);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(base, ignored);
        });
        fs::create_directories(base / "data");
        platform::setPersistentDataPath((base / "data").string());
        FileTool::ResetDirPath();
        {
            std::lock_guard guard(Q::_dbPathLock);
            Q::_dbPath.clear();
        }
        const std::string db = Q::dbPath();
        fs::create_directories(fs::path(db).parent_path());
        fs::copy_file(fs::path(platform::packagedFilesPath()) / "vehicle" / "vehicleinspection.sqlite", db);
        fillDatabase(db);
        platform::setPreferences(std::make_shared<platform::MemoryPreferenceStore>());
        platform::setReachability(platform::NetworkReachability::NotReachable);
        AppTool::RefreshNetConnectionStatus();
        platform::setConsoleEcho(false);
        RegisterAppComponents();
        auto* a = new App;
        if (platform::Engine::exists()) {
            a->engine = &platform::Engine::current();
        } else {
            a->owned = std::make_unique<platform::Engine>();
            a->engine = a->owned.get();
        }
        a->host = UnDestoryWrapper::Instance();
        QorVar::unDestoryWrapper = a->host;
        if (a->host) a->host->Init();
        return a;
    }();
    return made;
}

// An editor with the three tables, as the current scene, for a new report of the unit with
// both trailers set; on a canvas when it is to be drawn.
SceneEditInspectionReport* editorFor(int vehicleid, bool onCanvas = false) {
    platform::Node& root = platform::createNode("GridBenchEditor");
    if (onCanvas) root.addComponent<platform::ui::Canvas>();
    auto& editor = root.addComponent<SceneEditInspectionReport>();
    editor.TractorTable = &platform::createNode("TractorTable", &root);
    editor.Trailer1Table = &platform::createNode("Trailer1Table", &root);
    editor.Trailer2Table = &platform::createNode("Trailer2Table", &root);
    // The scene's own start comes first, then the report's units are set.
    for (int i = 0; i < 3; ++i) app()->engine->runFrame();
    editor.m_id = "-1";
    editor.m_vehicleid = vehicleid;
    editor.m_vehicleid1 = 201;
    editor.m_vehicleid2 = 202;
    if (UnDestoryWrapper* host = app()->host) host->CurrentScene = platform::Weak<platform::Component>(&editor);
    return &editor;
}

// Seconds of every rebuild timed so far, by the unit (101: 60 items, 102: 300 items).
std::map<int, std::vector<double>>& rebuildSeconds() {
    static std::map<int, std::vector<double>> seconds;
    return seconds;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

// Runs frames until done; false when it never came. Bounded in frames and in real time, given
// up only once both are spent: the build's waits are in game time, which goes by the real
// duration of frames, and a frame of a tree that barely changes is short, while a drawn one is
// long.
bool framesUntil(App& a, const bool& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    for (int frames = 0; !done; ++frames) {
        if (frames > 20000 && std::chrono::steady_clock::now() > deadline) return false;
        a.engine->runFrame();
    }
    return true;
}

void rebuild(benchmark::State& state) {
    App* a = app();
    const int vehicleid = static_cast<int>(state.range(0));
    const int templateid = vehicleid == 101 ? 1 : 2;
    SceneEditInspectionReport* editor = editorFor(vehicleid);
    std::vector<double>& seconds = rebuildSeconds()[vehicleid];
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bool done = false;
        editor->initTractorTable(vehicleid, templateid, [&done] { done = true; });
        if (!framesUntil(*a, done)) {
            state.SkipWithError("the rebuild did not call back");
            return;
        }
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["rows"] = static_cast<double>(editor->activeItems().size());
    if (vehicleid == 102) {
        state.SetLabel("goal <= 5.5 x the 60 items");
        // Over every repetition so far, so the last one's figure stands for all of them.
        const double base = median(rebuildSeconds()[101]);
        if (base > 0) {
            const double ratio = median(seconds) / base;
            state.counters["vs_60_items"] = ratio;
            bench::reportGoal("grid rebuild of 300 items vs 60 items (medians)", ratio, 5.5);
        }
    }
    editor->node().destroyNow();
    a->engine->runFrame();
}

// The editor of `vehicleid` with its grid built and the frames after it run out.
SceneEditInspectionReport* builtEditor(benchmark::State& state, int vehicleid, bool onCanvas) {
    App* a = app();
    SceneEditInspectionReport* editor = editorFor(vehicleid, onCanvas);
    bool done = false;
    editor->initTractorTable(vehicleid, vehicleid == 101 ? 1 : 2, [&done] { done = true; });
    if (!framesUntil(*a, done)) {
        state.SkipWithError("the rebuild did not call back");
        return nullptr;
    }
    for (int i = 0; i < 10; ++i) a->engine->runFrame();
    return editor;
}

// One frame of the built editor, standing still, headless, at 60 frames a second of the test
// clock (so each frame has the fixed ticks of a frame on the device, whatever the machine's
// load does to real time).
void idleFrame(benchmark::State& state) {
    App* a = app();
    const int vehicleid = static_cast<int>(state.range(0));
    SceneEditInspectionReport* editor = builtEditor(state, vehicleid, false);
    if (!editor) return;
    double seconds = 0;
    {
        platform::FrameStepper step(*a->engine);
        step.frames(10);
        const auto begin = std::chrono::steady_clock::now();
        for (auto _ : state) step.frames(1);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    a->engine->restartClock();
    std::size_t nodes = 0;
    std::function<void(platform::Node&)> count = [&](platform::Node& n) {
        ++nodes;
        for (std::size_t i = 0; i < n.childCount(); ++i) count(*n.child(i));
    };
    for (platform::Node* r : a->engine->roots()) count(*r);
    state.counters["nodes"] = static_cast<double>(nodes);
    state.SetLabel("goal <= 0.3 ms");
    // The mean over the repetitions so far.
    static std::map<int, std::pair<double, double>> totals;  // per unit: seconds, frames
    auto& [allSeconds, allFrames] = totals[vehicleid];
    allSeconds += seconds;
    allFrames += static_cast<double>(state.iterations());
    if (allFrames > 0)
        bench::reportGoal(std::string("ms per frame of the idle editor, ") + (vehicleid == 101 ? "60" : "300") + " items",
                          allSeconds * 1000 / allFrames, 0.3, true, "ms");
    editor->node().destroyNow();
    a->engine->runFrame();
}

// The share of frames drawn of the built editor on a canvas: standing still, or with its
// tables moving a little every frame as a scroll moves its content. The figure is a share, not
// a time, so the 60-item editor does: every frame of a build on a canvas is drawn off screen,
// which for the 300 items took minutes.
void drawnShare(benchmark::State& state) {
    App* a = app();
    const bool scrolling = state.range(0) == 1;
    auto renderer = platform::render::Renderer::offscreen(1080, 1920);
    if (!renderer) {
        state.SkipWithError("no off-screen renderer");
        return;
    }
    renderer->attach(*a->engine, false);
    SceneEditInspectionReport* editor = builtEditor(state, 101, true);
    if (!editor) {
        renderer->detach();
        return;
    }
    platform::Node* table = editor->TractorTable;
    const platform::render::Renderer::DrawStats before = renderer->drawStats();
    int frame = 0;
    for (auto _ : state) {
        if (scrolling && table) table->setAnchoredPosition({0, static_cast<float>(++frame % 400)});
        a->engine->runFrame();
    }
    const platform::render::Renderer::DrawStats after = renderer->drawStats();
    renderer->detach();
    editor->node().destroyNow();
    a->engine->runFrame();
    const long frames = after.frames - before.frames;
    if (frames <= 0) {
        state.SkipWithError("the renderer went through no frame");
        return;
    }
    const double share = static_cast<double>(after.drawn - before.drawn) / frames;
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["drawn_share"] = share;
    state.SetLabel(scrolling ? "goal: every frame drawn (drawn_share 1)" : "goal: no frame drawn (drawn_share 0)");
    if (scrolling) bench::reportGoal("share of frames drawn, editor scrolling every frame", share, 1, false, "share");
    else bench::reportGoal("share of frames drawn, editor standing still", share, 0, true, "share");
}

// Repetitions, whose mean is compared, steady the ratio on a busy machine.
const bool registered = [] {
    benchmark::RegisterBenchmark("GridRebuild/baseline:60-items", rebuild)
        ->Arg(101)->Repetitions(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("GridRebuild/300-items", rebuild)
        ->Arg(102)->Repetitions(3)->Unit(benchmark::kMillisecond);
    // A set number of idle frames: 3,000 at 60 a second stay within the host's offline interval
    // of the test clock, whose message would otherwise come up over the editor.
    benchmark::RegisterBenchmark("EditorFrame/idle-60-items", idleFrame)
        ->Arg(101)->Iterations(3000)->Repetitions(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("EditorFrame/idle-300-items", idleFrame)
        ->Arg(102)->Iterations(3000)->Repetitions(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("EditorDrawn/idle", drawnShare)->Arg(0)->Iterations(120);
    benchmark::RegisterBenchmark("EditorDrawn/scrolling", drawnShare)->Arg(1)->Iterations(120);
    return true;
}();

}  // namespace
