// The HTML template renderer on a page whose repeat block has 10,000 rows of value marks,
// against the same page with 1,000 rows (TemplateRows), and the same for rows that each hold a
// condition (TemplateConditions). Rows are expanded from one reading of the row template, the
// page's marks are replaced in one pass and the condition step scans again only around each
// block, so ten times the rows should cost about ten times the time (at most 15); a step that
// is quadratic in the rows would show as a ratio near 100.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "data/FileTool.h"
#include "platform/Paths.h"
#include "unreferenced/PageData.h"
#include "unreferenced/Template.h"

namespace {

// The template folder of the run, with the page.
void preparePage() {
    static const bool done = [] {
        const auto folder = std::filesystem::temp_directory_path() / "vi-bench-templates";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        platform::setPersistentDataPath(folder.string());
        FileTool::ResetDirPath();
        std::ofstream(FileTool::GetDirPath("HTMLTPL") + "/units.html")
            << "<html>\n<body>\n<h1>[% depot.name %]</h1>\n<table>\n<!-- BEGIN units -->\n"
               "  <tr><td>[% plate %]</td><td>[% odometer %]</td>"
               "<td><input name=\"[% $odometer %]\" value=\"[% odometer %]\"></td>"
               "<td>[% depot.name %]</td><td>[% notes %]</td></tr>\n"
               "<!-- END units -->\n</table>\n</body>\n</html>\n";
        std::ofstream(FileTool::GetDirPath("HTMLTPL") + "/checks.html")
            << "<ul>\n<!-- BEGIN units -->\n<!-- IF [% odometer %] %> 120500 --><li>[% plate %]</li><!-- END IF -->\n"
               "<!-- END units -->\n</ul>\n";
        return true;
    }();
    (void)done;
}

HashtablePtr unitRows(int count) {
    auto rows = std::make_shared<Hashtable>();
    for (int i = 0; i < count; ++i) {
        auto row = std::make_shared<Hashtable>();
        row->set("plate", "TRK-" + std::to_string(10000 + i));
        row->set("odometer", 120000.5 + i);
        rows->set(PageData::rowKey(static_cast<std::size_t>(i)), row);
    }
    return rows;
}

void render(benchmark::State& state, const char* file) {
    preparePage();
    const HashtablePtr rows = unitRows(static_cast<int>(state.range(0)));
    auto depot = std::make_shared<Hashtable>();
    depot->set("name", "North depot");
    for (auto _ : state) {
        Template page;
        page.TplData()->set("units", rows);
        page.TplData()->set("depot", depot);
        benchmark::DoNotOptimize(page.TplBody(file));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void renderRows(benchmark::State& state) { render(state, "units.html"); }
void renderConditions(benchmark::State& state) { render(state, "checks.html"); }

// Repetitions, whose mean is compared, steady the ratio on a busy machine.
const bool registered = [] {
    benchmark::RegisterBenchmark("TemplateRows/baseline:1000-rows", renderRows)
        ->Arg(1000)->Repetitions(5)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TemplateRows/10000-rows", renderRows)
        ->Arg(10000)->Repetitions(5)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TemplateConditions/baseline:1000-rows", renderConditions)
        ->Arg(1000)->Repetitions(5)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TemplateConditions/10000-rows", renderConditions)
        ->Arg(10000)->Repetitions(5)->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
