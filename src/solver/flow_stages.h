// The stages of one calculation case inside the flow solution, and the maps of
// loop sections and node slots that they share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pna {

struct Run;
struct Sengen;

// ---- demands and the flow accumulation ------------------------------------
void vemra_sub5230(Run& run);     // zero the section flows of every node
void vemra_sub5300(Run& run);     // total demand to 0, then the accumulation
void vemra_sub5690(Run& run);     // the flow accumulation towards the source
void vemra_sub5100(Run& run);     // case totals of the water-supply demand step
void vemra_sub5320(Run& run);     // agricultural demand of the current case
void supply_demands(Run& run);    // water-supply demand step of the current case
void apply_zero_floor(Run& run);  // a node demand of exactly 0 becomes 1e-12

// ---- balancing -------------------------------------------------------------
void set_up_loop_flows(Run& run);    // signed loop flows and default C from the section flows
void assign_pipe_types(Run& run);    // pipe type names and C of every loop section
void vemra_sub11920(Run& run);       // reset of the case totals
void create_case_arrays(Sengen& d);  // per-case arrays, zeroed
void set_valve_flags(Sengen& d);     // sections leading into a pressure-adjustment node
// The flows of one case: fresh per-case arrays, valve flags, demands, flow
// set-up, sizing (sizing pass) and pipe types, and the final balancing.
void solve_case_flows(Run& run);

// The most correction passes one balancing may run. Hardy-Cross on a sound
// network of the largest size the data model allows settles in a few thousand
// passes; reaching this many means the loop does not converge.
constexpr int kMaxBalancingPasses = 50000;

// The number of slots a node count stands for (m from 1 to the count). A count
// beyond the three slots of a node ends the run with the node named.
int slot_count(const Sengen& d, float count, int node, const char* what);

// For every loop section (l, k): the first entry of the same section number in
// an earlier loop, and the first in a later loop, in loop and position order.
// Built once per case from loop_sec_no; both lookups keep every tie-break of a
// scan over all loops.
class SectionLinks {
  public:
    explicit SectionLinks(const Sengen& d);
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
