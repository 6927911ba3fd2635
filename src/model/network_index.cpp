/*
 * Builds the section index from the network records and the loop list. Each section number gets
 * one Lists entry in lists_, reached through by_section_; slots and loop entries are appended as
 * the tables are scanned. The owner and later entries are then filled from each section's entry
 * list in one pass. Every query throws until build has run.
 */
#include "model/network_index.h"

#include <cmath>
#include <stdexcept>

#include "model/tables.h"

namespace pna {

namespace {

// The slots a count held as a real stands for. A count beyond three slots is
// refused where the stages read it (slot_count); here it only bounds the list.
int counted_slots(float count) {
    // Written as a negated comparison so that NaN and any count below 1 both give 0 slots.
    if (!(count >= 1)) return 0;
    if (count >= 3) return 3;
    // A fractional count is truncated: 2.7 gives 2 slots.
    return static_cast<int>(std::floor(count));
}

}  // namespace

void NetworkIndex::build(const Tables& d) {
    *this = NetworkIndex();
    const int N = d.network.nodes();
    const int L = d.loops.loop_count;
    // Every slot 1..3 of every record, and separately those within its count.
    auto add_slots = [&](const Table<float>& count, const Table2<float>& section,
                         std::vector<Slot> Lists::*any, std::vector<Slot> Lists::*counted) {
        for (int r = 1; r <= N; ++r) {
            const int within = counted_slots(count(r));
            for (int c = 1; c <= 3; ++c) {
                Lists& s = add(ix(section(r, c)));
                (s.*any).push_back({r, c});
                if (c <= within) (s.*counted).push_back({r, c});
            }
        }
    };
    add_slots(d.network.link_out_count, d.loops.out_sec_no, &Lists::leaving_any, &Lists::leaving);
    add_slots(d.network.link_in_count, d.loops.in_sec_no, &Lists::arriving_any, &Lists::arriving);
    loops_ = L;
    // One column more than the longest loop, so positions 1..max_secs fit and position 0 is
    // addressable.
    stride_ = static_cast<size_t>(d.loops.max_secs()) + 1;
    built_ = true;
    // Entry{} (loop 0) marks an entry with no owner or no later entry.
    owner_.assign(static_cast<size_t>(L + 1) * stride_, Entry{});
    later_.assign(static_cast<size_t>(L + 1) * stride_, Entry{});
    for (int l = 1; l <= L; ++l) {
        const int n = d.loops.secs(l);
        for (int k = 1; k <= n; ++k) add(d.loops.section_no(l, k)).entries.push_back({l, k});
    }
    for (const Lists& s : lists_) {
        const std::vector<Entry>& entries = s.entries;
        if (entries.empty()) continue;
        const Entry& first = entries.front();
        size_t next = 0;  // first entry of a loop after the current one
        for (const Entry& e : entries) {
            // Entries in the first entry's own loop keep no owner; only later loops point back to
            // it.
            if (first.loop < e.loop) owner_[entry_index(e.loop, e.pos)] = first;
            while (next < entries.size() && entries[next].loop <= e.loop) ++next;
            if (next < entries.size()) later_[entry_index(e.loop, e.pos)] = entries[next];
        }
    }
}

const NetworkIndex::Lists& NetworkIndex::lists(int sec) const {
    static const Lists none;
    if (!built_) throw std::logic_error("the network index is used before the loop incidence");
    auto it = by_section_.find(sec);
    // An unknown section gets one shared empty set of lists rather than an error.
    return it == by_section_.end() ? none : lists_[it->second];
}

NetworkIndex::Lists& NetworkIndex::add(int sec) {
    // The new index is lists_.size() before the push, which is exactly where emplace_back puts the
    // new Lists.
    auto [it, inserted] = by_section_.try_emplace(sec, lists_.size());
    if (inserted) lists_.emplace_back();
    return lists_[it->second];
}

size_t NetworkIndex::entry_index(int l, int k) const {
    if (!built_) throw std::logic_error("the network index is used before the loop incidence");
    // Position 0 passes the check; only positions at or beyond stride_ and loops outside 0..loops_
    // throw.
    if (l < 0 || l > loops_ || k < 0 || static_cast<size_t>(k) >= stride_)
        throw TableBoundError("loop entry", l, k, loops_, static_cast<long long>(stride_) - 1);
    return static_cast<size_t>(l) * stride_ + static_cast<size_t>(k);
}

}  // namespace pna
