// The loop incidence: which pipe slots of the network records every loop
// section runs through, and the links between entries of the same section in
// different loops.
#pragma once

#include <cstddef>
#include <vector>

namespace pna {

struct Run;
struct Tables;

void build_loop_incidence(Run& run);

// The number of slots a node count stands for (m from 1 to the count). A count
// beyond the three slots of a node ends the run with the node named.
int slot_count(const Tables& d, float count, int node, const char* what);

// For every loop section (l, k): the first entry of the same section number in
// an earlier loop, and the first in a later loop, in loop and position order.
// Built once per case from loop_sec_no; both lookups keep every tie-break of a
// scan over all loops.
class SectionLinks {
  public:
    explicit SectionLinks(const Tables& d);
    struct Entry {
        int loop = 0;  // 0 = none
        int pos = 0;
    };
    const Entry& earlier(int l, int k) const { return earlier_[index(l, k)]; }
    const Entry& later(int l, int k) const { return later_[index(l, k)]; }

  private:
    size_t index(int l, int k) const {
        return static_cast<size_t>(l) * stride_ + static_cast<size_t>(k);
    }
    size_t stride_ = 0;
    std::vector<Entry> earlier_;
    std::vector<Entry> later_;
};

}  // namespace pna
