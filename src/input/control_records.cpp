// The section skipper, control records 1 and 2, and the project and case names.
#include "input/control_records.h"

#include "model/run.h"

namespace pna {

// skip_section: discards the free-text header of a section, up to the field "*".
void skip_section(Run& run) {
    while (run.in.read_text() != "*") {
    }
}

// read_control_record_1: control record 1.
void read_control_record_1(Run& run) {
    Tables& d = run.tables;
    DataFile& in = run.in;
    in.section = "制御レコード1";
    skip_section(run);
    d.project_kind = in.read_int();
    d.pipe_type_count = in.read_int();
    d.size_count = in.read_int();
    d.flow_mode = in.read_int();
    d.diameter_mode = in.read_int();
    d.sizing_min_diam = in.read_real();
    d.min_diam = in.read_real();
    d.progress_detail = in.read_int();
    d.print_selection = in.read_int();
    d.statement_flag = in.read_int();
    d.check_flag = in.read_int();
    d.piping_code = in.read_text();
    d.output_dest = in.read_int16();
    if (d.project_kind != 1 && d.project_kind != 2)
        throw DataError("業種は 1 (水道) か 2 (農水) です。" + std::to_string(d.project_kind) +
                        " は読めません");
    if (d.diameter_mode == 0) d.sizing_flag = 1;
    if (d.check_flag == 0) return;

    OutputChannel& out = run.out;
    out.put_progress(
        "    業    管    パ    流    管    検    最    経    印    調    チ    配　　結　　");
    out.put_progress(
        "    種    種    イ    量    口    討    小    過    刷    書    エ    管　　果　　");
    out.put_blank_progress();
    std::string v =
        "　　" + fmt_right("#0", d.project_kind) + "　" + fmt_right("###0", d.pipe_type_count) +
        fmt_right("#####0", d.size_count) + fmt_right("#####0", d.flow_mode) +
        fmt_right("#####0", d.diameter_mode) + fmt_right("#####0", d.sizing_min_diam) +
        fmt_right("#####0", d.min_diam) + "　　" + fmt_right("#0", d.progress_detail) + "　　" +
        fmt_right("#0", d.print_selection) + "　" + fmt_right("###0", d.statement_flag) + "　" +
        fmt_right("###0", d.check_flag) + "　" + fmt_right("###0", d.piping_code) + "　" +
        fmt_right("###0", static_cast<int32_t>(d.output_dest));
    out.put_progress(v);
    out.put_blank_progress();
}

// read_control_record_2: control record 2.
void read_control_record_2(Run& run) {
    Tables& d = run.tables;
    DataFile& in = run.in;
    in.section = "制御レコード2";
    skip_section(run);
    d.closure_tol = in.read_real();
    d.high_water_level = in.read_real();
    d.low_water_level = in.read_real();
    d.case_count = in.read_int();
    d.misc_kind_count = in.read_int();
    d.adjust_count = in.read_int();
    // The balancing stops once every loop closes within the accuracy, which
    // a limit of 0 or less never allows.
    if (!(d.closure_tol > 0))
        throw DataError("計算精度 (制御レコード2 の 1 項目) は 0 より大きくしてください: " +
                        plain_text(d.closure_tol));
    // An agricultural project always has its ordinary period as case 1.
    if (d.case_count < (d.project_kind == 2 ? 0 : 1))
        throw DataError(
            d.project_kind == 2
                ? "輪番日数 (制御レコード2 の 4 項目) が負の値です: " + std::to_string(d.case_count)
                : "計算ケースの数 (制御レコード2 の 4 項目) が " + std::to_string(d.case_count) +
                      " です。平常時の 1 ケース以上にしてください");
    if (d.check_flag == 0) return;

    OutputChannel& out = run.out;
    out.put_progress("    計    高    低    資    雑    減  ");
    out.put_progress("    算    水    水    料    給    圧  ");
    out.put_blank_progress();
    out.put_progress(
        fmt_right("#0.##0", d.closure_tol) + "　" + fmt_right("###0", d.high_water_level) + "　" +
        fmt_right("###0", d.low_water_level) + "　" + fmt_right("###0", d.case_count) + "　" +
        fmt_right("###0", d.misc_kind_count) + "　" + fmt_right("###0", d.adjust_count));
    out.put_blank_progress();
}

// read_project_and_case_names: project name and case names.
void read_project_and_case_names(Run& run) {
    Tables& d = run.tables;
    DataFile& in = run.in;
    in.section = "事業名・ケース名";
    skip_section(run);
    d.project_name = in.read_text();
    for (int c = 1; c <= d.case_count; ++c) d.case_name(c) = in.read_text();
    run.out.put_blank_progress();
    run.out.put_progress(std::string(19, ' ') + d.project_name + " 水理計算書");
    run.out.put_blank_progress();
}

}  // namespace pna
