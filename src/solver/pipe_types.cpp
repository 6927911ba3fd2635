// Pipe type and coefficient of every loop section: the type named by the
// record or, failing that, by the diameter bands of the types; its C for
// agricultural projects (150 for PVC of 175 mm and more), 110 for water supply.
#include "solver/pipe_types.h"

#include "model/run.h"

namespace pna {

void assign_pipe_types(Run& run) {
    Tables& d = run.tables;
    const int T = d.control.pipe_type_count;
    for (int l = 1; l <= d.loops.loop_count; ++l) {
        const int cnt = d.loops.secs(l);
        for (int k = 1; k <= cnt; ++k) {
            // Type name: by the type number, else by the first band that holds
            // the diameter; a diameter in no band keeps the name it had.
            const float no = d.loops.loop_type_no(l, k);
            const float diam = d.loops.loop_diam(l, k);
            bool named = false;
            if (no > 0) {
                for (int t = 1; t <= T && !named; ++t) {
                    if (no == static_cast<float>(t)) {
                        d.loops.loop_type_name(l, k) = d.catalogue.pipe_type_name(t);
                        named = true;
                    }
                }
            }
            for (int t = 1; t <= T && !named; ++t) {
                const float lo =
                    static_cast<float>(static_cast<double>(d.catalogue.type_dmin(t)) / 1000.0);
                const float hi =
                    static_cast<float>(static_cast<double>(d.catalogue.type_dmax(t)) / 1000.0);
                if (lo <= diam && diam < hi) {
                    d.loops.loop_type_name(l, k) = d.catalogue.pipe_type_name(t);
                    named = true;
                }
            }
            // Coefficient of the first type of that name; a name of no type
            // keeps the default of the flow set-up.
            for (int t = 1; t <= T; ++t) {
                if (d.catalogue.pipe_type_name(t) == d.loops.loop_type_name(l, k)) {
                    if (d.control.project_kind == 2) {
                        d.case_state.loop_c(l, k) = d.catalogue.type_c(t);
                    } else if (d.control.project_kind == 1) {
                        d.case_state.loop_c(l, k) = 110;
                    }
                    break;
                }
            }
            // Agricultural PVC pipes of 175 mm and more.
            if (d.control.project_kind == 2 && d.loops.loop_type_name(l, k) == "PVC" &&
                diam >= 0.175f)
                d.case_state.loop_c(l, k) = 150;
        }
    }
}

}  // namespace pna
