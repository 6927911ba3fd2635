// Pipe type and coefficient of every loop section: the type named by the
// record or, failing that, by the diameter bands of the types; its C for
// agricultural projects (150 for PVC of 175 mm and more), 110 for water supply.
#include "solver/pipe_types.h"

#include "model/project_rules.h"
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
            const float diam = d.loops.loop_diam(l, k);
            int named = pipe_type_by_number(d.loops.loop_type_no(l, k), T);
            if (named == 0) named = pipe_type_for_diameter(d.catalogue, T, diam);
            if (named != 0) d.loops.loop_type_name(l, k) = d.catalogue.pipe_type_name(named);
            // Coefficient of the first type of that name; a name of no type
            // keeps the default of the flow set-up.
            for (int t = 1; t <= T; ++t) {
                if (d.catalogue.pipe_type_name(t) == d.loops.loop_type_name(l, k)) {
                    d.case_state.loop_c(l, k) = pipe_type_c(d.control.project_kind, d.catalogue, t);
                    break;
                }
            }
            if (is_large_agricultural_pvc(d.control.project_kind, d.loops.loop_type_name(l, k),
                                          diam))
                d.case_state.loop_c(l, k) = kLargePvcC;
        }
    }
}

}  // namespace pna
