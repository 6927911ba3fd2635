#include "engine/driver.h"

#include <exception>
#include <new>

#include "engine/case_loop.h"
#include "input/reading_order.h"
#include "solver/loop_incidence.h"

namespace pna {

namespace {

// The diagnostic of an error: what failed and, while the data file is being
// read, its line and the section.
std::string diagnose(const Run& run, const std::string& what) {
    if (run.in.is_open() && !run.in.section.empty()) {
        std::string where = "データファイル " + run.tables.data_path;
        if (run.in.line() > 0) where += " の " + std::to_string(run.in.line()) + " 行目";
        return where + " (" + run.in.section + "): " + what;
    }
    return what;
}

void run_steps(Run& run) {
    Tables& d = run.tables;
    OutputChannel& out = run.out;
    out.report_opened = 0;
    out.clear_line_buf();
    out.put_blank_progress();
    out.put_progress("                          水道　農水　併用プログラム  ");
    out.put_blank_progress();
    out.put_blank_progress();
    out.put_progress("                          計算開始時間  ＝  " + run.clock());
    out.put_blank_progress();
    run.in.open(d.data_path);
    out.confirm_continue();
    d.start_time = run.clock();
    out.console().process_events();
    read_data_file(run, {.after_control_record_1 =
                             [&] {
                                 out.output_dest = d.output_dest;
                                 out.report_open();
                             },
                         .after_stage = nullptr});
    run.in.section.clear();
    if (run.calculate) {
        build_loop_incidence(run);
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
    out.notify_finish();
    run.in.close();
    out.report_close();
}

void run_calculation(Run& run) {
    try {
        run_steps(run);
    } catch (const RunEnd&) {
        throw;
    } catch (const std::bad_alloc&) {
        run.out.error_exit(diagnose(run, "メモリが足りません"));
    } catch (const std::exception& e) {
        run.out.error_exit(diagnose(run, e.what()));
    }
    throw RunEnd{RunEnd::Reason::Normal, {}};
}

RunEnd execute_run(Run& run) {
    RunEnd end{RunEnd::Reason::Error, {}};
    try {
        run_calculation(run);
    } catch (const RunEnd& e) {
        end = e;
    }
    run.in.close();
    run.out.report_close();
    return end;
}

}  // namespace pna
