// The approximate construction cost of the network at the last case of a
// pass: the length of every combination of pipe type and nominal diameter,
// priced from the unit-price table, and the total; the sections no row prices
// are listed on the progress list.
#include "design/construction_cost.h"

#include <cmath>
#include <string>
#include <vector>

#include "io/format.h"
#include "model/project_rules.h"
#include "model/run.h"

namespace pna {

namespace {

float as_mm(float metres) {
    return static_cast<float>(static_cast<double>(metres) * 1000.0);
}

// Whole metres of a section: lengths are cut section by section before they
// are added, so 12.9 m counts 12 m.
double whole_metres(float length) {
    return std::floor(static_cast<double>(length));
}

void add_to(float& cell, double value) {
    cell = static_cast<float>(static_cast<double>(cell) + value);
}

// A section on the loops that no row of the unit-price table prices.
struct Unpriced {
    int section;
    int loop;
    int pos;
};

// Lists on the progress list the sections whose diameter has no row in the
// unit-price table or whose pipe type is not in the type list: the total above
// leaves them out, and this is where the engineer sees it.
void list_unpriced(Run& run, const std::vector<Unpriced>& unpriced) {
    if (unpriced.empty()) return;
    const Tables& d = run.tables;
    OutputChannel& out = run.out;
    out.put_blank_progress();
    out.put_progress("   ** 単価表に無い管路 (概算工事費に含まれません) **");
    for (const Unpriced& u : unpriced) {
        const std::string& type = d.loops.loop_type_name(u.loop, u.pos);
        out.put_progress("      区間" + fmt_right("####0"_mask, static_cast<int32_t>(u.section)) +
                         "  " + pad_right(5, d.loops.loop_from(u.loop, u.pos)) + " - " +
                         pad_right(5, d.loops.loop_to(u.loop, u.pos)) + "  口径" +
                         fmt_right("####0.0"_mask, as_mm(d.loops.loop_diam(u.loop, u.pos))) +
                         " mm  管種 " + (type.empty() ? std::string("なし") : type));
    }
    out.put_blank_progress();
}

}  // namespace

// compute_construction_cost: the whole-metre length of every combination of
// pipe type and nominal diameter, each section counted once through the first
// loop section that carries it, and the total price.
void compute_construction_cost(Run& run) {
    Tables& d = run.tables;
    const int types = d.control.pipe_type_count;
    const int sizes = d.control.size_count;
    d.cost.cost_length.dim(types, sizes);
    d.cost.cost_price.dim(types, sizes);
    d.cost.cost_length_untyped.dim(sizes, types);
    d.cost.cost_total = 0;

    const int n = d.network.sections();
    auto size_of = [&](int i, int j) {
        return unit_price_row(d.catalogue, sizes, as_mm(d.loops.loop_diam(i, j)));
    };

    std::vector<Unpriced> unpriced;
    for (int s = 1; s <= n; ++s) {
        const auto& on_loops = d.loops.index.entries(s);
        bool counted = false;
        for (const auto& [i, j] : on_loops) {
            const int k = size_of(i, j);
            if (k == 0) continue;
            if (types > 0) {
                int type = -1;
                for (int t = 0; t <= types && type < 0; ++t)
                    if (d.catalogue.pipe_type_name(t) == d.loops.loop_type_name(i, j)) type = t;
                if (type < 0) continue;
                add_to(d.cost.cost_length(type, k), whole_metres(d.loops.loop_length(i, j)));
            } else {
                add_to(d.cost.cost_length_untyped(k, 0), whole_metres(d.loops.loop_length(i, j)));
            }
            counted = true;
            break;
        }
        if (!counted && !on_loops.empty())
            unpriced.push_back({s, on_loops.front().loop, on_loops.front().pos});
    }

    for (int k = 1; k <= sizes; ++k) {
        if (types > 0) {
            for (int t = 0; t <= types; ++t) {
                d.cost.cost_price(t, k) = d.catalogue.unit_price(k, t);
                d.cost.cost_total += cost_amount(d.cost.cost_price(t, k), d.cost.cost_length(t, k));
            }
        } else {
            d.cost.cost_total +=
                cost_amount(d.catalogue.unit_price(k, 0), d.cost.cost_length_untyped(k, 0));
        }
    }
    list_unpriced(run, unpriced);
}

}  // namespace pna
