// Helpers shared by the walks along the loops (grades, static levels, devices).
#pragma once

#include <string>
#include <unordered_map>
#include <utility>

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

// The same look-up from an index built once over every loop: for each end node,
// its first section in loop and position order. Valid while the loop list
// stays as it was when the index was built.
class JoinIndex {
  public:
    explicit JoinIndex(const Tables& d) {
        for (int m = 1; m <= d.loop_count; ++m) {
            int n = sec_count(d, m);
            for (int l = 1; l <= n; ++l) first_.try_emplace(d.loop_to(m, l), m, l);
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
