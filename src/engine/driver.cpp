#include "engine/driver.h"

#include <exception>
#include <new>

#include "engine/case_loop.h"
#include "input/reading_order.h"
#include "io/file_checks.h"
#include "io/interruption.h"
#include "io/location.h"
#include "io/report_file.h"
#include "model/data_layout.h"
#include "solver/agricultural_demand.h"
#include "solver/loop_incidence.h"

namespace pna {

namespace {

// The diagnostic of an error: what failed and, while the data file is being
// read, its line and the section.
std::string diagnose(const Run& run, const std::string& what) {
    if (run.in.is_open() && !run.in.section.empty()) {
        Location where = Location::data_line(run.tables.data_path, run.in.line(), run.in.section);
        if (run.describe_line && where.line > 0) where.line_text = run.describe_line(where.line);
        return describe(where) + ": " + what;
    }
    return what;
}

// What the data file asks for that the calculation does in its own way, said
// once before the cases, on the progress list.
void warn_before_cases(Run& run) {
    for (const auto& w : secondary_source_warnings(run.tables)) run.out.warn(w.second);
}

// Values after the last section that the readers take are never read: a node
// flow line added at the end, for instance, would lose its demand unseen. The
// first is warned of; the rest is read without a word when the review keeps
// the fields, so that it sees them all.
void warn_unread_tail(Run& run) {
    run.in.section = kAfterLastSection;
    while (!run.in.at_end()) {
        const std::string f = run.in.read_text();
        if (f.empty()) continue;
        run.out.warn(run.in.place(run.in.line()) + ": 値 \"" + f +
                     "\" から後は、どのセクションにも読まれません。計算に入りません");
        break;
    }
    if (!run.in.on_field) return;
    const auto warning = std::move(run.in.on_warning);
    run.in.on_warning = nullptr;
    while (!run.in.at_end()) run.in.read_text();
    run.in.on_warning = warning;
}

// The review of the data file takes the fields of the run's own read.
void keep_fields(Run& run) {
    run.fields_read.clear();
    run.in.on_field = [&run](int line, const std::string& text) {
        run.fields_read.push_back({line, text, run.in.section});
    };
}

void run_steps(Run& run) {
    Tables& d = run.tables;
    OutputChannel& out = run.out;
    out.put_blank_progress();
    out.put_progress("                          水道　農水　併用プログラム  ");
    out.put_blank_progress();
    out.put_blank_progress();
    out.put_progress("                          計算開始時間  ＝  " + run.clock());
    out.put_blank_progress();
    if (run.data_text)
        run.in.open_text(run.data_text());
    else
        run.in.open(d.data_path);
    out.confirm_continue();
    if (run.review_entries) keep_fields(run);
    d.start_time = run.clock();
    out.console().process_events();
    read_data_file(
        run,
        {.after_control_record_1 =
             [&] {
                 out.set_output_dest(d.control.output_dest);
                 // The report never replaces the data it was made from.
                 if (out.output_dest() == 1 && same_file(out.report_file(), d.data_path))
                     throw FileError("データファイル " + d.data_path + " は報告書ファイル " +
                                     out.report_file().string() +
                                     " と同じファイルです。データファイルの名前を変えてください");
                 out.report_open();
             },
         .after_stage = nullptr});
    run.fields_after_sections = run.fields_read.size();
    warn_unread_tail(run);
    run.in.on_field = nullptr;
    run.in.section.clear();
    if (run.review_entries) {
        for (const std::string& w : run.review_entries(run)) out.warn(w);
        run.fields_read = {};
    }
    if (run.calculate) {
        build_loop_incidence(run);
        warn_before_cases(run);
        run_cases(run);
        if (run.after_cases) run.after_cases(run);
    }
    finish_run(run);
}

}  // namespace

void finish_run(Run& run) {
    OutputChannel& out = run.out;
    for (int i = 0; i < 4; ++i) out.put_blank_progress();
    out.put_progress("         計算開始時間   =  " + run.tables.start_time);
    out.put_blank_progress();
    out.put_progress("         計算終了時間   =  " + run.clock());
    for (int i = 0; i < 16; ++i) out.put_blank_progress();
    // The report is whole, its warnings included, while the end notice waits.
    out.report_warnings();
    out.notify_finish();
    run.in.close();
    out.report_finish();
}

RunEnd run_calculation(Run& run) {
    try {
        run_steps(run);
    } catch (const RunEnd&) {
        throw;
    } catch (const FileError& e) {
        // A file error names its file and cause; no data file line belongs in front.
        run.out.error_exit(e.what());
    } catch (const std::bad_alloc&) {
        run.out.error_exit(diagnose(run, "メモリが足りません"));
    } catch (const std::exception& e) {
        std::string what = diagnose(run, e.what());
        // While reading, a record with a field too many or too few shows only
        // where the values run out; the file check names the line it began on.
        if (run.in.is_open() && !run.in.section.empty() && run.explain_read_error) {
            const std::string cause = run.explain_read_error(run);
            if (!cause.empty()) what += "\n原因と思われる箇所: " + cause;
        }
        run.out.error_exit(what);
    }
    return RunEnd{RunEnd::Reason::Normal, {}};
}

RunEnd execute_run(Run& run) {
    const InterruptionWatch watch;
    RunEnd end{RunEnd::Reason::Error, {}};
    try {
        end = run_calculation(run);
    } catch (const RunEnd& e) {
        end = e;
    }
    run.in.close();
    if (end.reason == RunEnd::Reason::Interrupted)
        run.out.report_interrupted("＊＊＊ " + end.diagnostic +
                                   "。この報告書は途中までです ＊＊＊");
    run.out.report_close();
    return end;
}

}  // namespace pna
