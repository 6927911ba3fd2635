// Diameter sizing of the sizing pass (size_diameters): every section entered
// with a diameter of 1 mm (or any diameter up to 10 mm) gets the diameter that
// carries its flow at the case's provisional hydraulic gradient.
#include "solver/diameter_sizing.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "io/format.h"
#include "io/location.h"
#include "model/hydraulics.h"
#include "model/project_rules.h"
#include "model/run.h"
#include "solver/loop_balancing.h"

namespace pna {

namespace {

// A diameter in metres as the record's millimetres, rounded to a 32-bit float
// so that 0.001 m reads exactly 1 and 0.04 m exactly 40.
float as_mm(float metres) {
    return static_cast<float>(static_cast<double>(metres) * 1000.0);
}

Location case_at(const Tables& d) {
    std::string name;
    if (d.control.case_name.exists() && d.case_no >= 0 && d.case_no <= d.control.case_name.hi())
        name = d.control.case_name(d.case_no);
    return Location::of_case(d.case_no, name);
}

Location section_at(const Tables& d, int l, int k) {
    return Location::loop_section(l, k, d.loops.loop_from(l, k), d.loops.loop_to(l, k));
}

}  // namespace

// Provisional diameters: a 1 mm section takes the case's provisional diameter,
// a section of 10 mm or more its record diameter; any other keeps the diameter
// it has (the record value, or what the previous case sized). The case's
// sizing data are checked first: with a section to size, a provisional
// diameter or gradient of 0 or less and a section length of 0 leave the
// sizing formula without a meaning.
void set_provisional_diameters(Run& run) {
    Tables& d = run.tables;
    const int c = d.case_no;
    const float prov_mm = d.catalogue.prov_diam(c);
    const float prov_grad = d.catalogue.prov_gradient(c);
    for (int l = 1; l <= d.loops.loop_count; ++l) {
        for (int k = 1; k <= d.loops.secs(l); ++k) {
            const float mm = as_mm(d.loops.loop_diam_input(l, k));
            if (mm > 10.0f) continue;  // a given pipe
            if (!(prov_mm > 0.0f))
                throw LocatedError(case_at(d), " の仮口径が " + plain_text(prov_mm) +
                                                   " mm のため口径を決定できません (" +
                                                   describe(section_at(d, l, k)) + ")");
            if (!(prov_grad > 0.0f))
                throw LocatedError(case_at(d), " の仮動水勾配が " + plain_text(prov_grad) +
                                                   " のため口径を決定できません (" +
                                                   describe(section_at(d, l, k)) + ")");
            if (d.loops.loop_sec_no(l, k) == 0.0f)
                throw LocatedError(section_at(d, l, k), " には接続管路が有りません");
            if (d.loops.loop_length(l, k) == 0.0f)
                throw LocatedError(section_at(d, l, k), " は管路長が 0 のため口径を決定できません");
        }
    }
    for (int l = 1; l <= d.loops.loop_count; ++l) {
        for (int k = 1; k <= d.loops.secs(l); ++k) {
            const float mm = as_mm(d.loops.loop_diam_input(l, k));
            if (mm == 1.0f)
                d.loops.loop_diam(l, k) = metres_from_mm(prov_mm);
            else if (mm >= 10.0f)
                d.loops.loop_diam(l, k) = d.loops.loop_diam_input(l, k);
        }
    }
}

// Sizing from the provisional balancing: D = D0 * (|h / L| / I0) ^ 0.205, with
// D0 and I0 the case's provisional diameter and gradient; then the smallest
// sized diameter, the nominal size of its band (only when a smallest section
// diameter is set), the smallest section diameter for every section, and the
// largest diameter of each section over the cases of the pass.
void size_from_gradients(Run& run) {
    Tables& d = run.tables;
    const int c = d.case_no;
    const double prov_m = static_cast<double>(d.catalogue.prov_diam(c)) / 1000.0;
    const double prov_grad = static_cast<double>(d.catalogue.prov_gradient(c)) / 1000.0;
    for (int l = 1; l <= d.loops.loop_count; ++l) {
        for (int k = 1; k <= d.loops.secs(l); ++k) {
            if (as_mm(d.loops.loop_diam_input(l, k)) > 10.0f) {
                d.loops.loop_diam(l, k) = d.loops.loop_diam_input(l, k);
            } else {
                d.case_state.loop_gradient(l, k) =
                    static_cast<float>(d.case_state.loop_head_loss(l, k) /
                                       static_cast<double>(d.loops.loop_length(l, k)));
                const double ratio =
                    std::fabs(static_cast<double>(d.case_state.loop_gradient(l, k))) / prov_grad;
                float diam = static_cast<float>(hazen_williams_sized_diameter(prov_m, ratio));
                if (d.control.sizing_min_diam > diam) diam = d.control.sizing_min_diam;
                if (d.control.min_diam != 0.0f) {
                    const float mm = as_mm(diam);
                    for (int t = 1; t <= d.control.size_count; ++t) {
                        if (d.catalogue.size_band_min(t) <= mm &&
                            mm < d.catalogue.size_band_max(t)) {
                            diam = metres_from_mm(d.catalogue.size_diam(t));
                            break;
                        }
                    }
                }
                d.loops.loop_diam(l, k) = diam;
            }
            if (d.control.min_diam > d.loops.loop_diam(l, k))
                d.loops.loop_diam(l, k) = d.control.min_diam;
            // A zero or unbounded diameter would only fail later, in the
            // balancing, without naming the section that caused it.
            const float sized = d.loops.loop_diam(l, k);
            if (!std::isfinite(sized) || !(sized > 0.0f))
                throw LocatedError(section_at(d, l, k),
                                   " の口径が求まりません (動水勾配 " +
                                       plain_text(d.case_state.loop_gradient(l, k)) + ")");
        }
    }

    // Largest over the cases; every entry of a shared pipe takes the values of
    // its first entry in loop and position order.
    const bool first_case = (c == d.control.case_count);
    for (int l = 1; l <= d.loops.loop_count; ++l) {
        for (int k = 1; k <= d.loops.secs(l); ++k) {
            if (first_case) {
                d.loops.loop_diam_max(l, k) = d.loops.loop_diam(l, k);
            } else {
                const float larger =
                    std::fmax(d.loops.loop_diam(l, k), d.loops.loop_diam_max(l, k));
                d.loops.loop_diam(l, k) = larger;
                d.loops.loop_diam_max(l, k) = larger;
            }
            const int sec = d.loops.section_no(l, k);
            if (sec <= 0) continue;  // no pipe joins the two nodes: nothing shared
            const NetworkIndex::Entry& first = d.loops.index.entries(sec).front();
            if (first.loop != l || first.pos != k) {
                d.loops.loop_diam(l, k) = d.loops.loop_diam(first.loop, first.pos);
                d.loops.loop_diam_max(l, k) = d.loops.loop_diam_max(first.loop, first.pos);
            }
        }
    }
}

// size_diameters: provisional diameters, the provisional balancing with them
// and the sizing from its gradients.
void size_diameters(Run& run) {
    set_provisional_diameters(run);
    balance_loops(run);
    size_from_gradients(run);
}

}  // namespace pna
