// The floor of a run on the benchmarks' 182-node grid: the least work that
// gives the same report, to set the program against (program / floor is one
// figure). Per iteration it
//  - reads the data file once with the program's readers (no echo, no report);
//  - runs every case's loop corrections over flat arrays (per loop section:
//    owner, later loop, formula constants; the flows and losses in one array
//    each), from the flows the demand step gives, with the program's
//    arithmetic in the program's order: the same passes and the same flows
//    to the last bit (checked once before timing);
//  - walks the grades of every case down the network records;
//  - formats every figure of the report under its mask (std::to_chars, the
//    shortest decimal form rounded half away from zero) and appends it and the
//    fixed texts between the figures, already in CP932, to one buffer.
// The figures and the texts between them are taken, before timing, from one
// run of the program with a watcher on the formatter (the figures of a line
// are those formatted since the line before that appear in it, left to right);
// the buffer is checked to be byte for byte the report the program writes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "input/reading_order.h"
#include "io/format.h"
#include "io/report_file.h"
#include "io/text.h"
#include "model/hydraulics.h"
#include "model/project_rules.h"
#include "model/run.h"
#include "solver/demands.h"
#include "solver/loop_balancing.h"
#include "solver/loop_incidence.h"
#include "solver/pipe_types.h"
#include "support/files.h"
#include "support/runner.h"
#include "support/sample_projects.h"
#include "support/scripted_console.h"

namespace {

using namespace pna;

// ---- the report as fixed texts and figures

struct Figure {
    NumberMask mask{""};
    double value = 0;
    bool single = false;
};

// A report: pieces of fixed CP932 text, each followed by a figure or not.
struct Report {
    std::string texts;  // every fixed text, back to back
    struct Piece {
        size_t text_from, text_size;
        int figure;  // index into figures, -1: none
    };
    std::vector<Piece> pieces;
    std::vector<Figure> figures;
};

// The figure as the program places it: right-aligned in its mask's width.
std::string placed(const Figure& f) {
    char buf[kMaskedNumberRoom];
    const size_t n = format_mask_into(buf, f.mask, f.value, f.single);
    std::string s;
    if (n < f.mask.width()) s.assign(f.mask.width() - n, ' ');
    s.append(buf, n);
    return s;
}

// Takes a run's report lines apart into fixed texts and figures.
class ReportRecorder : public ReportSink, public FigureWatcher {
  public:
    explicit ReportRecorder(Report& r) : r_(r) {}
    void figure(const NumberMask& mask, double value, bool single) override {
        pending_.push_back({mask, value, single});
    }
    void line(const std::string& utf8) override {
        FigureWatcher* watching = watch_figures(nullptr);
        size_t pos = 0;
        for (const Figure& f : pending_) {
            const std::string text = placed(f);
            const size_t at = utf8.find(text, pos);
            if (at == std::string::npos) continue;  // a figure of some other line
            add_text(utf8.substr(pos, at - pos), static_cast<int>(r_.figures.size()));
            r_.figures.push_back(f);
            pos = at + text.size();
        }
        add_text(utf8.substr(pos) + "\n", -1);
        pending_.clear();
        watch_figures(watching);
    }
    void new_page() override {}
    void close() override {}
    std::string where() const override { return "recorder"; }

  private:
    void add_text(const std::string& utf8, int figure) {
        const size_t from = r_.texts.size();
        // Lines end in CR LF in the file; "\n" stands for the end here.
        if (!utf8.empty() && utf8.back() == '\n') {
            append_cp932(r_.texts, utf8.substr(0, utf8.size() - 1));
            r_.texts += "\r\n";
        } else {
            append_cp932(r_.texts, utf8);
        }
        r_.pieces.push_back({from, r_.texts.size() - from, figure});
    }
    Report& r_;
    std::vector<Figure> pending_;
};

// The report written at the floor: fixed texts copied, figures formatted.
void write_report(const Report& r, std::string& out) {
    out.clear();
    const char* texts = r.texts.data();
    char buf[kMaskedNumberRoom];
    for (const Report::Piece& p : r.pieces) {
        out.append(texts + p.text_from, p.text_size);
        if (p.figure < 0) continue;
        const Figure& f = r.figures[static_cast<size_t>(p.figure)];
        const size_t n = format_mask_into(buf, f.mask, f.value, f.single);
        if (n < f.mask.width()) out.append(f.mask.width() - n, ' ');
        out.append(buf, n);
    }
}

// ---- the loop corrections over flat arrays

struct FlatCase {
    int loops = 0;
    std::vector<int> first;     // loop -> its first section (loops + 1 entries, from 0)
    std::vector<char> closed;   // loop -> closed loop
    std::vector<int> owner;     // section -> owning section, -1 when it owns itself
    std::vector<int> later;     // section -> later loop sharing it (0: none)
    std::vector<char> weston;   // section -> Weston's formula
    std::vector<double> coef;   // Hazen-Williams resistance, or Weston's diameter term
    std::vector<double> len;    // m, or length over diameter (Weston)
    std::vector<double> area;   // flow area (Weston)
    std::vector<double> start;  // the flows the demand step gives
    float tol = 0;
    // per case, for the grade walk: each pipe of the records in order, its
    // section and its sign along the record
    std::vector<int> pipe_from, pipe_to, pipe_section;
    std::vector<double> pipe_sign;
    float source_level = 0;
    // what the program's balancing gave
    int passes = 0;
    std::vector<double> balanced;
};

struct FlatWork {
    std::vector<double> q, h;
    std::vector<float> v, closure, total, correction, head;
    int passes = 0;
};

void measure(const FlatCase& c, FlatWork& w) {
    for (int l = 1; l <= c.loops; ++l) {
        float running = 0;
        const int e = c.first[static_cast<size_t>(l) + 1];
        for (int s = c.first[static_cast<size_t>(l)]; s < e; ++s) {
            const int o = c.owner[static_cast<size_t>(s)];
            double& h = w.h[static_cast<size_t>(s)];
            if (o >= 0) {
                h = -w.h[static_cast<size_t>(o)];
                w.q[static_cast<size_t>(s)] = -w.q[static_cast<size_t>(o)];
            } else {
                const double q = w.q[static_cast<size_t>(s)];
                const double aq = std::fabs(q);
                double loss;
                if (c.weston[static_cast<size_t>(s)]) {
                    const float v = static_cast<float>(aq / c.area[static_cast<size_t>(s)]);
                    w.v[static_cast<size_t>(s)] = v;
                    loss = weston_head_loss(c.coef[static_cast<size_t>(s)],
                                            c.len[static_cast<size_t>(s)], v);
                } else {
                    loss = hazen_williams_gradient(c.coef[static_cast<size_t>(s)], aq) *
                           c.len[static_cast<size_t>(s)];
                }
                h = q < 0 ? -loss : loss;
            }
            running = static_cast<float>(h + running);
        }
        if (e > c.first[static_cast<size_t>(l)]) {
            w.closure[static_cast<size_t>(l)] =
                c.closed[static_cast<size_t>(l)] ? std::fabs(running) : 9e-5f;
            w.total[static_cast<size_t>(l)] = running;
        }
    }
}

void pass(const FlatCase& c, FlatWork& w) {
    ++w.passes;
    measure(c, w);
    for (int l = 1; l <= c.loops; ++l) {
        const bool closed = c.closed[static_cast<size_t>(l)];
        float running = 0;
        const int e = c.first[static_cast<size_t>(l) + 1];
        for (int s = c.first[static_cast<size_t>(l)]; s < e; ++s) {
            double& q = w.q[static_cast<size_t>(s)];
            if (q == 0) q = 1e-15;
            if (closed) {
                const float ratio = static_cast<float>(w.h[static_cast<size_t>(s)] / q / 1000.0);
                running = static_cast<float>(static_cast<double>(ratio) + running);
            }
        }
        if (closed) {
            const float sum = running == 0 ? 1e-15f : running;
            w.correction[static_cast<size_t>(l)] = static_cast<float>(
                -1.0 * w.total[static_cast<size_t>(l)] / (kHazenWilliamsExponent * sum) / 1000.0);
        }
    }
    for (int l = 1; l <= c.loops; ++l) {
        if (!c.closed[static_cast<size_t>(l)]) continue;
        const double corr = w.correction[static_cast<size_t>(l)];
        const int e = c.first[static_cast<size_t>(l) + 1];
        for (int s = c.first[static_cast<size_t>(l)]; s < e; ++s) {
            double& q = w.q[static_cast<size_t>(s)];
            const int o = c.owner[static_cast<size_t>(s)];
            const int m = c.later[static_cast<size_t>(s)];
            if (o >= 0)
                q = -w.q[static_cast<size_t>(o)];
            else if (m != 0)
                q = q + corr - static_cast<double>(w.correction[static_cast<size_t>(m)]);
            else
                q = q + corr;
        }
    }
}

void balance(const FlatCase& c, FlatWork& w) {
    const size_t n = c.start.size(), L = static_cast<size_t>(c.loops) + 1;
    w.q = c.start;
    w.h.assign(n, 0.0);
    w.v.assign(n, 0.0f);
    w.closure.assign(L, 10.0f);
    w.total.assign(L, 0.0f);
    w.correction.assign(L, 0.0f);
    w.passes = 0;
    for (int l = 1; l <= c.loops; ++l)
        while (w.closure[static_cast<size_t>(l)] > c.tol) pass(c, w);
    for (;;) {
        bool left = false;
        for (int l = 1; l <= c.loops && !left; ++l)
            left = c.closed[static_cast<size_t>(l)] && w.closure[static_cast<size_t>(l)] > c.tol;
        if (!left) break;
        pass(c, w);
    }
}

// Heads down the records: each pipe's end node from its start node.
void walk_grades(const FlatCase& c, FlatWork& w, size_t nodes) {
    w.head.assign(nodes + 1, 0.0f);
    w.head[1] = c.source_level;
    for (size_t p = 0; p < c.pipe_from.size(); ++p)
        w.head[static_cast<size_t>(c.pipe_to[p])] =
            static_cast<float>(w.head[static_cast<size_t>(c.pipe_from[p])] -
                               c.pipe_sign[p] * w.h[static_cast<size_t>(c.pipe_section[p])]);
}

// The flat arrays of the current case of `run`, from the loop tables as the
// demand step and the flow set-up leave them.
FlatCase flatten(const Tables& d) {
    FlatCase c;
    c.loops = d.loops.loop_count;
    c.tol = d.control.closure_tol;
    c.first.push_back(0);
    c.first.push_back(0);
    c.closed.push_back(0);
    std::vector<std::vector<int>> at(static_cast<size_t>(c.loops) + 1);
    for (int l = 1; l <= c.loops; ++l) {
        c.closed.push_back(d.loops.open_route(l) == 0);
        for (int k = 1; k <= d.loops.secs(l); ++k) {
            at[static_cast<size_t>(l)].push_back(static_cast<int>(c.start.size()));
            const auto& own = d.loops.index.owner(l, k);
            c.owner.push_back(
                own.loop != 0 ? at[static_cast<size_t>(own.loop)][static_cast<size_t>(own.pos - 1)]
                              : -1);
            c.later.push_back(d.loops.index.later(l, k).loop);
            const double D = d.loops.loop_diam(l, k);
            const bool w = is_small_water_pipe(d.control.project_kind, d.loops.loop_diam(l, k));
            c.weston.push_back(w);
            c.coef.push_back(w ? weston_diameter_term(D)
                               : hazen_williams_resistance(d.case_state.loop_c(l, k), D));
            c.len.push_back(w ? d.loops.loop_length(l, k) / D : d.loops.loop_length(l, k));
            c.area.push_back(w ? pipe_area(D) : 0.0);
            c.start.push_back(d.case_state.loop_flow(l, k));
        }
        c.first.push_back(static_cast<int>(c.start.size()));
    }
    // Pipes of the records: each found through the first loop entry of its section.
    std::vector<int> entry(static_cast<size_t>(d.network.sections()) + 1, -1);
    std::vector<double> sign(entry.size(), 1.0);
    for (int l = 1; l <= c.loops; ++l)
        for (int k = 1; k <= d.loops.secs(l); ++k) {
            const size_t s = static_cast<size_t>(d.loops.section_no(l, k));
            if (s < entry.size() && entry[s] < 0) {
                entry[s] = at[static_cast<size_t>(l)][static_cast<size_t>(k - 1)];
                sign[s] = d.loops.loop_dir(l, k) == 1 ? -1.0 : 1.0;
            }
        }
    for (int n = 1; n <= d.network.nodes(); ++n)
        for (int j = 1; j <= d.network.out_count(n); ++j) {
            const size_t s = static_cast<size_t>(d.loops.leaving_section(n, j));
            if (s >= entry.size() || entry[s] < 0) continue;
            int to = 0;
            for (int m = 1; m <= d.network.nodes() && to == 0; ++m)
                if (d.network.link_node(m) == d.network.link_succ(n, j)) to = m;
            c.pipe_from.push_back(n);
            c.pipe_to.push_back(to);
            c.pipe_section.push_back(entry[s]);
            c.pipe_sign.push_back(sign[s]);
        }
    c.source_level = d.control.high_water_level;
    return c;
}

// A printer sink that hands every line to the recorder.
class ForwardingSink : public ReportSink {
  public:
    explicit ForwardingSink(ReportRecorder& to) : to_(to) {}
    void line(const std::string& utf8) override { to_.line(utf8); }
    void new_page() override {}
    void close() override {}
    std::string where() const override { return "recorder"; }

  private:
    ReportRecorder& to_;
};

struct Floor {
    test::TempDir dir;
    std::filesystem::path data;
    std::vector<FlatCase> cases;  // in the program's order, the last case first
    Report report;
    std::string program_report;  // the bytes the program writes
    size_t nodes = 0;
};

std::unique_ptr<Floor> set_up_floor(int case_count) {
    auto f = std::make_unique<Floor>();
    const test::Project p = test::bench_grid_project(case_count);
    f->data = f->dir.write("PNA.DAT", test::data_file_text(p));
    // The program's report.
    if (test::run_quietly(f->dir.path(), f->data).reason != RunEnd::Reason::Normal)
        throw std::runtime_error("the program's run failed");
    f->program_report = test::read_bytes(f->dir / kReportFileName);
    // The same run into the recorder, the report sent to it as to a printer.
    test::Project printed = p;
    printed.output_dest = 2;
    const auto printed_data = f->dir.write("PRINTED.DAT", test::data_file_text(printed));
    ReportRecorder recorder(f->report);
    const RunEnd end = test::run_quietly(f->dir.path(), printed_data, true, [&](Run& run) {
        run.out.set_printer_factory([&] {
            return std::unique_ptr<ReportSink>(std::make_unique<ForwardingSink>(recorder));
        });
        watch_figures(&recorder);
    });
    watch_figures(nullptr);
    if (end.reason != RunEnd::Reason::Normal) throw std::runtime_error("the recorded run failed");
    // Each case's starting flows, and the program's balancing of them.
    test::QuietConsole console;
    Run run(console);
    test::load_project(run, p);
    build_loop_incidence(run);
    Tables& d = run.tables;
    f->nodes = static_cast<size_t>(d.network.nodes());
    for (d.case_no = d.control.case_count; d.case_no >= 1; --d.case_no) {
        d.begin_case();
        water_supply_demands(run);
        set_up_loop_flows(run);
        assign_pipe_types(run);
        FlatCase c = flatten(d);
        balance_loops(run);
        c.passes = static_cast<int>(d.case_state.correction_count);
        for (int l = 1; l <= d.loops.loop_count; ++l)
            for (int k = 1; k <= d.loops.secs(l); ++k)
                c.balanced.push_back(d.case_state.loop_flow(l, k));
        d.end_case();
        f->cases.push_back(std::move(c));
    }
    return f;
}

void read_once(const std::filesystem::path& data) {
    test::QuietConsole console;
    Run run(console);
    run.tables.data_path = data.string();
    run.in.open(data);
    read_data_file(run, {.after_control_record_1 = nullptr, .after_stage = nullptr});
    benchmark::DoNotOptimize(run.tables.network.node_count);
}

// What the floor computes, checked once against the program.
void check(benchmark::State& state, Floor& f) {
    FlatWork w;
    for (const FlatCase& c : f.cases) {
        balance(c, w);
        if (w.passes != c.passes || w.q != c.balanced) {
            state.SkipWithError("the flat corrections differ from the program's");
            return;
        }
    }
    std::string out;
    write_report(f.report, out);
    if (out != f.program_report)
        state.SkipWithError("the floor's report differs from the program's");
}

enum class Part { All, Read, Balancing, Report };

void BM_Floor(benchmark::State& state) {
    const int case_count = static_cast<int>(state.range(0));
    const Part part = static_cast<Part>(state.range(1));
    std::unique_ptr<Floor> f = set_up_floor(case_count);
    check(state, *f);
    FlatWork w;
    std::string out;
    out.reserve(f->program_report.size());
    int passes = 0;
    for (auto _ : state) {
        if (part == Part::All || part == Part::Read) read_once(f->data);
        if (part == Part::All || part == Part::Balancing) {
            for (const FlatCase& c : f->cases) {
                balance(c, w);
                walk_grades(c, w, f->nodes);
                passes += w.passes;
            }
            benchmark::DoNotOptimize(w.head.data());
        }
        if (part == Part::All || part == Part::Report) {
            write_report(f->report, out);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["report_bytes"] = static_cast<double>(f->program_report.size());
    state.counters["figures"] = static_cast<double>(f->report.figures.size());
    state.counters["passes"] = benchmark::Counter(passes, benchmark::Counter::kAvgIterations);
    static const char* const kParts[] = {"all", "read", "balancing and grades", "report"};
    state.SetLabel("182 nodes, " + std::to_string(case_count) +
                   (case_count == 1 ? " case, " : " cases, ") + kParts[static_cast<size_t>(part)]);
}
BENCHMARK(BM_Floor)
    ->Args({20, static_cast<int>(Part::All)})
    ->Args({1, static_cast<int>(Part::All)})
    ->Args({20, static_cast<int>(Part::Read)})
    ->Args({20, static_cast<int>(Part::Balancing)})
    ->Args({20, static_cast<int>(Part::Report)})
    ->Unit(benchmark::kMillisecond);

}  // namespace
