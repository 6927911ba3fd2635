// vemra_main: the driver of one calculation run and its closing step.
#include <chrono>
#include <ctime>
#include <exception>
#include <new>

#include "app/run.h"
#include "input/readers.h"
#include "solver/solver.h"

namespace pna {

std::string system_time_of_day() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    // localtime_r fills the caller's tm rather than the shared static buffer of localtime.
    localtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
    return buf;
}

namespace {

// The diagnostic of an error: what failed and, while the data file is being
// read, its line and the section.
std::string diagnose(const Run& run, const std::string& what) {
    // A location is added only while the file is open and a section is named. run_steps clears the
    // section after reading, so errors from calculation show the bare message.
    if (run.in.is_open() && !run.in.section.empty()) {
        std::string where = "データファイル " + run.d.data_path;
        // The line part is left out until a line has been read.
        if (run.in.line() > 0) where += " の " + std::to_string(run.in.line()) + " 行目";
        return where + " (" + run.in.section + "): " + what;
    }
    return what;
}

void run_steps(Run& run) {
    Sengen& d = run.d;
    Mesout& out = run.out;
    // 1.
    out.report_opened = 0;
    out.clear_line_buf();
    // 2.
    out.put_blank_progress();
    out.put_progress("                          水道　農水　併用プログラム  ");
    out.put_blank_progress();
    out.put_blank_progress();
    out.put_progress("                          計算開始時間  ＝  " + run.clock());
    out.put_blank_progress();
    // 3.
    run.in.open(d.data_path);
    // 4. - 6.
    out.confirm_continue();
    // The start time kept for the closing step is taken after the continue confirmation, so it can
    // differ from the banner's time.
    d.start_time = run.clock();
    out.console().process_events();
    // 7. - 15.
    read_data_file(run, {.after_control_record_1 =
                             [&] {
                                 // The output destination is known only after control record 1, so
                                 // the report opens from this hook, before the rest of the file is
                                 // read.
                                 out.output_dest = d.output_dest;
                                 out.report_open();
                             },
                         .after_reader = nullptr});
    run.in.section.clear();
    if (run.calculate) {
        vemra_sub13(run);
        vemra_sub14(run);
    }
    vemra_sub15(run);
}

}  // namespace

void dimension_tables(Run& run) {
    Sengen& d = run.d;
    run.in.section = "表の割当";
    // Some sizes are fixed (500, 400, 20, 10). The rest come from counts in d, which must be set
    // before this runs.
    d.link_node.dim(500);
    d.link_succ.dim(500, 3);
    d.link_diam.dim(500, 3);
    d.link_length.dim(500, 3);
    d.link_type.dim(500, 3);
    d.link_in_count.dim(400);
    d.link_out_count.dim(400);
    d.node_name.dim(500);
    d.case_name.dim(d.case_count);
    d.pipe_type_name.dim(d.pipe_type_count);
    d.type_c.dim(10);
    d.size_diam.dim(d.size_count);
    d.size_band_min.dim(d.size_count);
    d.size_band_max.dim(d.size_count);
    d.unit_price.dim(d.size_count, d.pipe_type_count);
    d.prov_diam.dim(20);
    d.prov_gradient.dim(20);
}

void read_data_file(Run& run, const ReadHooks& hooks) {
    Sengen& d = run.d;
    auto done = [&](const char* reader) {
        if (hooks.after_reader) hooks.after_reader(reader);
    };
    vemra_sub1(run);
    if (hooks.after_control_record_1) hooks.after_control_record_1();
    vemra_sub2(run);
    // project_kind picks the third reader; any value other than 1 or 2 runs neither.
    if (d.project_kind == 1) {
        vemra_sub3(run);
    } else if (d.project_kind == 2) {
        vemra_sub4(run);
    }
    if (d.check_flag == 1) run.out.confirm_continue();
    dimension_tables(run);
    vemra_sub5(run);
    // vemra_sub6 is skipped only for project kind 1 with no pipe types.
    if (d.project_kind != 1 || d.pipe_type_count != 0) vemra_sub6(run);
    vemra_sub7(run);
    vemra_sub8(run);
    vemra_sub9(run);
    done("vemra_sub9");
    vemra_sub10(run);
    done("vemra_sub10");
    vemra_sub11(run);
    done("vemra_sub11");
    vemra_sub12(run);
    done("vemra_sub12");
}

void vemra_sub15(Run& run) {
    Mesout& out = run.out;
    for (int i = 0; i < 4; ++i) out.put_blank_progress();
    out.put_progress("         計算開始時間   =  " + run.d.start_time);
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
    // Even a normal finish ends by throwing, so callers see every outcome as a RunEnd.
    throw RunEnd{RunEnd::Reason::Normal, {}};
}

RunEnd execute_run(Run& run) {
    RunEnd end{RunEnd::Reason::Error, {}};
    try {
        run_calculation(run);
    } catch (const RunEnd& e) {
        end = e;
    }
    // This covers runs that ended before vemra_sub15 closed the channels; on a normal end these
    // calls repeat its closing.
    run.in.close();
    run.out.report_close();
    return end;
}

}  // namespace pna
