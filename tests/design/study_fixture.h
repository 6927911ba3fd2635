// A small loop network written straight into the run's tables, for the unit
// tests of sizing, the diameter study and the construction cost.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "model/run.h"

namespace pna::test {

// One loop section: loop, position, section number (0 = no pipe), its nodes
// in the loop's order, record diameter and working diameter in mm, length in m
// and pipe type name.
struct LoopSec {
    int loop;
    int pos;
    int sec;
    std::string from;
    std::string to;
    float diam_mm;
    float length = 100;
    std::string type = {};
};

// Dimensions the loop and loop-section tables for the given sections (every
// per-case table included) and fills them. section_count becomes the largest
// section number.
inline void set_loops(Tables& d, const std::vector<LoopSec>& secs) {
    int loops = 0, width = 0, sections = 0;
    for (const LoopSec& s : secs) {
        loops = std::max(loops, s.loop);
        width = std::max(width, s.pos);
        sections = std::max(sections, s.sec);
    }
    d.loops.loop_count = loops;
    d.loops.max_loop_secs = static_cast<float>(width);
    d.network.section_count = static_cast<float>(sections);
    d.loops.loop_sec_count.dim(loops);
    d.loops.loop_id.dim(loops);
    d.loops.open_route.dim(loops);
    for (auto* t : {&d.loops.loop_from, &d.loops.loop_to, &d.loops.loop_type_name})
        t->dim(loops, width);
    for (auto* t :
         {&d.loops.loop_dir, &d.loops.loop_sec_no, &d.loops.loop_diam_input, &d.loops.loop_diam,
          &d.loops.loop_length, &d.loops.loop_type_no, &d.loops.loop_diam_max,
          &d.case_state.loop_gradient, &d.case_state.loop_c, &d.case_state.grade_start,
          &d.case_state.grade_end, &d.case_state.gh_start, &d.case_state.gh_end})
        t->dim(loops, width);
    d.case_state.loop_head_loss.dim(loops, width);
    d.case_state.loop_flow.dim(loops, width);
    for (const LoopSec& s : secs) {
        d.loops.loop_sec_count(s.loop) =
            std::max(d.loops.loop_sec_count(s.loop), static_cast<float>(s.pos));
        d.loops.loop_id(s.loop) = static_cast<float>(s.loop);
        d.loops.loop_from(s.loop, s.pos) = s.from;
        d.loops.loop_to(s.loop, s.pos) = s.to;
        d.loops.loop_sec_no(s.loop, s.pos) = static_cast<float>(s.sec);
        d.loops.loop_diam_input(s.loop, s.pos) = s.diam_mm / 1000.0f;
        d.loops.loop_diam(s.loop, s.pos) = s.diam_mm / 1000.0f;
        d.loops.loop_length(s.loop, s.pos) = s.length;
        d.loops.loop_type_name(s.loop, s.pos) = s.type;
    }
    if (!d.loops.in_sec_no.exists()) d.loops.in_sec_no.dim(0, 3);
    if (!d.loops.out_sec_no.exists()) d.loops.out_sec_no.dim(0, 3);
    d.loops.index.build(d);
}

// Network records: record r names its node and one successor per slot, with
// the section number of each slot (0 = no pipe).
struct Record {
    std::string node;
    std::vector<std::pair<std::string, int>> succ;
};

inline void set_records(Tables& d, const std::vector<Record>& recs) {
    const int n = static_cast<int>(recs.size());
    d.network.node_count = static_cast<float>(n);
    d.network.link_node.dim(500);
    d.network.link_succ.dim(500, 3);
    d.loops.out_sec_no.dim(n, 3);
    d.loops.in_sec_no.dim(n, 3);
    d.network.link_in_count.dim(n);
    d.network.link_out_count.dim(n);
    for (int r = 1; r <= n; ++r) {
        d.network.link_node(r) = recs[static_cast<size_t>(r - 1)].node;
        int m = 0;
        for (const auto& [name, sec] : recs[static_cast<size_t>(r - 1)].succ) {
            ++m;
            d.network.link_succ(r, m) = name;
            d.loops.out_sec_no(r, m) = static_cast<float>(sec);
        }
    }
    d.loops.index.build(d);
}

}  // namespace pna::test
