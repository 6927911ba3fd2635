// Time of a whole run on the 182-node grid (13 x 14, every cell a loop) with
// 20 cases and print selection 3 (node and pipe tables and the route
// listing), plain and with the results outputs: with the workbook a run is to
// take at most 3.5 times the plain run. Each benchmark reports beside its time
// the cells the workbook holds (`cells`: headings, notes and every non-empty
// cell of every sheet). Figures in bench/README.md.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <variant>

#include "model/run.h"
#include "results/pressure_check.h"
#include "results/results_outputs.h"
#include "results/results_sheets.h"
#include "support/files.h"
#include "support/runner.h"
#include "support/sample_projects.h"

namespace {

using namespace pna;

enum class Outputs { None, Csv, Workbook, Both };

// The cells of the workbook of a run's results (not the CSV-only tables).
double workbook_cells(const Results& results, const PressureCheck& check) {
    double cells = 0;
    for (const ResultSheet& sheet : results_sheets(results, check)) {
        if (!sheet.in_workbook) continue;
        cells += static_cast<double>(sheet.columns.size());
        for (const SheetNote& n : sheet.notes) cells += 1 + (n.value ? 1 : 0) + !n.unit.empty();
        sheet.rows([&](const ResultRow& row) {
            for (const ResultCell& c : row) {
                if (std::holds_alternative<double>(c)) ++cells;
                if (const auto* s = std::get_if<std::string>(&c); s && !s->empty()) ++cells;
            }
        });
    }
    return cells;
}

void run_grid(benchmark::State& state, Outputs outputs) {
    test::TempDir dir;
    test::Project p = test::grid_project(13, 14);
    p.case_count = 20;
    p.print_selection = 3;  // node and pipe tables and the route listing
    dir.write("PNA.DAT", test::data_file_text(p));
    ResultsRequest request;
    if (outputs == Outputs::Workbook || outputs == Outputs::Both)
        request.xlsx = dir / "results.xlsx";
    if (outputs == Outputs::Csv || outputs == Outputs::Both) request.csv_dir = dir / "csv";
    for (auto _ : state) {
        const RunEnd end = test::run_quietly(dir.path(), dir / "PNA.DAT", true, [&](Run& run) {
            attach_results_outputs(run, request);
        });
        if (end.reason != RunEnd::Reason::Normal) {
            state.SkipWithError("the run did not end normally");
            break;
        }
    }
    // The cells, counted after the timed runs on one more run's results.
    double cells = 0;
    if (outputs != Outputs::None)
        test::run_quietly(dir.path(), dir / "PNA.DAT", true, [&](Run& run) {
            run.keep_results = true;
            run.after_cases = [&cells](Run& r) {
                mark_hydrant_cases(r.tables.control, r.tables.network, r.results);
                cells = workbook_cells(
                    r.results,
                    check_pressures(r.results, default_limits(ProjectKind::WaterSupply)));
            };
        });
    state.counters["cells"] = cells;
}

void BM_GridRunPlain(benchmark::State& state) {
    run_grid(state, Outputs::None);
}
BENCHMARK(BM_GridRunPlain)->Unit(benchmark::kMillisecond);

void BM_GridRunWithWorkbook(benchmark::State& state) {
    run_grid(state, Outputs::Workbook);
}
BENCHMARK(BM_GridRunWithWorkbook)->Unit(benchmark::kMillisecond);

void BM_GridRunWithResultsOutputs(benchmark::State& state) {
    run_grid(state, Outputs::Both);
}
BENCHMARK(BM_GridRunWithResultsOutputs)->Unit(benchmark::kMillisecond);

void BM_GridRunWithCsvOnly(benchmark::State& state) {
    run_grid(state, Outputs::Csv);
}
BENCHMARK(BM_GridRunWithCsvOnly)->Unit(benchmark::kMillisecond);

}  // namespace
