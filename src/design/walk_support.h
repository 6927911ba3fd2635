// Helpers shared by the walks along the loops (grades, static levels, devices).
#pragma once

#include <string>

#include "io/format.h"
#include "model/tables.h"

namespace pna::walk {

// Number of sections of loop i.
inline int sec_count(const Tables& d, int i) {
    return ix(d.loop_sec_count(i));
}

// The first section (m, l) of the loops before loop i, loops and positions in
// order, whose end node is the given node. False when there is none.
inline bool find_join(const Tables& d, int i, const std::string& node, int& m, int& l) {
    for (m = 1; m < i; ++m) {
        int n = sec_count(d, m);
        for (l = 1; l <= n; ++l)
            if (d.loop_to(m, l) == node) return true;
    }
    return false;
}

// Cumulative losses are carried in whole millimetres.
inline double mm(double x) {
    return round_half_up(x, 3);
}

}  // namespace pna::walk
