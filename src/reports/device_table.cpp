/*
 * Lists each booster pump and reducing valve of the network on the progress list in the sizing
 * pass. It walks every loop's sections in order, asks section_device which device a position
 * carries and in which direction, and prints its node, grades and change; positions without a
 * device are skipped. The table closes with two blanks and a pause to continue.
 */
#include "reports/device_table.h"

#include <string>

#include "io/format.h"
#include "model/run.h"
#include "model/section_device.h"

namespace pna {

// The device table of the sizing pass, on the progress list: upstream grade,
// downstream grade (in the direction of the network records) and the change,
// negative for a reducing valve.
void write_device_table(Run& run) {
    Tables& d = run.tables;
    // Without adjusted sections the table is left out entirely, heading included.
    if (d.pass() != Pass::Sizing || d.control.adjust_count == 0) return;
    OutputChannel& out = run.out;
    constexpr NumberMask mask{"#####0.##0"};
    out.put_blank_progress();
    out.put_progress(" 節点                        一次圧    二次圧    増減圧    ");
    out.put_progress("                               (m)       (m)       (m)     ");
    for (int i = 1; i <= d.loops.loop_count; ++i) {
        int n = d.loops.secs(i);
        for (int j = 1; j <= n; ++j) {
            const SectionDevice dev = section_device(d, i, j);
            const float gs = d.case_state.grade_start(i, j), ge = d.case_state.grade_end(i, j),
                        ch = d.case_state.adjust_change(i, j);
            std::string row;
            // A reversed device is named by the record's start node and has its two grades
            // swapped, so the upstream grade comes first; a valve prints its change negated, so a
            // change of 2.5 shows as -2.5.
            if (dev.forward_pump)
                row = "  " + pad_right(4, d.loops.loop_to(i, j)) + "  ブ-スタ-ポンプ   " +
                      fmt_right(mask, gs) + fmt_right(mask, ge) + fmt_right(mask, ch);
            else if (dev.reversed_pump)
                row = "  " + pad_right(4, d.loops.loop_from(i, j)) + "  ブ-スタ-ポンプ   " +
                      fmt_right(mask, ge) + fmt_right(mask, gs) + fmt_right(mask, ch);
            else if (dev.reversed_valve)
                row = "  " + pad_right(4, d.loops.loop_from(i, j)) + "  減　圧　弁 　　  " +
                      fmt_right(mask, ge) + fmt_right(mask, gs) + fmt_right(mask, -ch);
            else if (dev.forward_valve)
                row = "  " + pad_right(4, d.loops.loop_to(i, j)) + "  減　圧　弁　　　 " +
                      fmt_right(mask, gs) + fmt_right(mask, ge) + fmt_right(mask, -ch);
            else
                continue;
            out.put_progress(row);
        }
    }
    out.put_blank_progress();
    out.put_blank_progress();
    out.confirm_continue();
}

}  // namespace pna
