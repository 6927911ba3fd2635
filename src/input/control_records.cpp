// The section skipper, control records 1 and 2, and the project and case names.
#include "input/control_records.h"

#include "model/data_layout.h"
#include "model/run.h"

namespace pna {

// read_control_record_1: control record 1.
void read_control_record_1(Run& run) {
    Tables& d = run.tables;
    DataFile& in = run.in;
    begin_section(in, DataSection::ControlRecord1);
    // The thirteen fields are read in record order. The two diameter limits stay in millimetres
    // here; the demand parameter readers turn them into metres.
    d.control.project_kind = in.read_int();
    d.control.pipe_type_count = in.read_int();
    d.control.size_count = in.read_int();
    d.control.flow_mode = in.read_int();
    d.control.diameter_mode = in.read_int();
    d.control.sizing_min_diam = in.read_real();
    d.control.min_diam = in.read_real();
    d.control.progress_detail = in.read_int();
    d.control.print_selection = in.read_int();
    d.control.statement_flag = in.read_int();
    d.control.check_flag = in.read_int();
    d.control.piping_code = in.read_text();
    d.control.output_dest = in.read_int16();
    // A kind the control doesn't recognise stops the read at once, and the message quotes the
    // number read.
    if (d.control.kind() == ProjectKind::Unknown)
        throw DataError("業種は 1 (水道) か 2 (農水) です。" +
                        std::to_string(d.control.project_kind) + " は読めません");
    // A diameter mode of 0 turns on sizing, which the case loop uses to write the diameter study.
    if (d.control.diameter_mode == 0) d.control.sizing_flag = 1;
    // With check_flag 0 the record is only read. Any other value echoes it on the progress list.
    if (d.control.check_flag == 0) return;

    OutputChannel& out = run.out;
    // The two heading lines spell each column's label downwards, one character per line, above the
    // right-aligned values.
    out.put_progress(
        "    業    管    パ    流    管    検    最    経    印    調    チ    配　　結　　");
    out.put_progress(
        "    種    種    イ    量    口    討    小    過    刷    書    エ    管　　果　　");
    out.put_blank_progress();
    std::string v =
        "　　" + fmt_right("#0", d.control.project_kind) + "　" +
        fmt_right("###0", d.control.pipe_type_count) + fmt_right("#####0", d.control.size_count) +
        fmt_right("#####0", d.control.flow_mode) + fmt_right("#####0", d.control.diameter_mode) +
        fmt_right("#####0", d.control.sizing_min_diam) + fmt_right("#####0", d.control.min_diam) +
        "　　" + fmt_right("#0", d.control.progress_detail) + "　　" +
        fmt_right("#0", d.control.print_selection) + "　" +
        fmt_right("###0", d.control.statement_flag) + "　" +
        fmt_right("###0", d.control.check_flag) + "　" + fmt_right("###0", d.control.piping_code) +
        "　" + fmt_right("###0", static_cast<int32_t>(d.control.output_dest));
    out.put_progress(v);
    out.put_blank_progress();
}

// read_control_record_2: control record 2.
void read_control_record_2(Run& run) {
    Tables& d = run.tables;
    DataFile& in = run.in;
    begin_section(in, DataSection::ControlRecord2);
    // Control record 2 holds six fields in this order. Both checks below run before the echo, so a
    // bad record never reaches the progress list.
    d.control.closure_tol = in.read_real();
    d.control.high_water_level = in.read_real();
    d.control.low_water_level = in.read_real();
    d.control.case_count = in.read_int();
    d.control.misc_kind_count = in.read_int();
    d.control.adjust_count = in.read_int();
    // The balancing stops once every loop closes within the accuracy, which
    // a limit of 0 or less never allows.
    if (!(d.control.closure_tol > 0))
        throw DataError("計算精度 (制御レコード2 の 1 項目) は 0 より大きくしてください: " +
                        plain_text(d.control.closure_tol));
    // An agricultural project always has its ordinary period as case 1.
    if (d.control.case_count < (d.control.kind() == ProjectKind::Agricultural ? 0 : 1))
        throw DataError(d.control.kind() == ProjectKind::Agricultural
                            ? "輪番日数 (制御レコード2 の 4 項目) が負の値です: " +
                                  std::to_string(d.control.case_count)
                            : "計算ケースの数 (制御レコード2 の 4 項目) が " +
                                  std::to_string(d.control.case_count) +
                                  " です。平常時の 1 ケース以上にしてください");
    if (d.control.check_flag == 0) return;

    OutputChannel& out = run.out;
    out.put_progress("    計    高    低    資    雑    減  ");
    out.put_progress("    算    水    水    料    給    圧  ");
    out.put_blank_progress();
    // The accuracy is shown with three decimals, e.g. 0.001. The other five fields are shown as
    // whole numbers.
    out.put_progress(fmt_right("#0.##0", d.control.closure_tol) + "　" +
                     fmt_right("###0", d.control.high_water_level) + "　" +
                     fmt_right("###0", d.control.low_water_level) + "　" +
                     fmt_right("###0", d.control.case_count) + "　" +
                     fmt_right("###0", d.control.misc_kind_count) + "　" +
                     fmt_right("###0", d.control.adjust_count));
    out.put_blank_progress();
}

// read_project_and_case_names: project name and case names.
void read_project_and_case_names(Run& run) {
    Tables& d = run.tables;
    DataFile& in = run.in;
    begin_section(in, DataSection::Names);
    d.control.project_name = in.read_text();
    // One name is read per case in case order, so control record 2 must already have set
    // case_count.
    for (int c = 1; c <= d.control.case_count; ++c) d.control.case_name(c) = in.read_text();
    run.out.put_blank_progress();
    // The title line, the project name followed by the report title, is shown whatever the check
    // flag.
    run.out.put_progress(std::string(19, ' ') + d.control.project_name + " 水理計算書");
    run.out.put_blank_progress();
}

}  // namespace pna
