// The cost of the drawing against what it cannot do without, measured as one
// pair on the drawing benchmark's 13 x 14 grid (182 nodes, 337 pipes, 20
// cases, print selection 3, the side file of positions already written), all
// three as whole processes (CPU time, user + system):
//
//   drawing_cpu_ms   pna --yes --drawing d.pdf PNA.DAT
//   plain_cpu_ms     pna --yes PNA.DAT
//   painting_cpu_ms  pna_bare_painter: a Qt program that paints the same pages
//                    into a QPdfWriter (each page as the drawing recorded it,
//                    the same lines, circles, leader lines and texts, read
//                    from QPicture files)
//   ratio            drawing / (plain + painting); the target is 1.3
//
// and, stricter, the same painting inside this process, without the Qt
// program's start and the reading of the pictures (painting_in_process_cpu_ms,
// ratio_in_process).
//
// Each iteration runs all three, so a passing load falls on all of them.
// bench/README.md holds the figures.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <filesystem>
#include <string>
#include <vector>

#include "drawing/layout.h"
#include "drawing/qt/drawing_pages.h"
#include "engine/driver.h"
#include "io/qt/gui_application.h"
#include "model/run.h"
#include "support/files.h"
#include "support/runner.h"
#include "support/sample_projects.h"
#include "support/scripted_console.h"

namespace {

using namespace pna;

double children_cpu_ms() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return (static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
            static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6) *
           1e3;
}

double own_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// The bare painting in this process: the pages into one PDF in memory.
void paint_pdf(const std::vector<QPicture>& pages) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setResolution(600);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A3), QPageLayout::Landscape,
                                  QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter painter(&pdf);
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0) pdf.newPage();
        painter.drawPicture(0, 0, pages[i]);
    }
    painter.end();
}

// Runs a program to its end, its output thrown away; true when it ended with 0.
bool run_program(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

void BM_DrawingAgainstPlainRunAndPainting(benchmark::State& state) {
    const auto app = qtgui::ensure_gui_application();
    test::TempDir dir;
    test::Project project = test::with_cases(test::grid_project(13, 14), 20);
    project.print_selection = 3;
    dir.write("PNA.DAT", test::data_file_text(project));
    const std::vector<std::string> plain{"--yes", "PNA.DAT"};
    const std::vector<std::string> drawing{"--yes", "--drawing", "d.pdf", "PNA.DAT"};
    // The first drawing run lays the network out and writes the side file.
    if (test::run_cli_in(dir.path(), drawing).status != 0) {
        state.SkipWithError("the drawing run failed");
        return;
    }

    // The pages as the drawing paints them, from the same results and positions.
    test::ScriptedConsole console;
    Run run(console);
    test::prepare_run(run, dir.path(), dir / "PNA.DAT");
    run.keep_results = true;
    if (execute_run(run).reason != RunEnd::Reason::Normal) {
        state.SkipWithError("the run failed");
        return;
    }
    const drawing::Positions at =
        drawing::parse_side_file(test::read_bytes(dir / "PNA.DAT.xy"), "PNA.DAT.xy");
    drawing::DrawingInput in;
    in.results = &run.results;
    in.positions = &at;
    in.min_pressure = 0.15;
    in.min_head = 15.296;
    in.max_pressure = 0.74;
    in.max_head = 75.459;
    in.min_velocity = 0.3;
    in.max_velocity = 3.0;
    const std::vector<QPicture> pages = drawing::page_pictures(in);
    std::vector<std::string> bare{PNA_BARE_PAINTER, (dir / "bare.pdf").string()};
    for (size_t i = 0; i < pages.size(); ++i) {
        const std::string file = (dir / ("page-" + std::to_string(i + 1) + ".pic")).string();
        QPicture page = pages[i];
        if (!page.save(QString::fromStdString(file))) {
            state.SkipWithError("a page could not be saved");
            return;
        }
        bare.push_back(file);
    }

    double plain_ms = 0, drawing_ms = 0, painting_ms = 0, in_process_ms = 0;
    for (auto _ : state) {
        double t = children_cpu_ms();
        if (test::run_cli_in(dir.path(), plain).status != 0) {
            state.SkipWithError("the plain run failed");
            break;
        }
        plain_ms += children_cpu_ms() - t;
        t = children_cpu_ms();
        if (test::run_cli_in(dir.path(), drawing).status != 0) {
            state.SkipWithError("the drawing run failed");
            break;
        }
        drawing_ms += children_cpu_ms() - t;
        t = children_cpu_ms();
        if (!run_program(bare)) {
            state.SkipWithError("the bare painter failed");
            break;
        }
        painting_ms += children_cpu_ms() - t;
        t = own_cpu_ms();
        paint_pdf(pages);
        in_process_ms += own_cpu_ms() - t;
    }
    const double n =
        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["plain_cpu_ms"] = plain_ms / n;
    state.counters["drawing_cpu_ms"] = drawing_ms / n;
    state.counters["painting_cpu_ms"] = painting_ms / n;
    state.counters["ratio"] = drawing_ms / std::max(plain_ms + painting_ms, 1e-9);
    state.counters["painting_in_process_cpu_ms"] = in_process_ms / n;
    state.counters["ratio_in_process"] = drawing_ms / std::max(plain_ms + in_process_ms, 1e-9);
    state.counters["pages"] = static_cast<double>(pages.size());
    std::error_code ec;
    state.counters["painted_pdf_bytes"] =
        static_cast<double>(std::filesystem::file_size(dir / "bare.pdf", ec));
    state.counters["drawing_pdf_bytes"] =
        static_cast<double>(std::filesystem::file_size(dir / "d.pdf", ec));
    state.SetLabel("182 nodes, 20 cases: drawing run / (plain run + painting the same pages)");
}
BENCHMARK(BM_DrawingAgainstPlainRunAndPainting)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
