// Helpers shared by the walks along the loops (grades, static levels, devices).
#pragma once

#include <string>
#include <unordered_map>
#include <utility>

#include "io/format.h"
#include "model/tables.h"

namespace pna::walk {

// The join of a later loop: the first section (m, l) of the loops before loop i,
// loops and positions in order, whose end node is the given node. Built once
// over every loop (for each end node, its first section in loop and position
// order); valid while the loop list stays as it was when it was built.
class JoinIndex {
  public:
    explicit JoinIndex(const Tables& d) {
        for (int m = 1; m <= d.loops.loop_count; ++m) {
            int n = d.loops.secs(m);
            for (int l = 1; l <= n; ++l) first_.try_emplace(d.loops.loop_to(m, l), m, l);
        }
    }
    bool find(int i, const std::string& node, int& m, int& l) const {
        auto it = first_.find(node);
        if (it == first_.end() || it->second.first >= i) return false;
        m = it->second.first;
        l = it->second.second;
        return true;
    }

  private:
    std::unordered_map<std::string, std::pair<int, int>> first_;
};

// Cumulative losses are carried in whole millimetres.
inline double mm(double x) {
    return round_half_up(x, 3);
}

}  // namespace pna::walk
