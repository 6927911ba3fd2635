// The window's workspace on the benchmarks' 182-node grid (bench_grid_project:
// 13 x 14 nodes, 337 pipes, 20 cases, print selection 3), painted on Qt's
// offscreen platform: opening the results view (the view made, the map and
// the first table painted; the report text loads after), switching the case
// (the map and the tables made again and painted), one frame of the map with
// all its labels at 1920 x 1080, the data tables opened (the file read, its
// sheets laid out, the findings made), and the checker's findings made again
// after an edit of the data tables. bench/README.md holds the figures.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QSettings>
#include <memory>

#include "app/gui/workspace/data_view.h"
#include "app/gui/workspace/network_map.h"
#include "app/gui/workspace/results_view.h"
#include "app/gui/workspace/run_snapshot.h"
#include "model/project_kind.h"
#include "prep/check/checker.h"
#include "support/files.h"
#include "support/project.h"
#include "support/runner.h"
#include "support/sample_projects.h"

namespace {

using namespace pna;
using namespace pna::gui;

// The grid run once, its data file kept for the data tables.
struct Grid {
    test::TempDir dir;
    RunSnapshot snapshot;
    std::filesystem::path data;
    bool ok = false;
    Grid() {
        data = dir.write("PNA.DAT", test::data_file_text(test::bench_grid_project(20)));
        const RunEnd end = test::run_quietly(dir.path(), data, true, [this](Run& run) {
            run.keep_results = true;
            run.after_cases = [this](Run& r) {
                snapshot = take_snapshot(
                    r.results, r.tables.control, r.tables.network,
                    resolve_limits(project_kind_of(r.results.project_kind), {}), data);
            };
        });
        snapshot.report_file = dir / "出力結果.txt";
        ok = end.reason == RunEnd::Reason::Normal && snapshot.results.cases.size() == 20;
    }
};

Grid& grid() {
    static Grid g;
    return g;
}

QSettings& settings() {
    static QSettings s(QString::fromStdString((grid().dir / "settings.ini").string()),
                       QSettings::IniFormat);
    return s;
}

void BM_OpenResultsView(benchmark::State& state) {
    if (!grid().ok) return state.SkipWithError("the grid's run failed");
    for (auto _ : state) {
        state.PauseTiming();
        RunSnapshot copy = grid().snapshot;
        state.ResumeTiming();
        ResultsView view(settings());
        view.resize(1920, 1080);
        view.show_run(std::move(copy));
        const QPixmap frame = view.grab();
        benchmark::DoNotOptimize(frame.cacheKey());
        state.PauseTiming();
        view.load_report();  // what comes after the view is up, not timed
        state.ResumeTiming();
    }
    state.SetLabel("182 nodes, 20 cases, 1920x1080");
}
BENCHMARK(BM_OpenResultsView)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SwitchCase(benchmark::State& state) {
    if (!grid().ok) return state.SkipWithError("the grid's run failed");
    ResultsView view(settings());
    view.resize(1920, 1080);
    view.show_run(grid().snapshot, true);
    view.grab();
    int c = 0;
    for (auto _ : state) {
        c = (c + 1) % 20;
        view.show_case(c);
        const QPixmap frame = view.grab();
        benchmark::DoNotOptimize(frame.cacheKey());
    }
    state.SetLabel("182 nodes, 20 cases, 1920x1080");
}
BENCHMARK(BM_SwitchCase)->Unit(benchmark::kMillisecond)->Iterations(40);

// One frame; as 100 repetitions of one frame each, so that the median is told.
void BM_MapFrame(benchmark::State& state) {
    if (!grid().ok) return state.SkipWithError("the grid's run failed");
    static RunSnapshot run = grid().snapshot;
    NetworkMap map;
    map.resize(1920, 1080);
    map.set_run(&run);
    map.set_case(run.results.in_case_order().front(), nullptr);
    map.set_colouring(static_cast<MapColouring>(state.range(0)));
    map.fit();
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        map.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(state.range(0) == 0 ? "effective head, all labels" : "velocity, all labels");
}
BENCHMARK(BM_MapFrame)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(100)
    ->ReportAggregatesOnly(true);

// The data tables of the grid opened: the file read by the readers, its
// sections laid out as the workbook's sheets with their tables, and the
// checker's findings.
void BM_OpenDataTables(benchmark::State& state) {
    if (!grid().ok) return state.SkipWithError("the grid's run failed");
    for (auto _ : state) {
        DataView view;
        view.open(grid().data);
        benchmark::DoNotOptimize(view.sheets->count());
    }
    state.SetLabel("182 nodes, 20 cases");
}
BENCHMARK(BM_OpenDataTables)->Unit(benchmark::kMillisecond)->Iterations(10);

// An edit of a diameter and the findings made again (the view waits
// DataView::kCheckDelayMs after the last keystroke before it starts).
void BM_CheckerAfterEdit(benchmark::State& state) {
    if (!grid().ok) return state.SkipWithError("the grid's run failed");
    DataView view;
    view.open(grid().data);
    // The first diameter of the network's first record.
    if (!view.table(DataSection::NetworkRecords)) return state.SkipWithError("no network record");
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        view.set_field(DataSection::NetworkRecords, 0, 4,
                       flip ? QStringLiteral("200") : QStringLiteral("250"));
        view.check_now();
    }
    state.counters["findings"] = view.findings->count();
    state.SetLabel("182 nodes, 20 cases");
}
BENCHMARK(BM_CheckerAfterEdit)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
