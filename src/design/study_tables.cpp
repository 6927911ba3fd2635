#include "design/study_tables.h"

#include "model/run.h"

namespace pna {

// build_study_tables: the upstream and downstream node, the diameter (mm) and
// the effective head at the downstream node of every section, in section
// order. A section that lies on no loop keeps empty names and 0.
void build_study_tables(Run& run) {
    Tables& d = run.tables;
    d.study.study_from.dim(500);
    d.study.study_to.dim(500);
    d.study.study_diameter.dim(500);
    d.study.study_head.dim(500);
    d.report.page_rows = 0;
    d.report.days_row_count = 0;
    const int n = d.network.sections();
    for (int s = 1; s <= n; ++s) {
        // Touch the tables first so that a section number beyond their bound
        // ends the run even when no loop carries it.
        d.study.study_from(s);
        const auto& on_loops = d.loops.index.entries(s);
        if (on_loops.empty()) continue;
        const auto& pipe = d.loops.index.leaving_any_slot(s);
        if (!pipe.empty()) {
            const auto [r, m] = pipe.front();
            const auto [i, j] = on_loops.front();
            d.study.study_from(s) = d.network.link_node(r);
            d.study.study_to(s) = d.network.link_succ(r, m);
            d.study.study_diameter(s) =
                static_cast<float>(static_cast<double>(d.loops.loop_diam(i, j)) * 1000.0);
        }
        for (const auto& [i, j] : on_loops) {
            if (d.loops.loop_to(i, j) == d.study.study_to(s))
                d.study.study_head(s) = d.case_state.grade_end(i, j) - d.case_state.gh_end(i, j);
            if (d.loops.loop_from(i, j) == d.study.study_to(s))
                d.study.study_head(s) =
                    d.case_state.grade_start(i, j) - d.case_state.gh_start(i, j);
        }
    }
}

}  // namespace pna
