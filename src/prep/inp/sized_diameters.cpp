/*
 * Runs the whole calculation of a data file out of sight and collects the diameter each network
 * record pipe ends with. calculated_diameters points the report at a scratch folder and a printer
 * that discards it, then hooks after_cases so that diameters_of reads the run's tables from inside
 * the run. diameters_of matches each loop section to a record pipe by its two end nodes, in either
 * direction. A run that does not end normally throws instead of returning.
 */
#include "prep/inp/sized_diameters.h"

#include <stdlib.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/driver.h"
#include "io/discarded_report.h"
#include "io/scratch_folder.h"
#include "model/run.h"

namespace pna::prep {

namespace {

// Every loop section's working diameter, placed on the record pipe that joins
// its two nodes; the entries of a pipe shared by two loops carry one value.
PipeDiameters diameters_of(const Tables& d) {
    PipeDiameters out;
    const int nodes = d.network.nodes();
    for (int l = 1; l <= d.loops.loop_count; ++l)
        for (int k = 1; k <= d.loops.secs(l); ++k) {
            const std::string& from = d.loops.loop_from(l, k);
            const std::string& to = d.loops.loop_to(l, k);
            for (int i = 1; i <= nodes; ++i)
                for (int j = 1; j <= std::min(d.network.out_count(i), 3); ++j) {
                    const std::string& a = d.network.link_node(i);
                    const std::string& b = d.network.link_succ(i, j);
                    if ((a == from && b == to) || (a == to && b == from))
                        out.emplace(std::pair{i, j}, d.loops.loop_diam(l, k) * 1000.0f);
                }
        }
    return out;
}

}  // namespace

PipeDiameters calculated_diameters(const std::filesystem::path& data_path) {
    ScratchFolder scratch("pna-sized", "作業用の一時フォルダ");
    QuietConsole console;
    Run run(console);
    run.tables.data_path = data_path.string();
    run.out.set_workdir(scratch.path());
    run.out.set_printer_factory([] { return std::make_unique<DiscardedReport>(); });
    PipeDiameters diameters;
    // The hook fills diameters from the run's tables; if it is never called, the map stays empty.
    run.after_cases = [&diameters](Run& r) { diameters = diameters_of(r.tables); };
    const RunEnd end = execute_run(run);
    // Any other end throws with the run's diagnostic, so no partial map is ever returned.
    if (end.reason != RunEnd::Reason::Normal)
        throw std::runtime_error("計算が正常に終わらなかったので、口径を書き出せません: " +
                                 end.diagnostic);
    return diameters;
}

}  // namespace pna::prep
