#include "model/network_index.h"

#include <cmath>
#include <stdexcept>

#include "model/tables.h"

namespace pna {

namespace {

// The slots a count held as a real stands for. A count beyond three slots is
// refused where the stages read it (slot_count); here it only bounds the list.
int counted_slots(float count) {
    if (!(count >= 1)) return 0;
    if (count >= 3) return 3;
    return static_cast<int>(std::floor(count));
}

}  // namespace

void NetworkIndex::build(const Tables& d) {
    *this = NetworkIndex();
    const int N = d.network.nodes();
    const int L = d.loops.loop_count;
    for (int r = 1; r <= N; ++r) {
        const int outs = counted_slots(d.network.link_out_count(r));
        for (int c = 1; c <= 3; ++c) {
            Lists& s = add(ix(d.loops.out_sec_no(r, c)));
            s.leaving_any.push_back({r, c});
            if (c <= outs) s.leaving.push_back({r, c});
        }
    }
    for (int n = 1; n <= N; ++n) {
        const int ins = counted_slots(d.network.link_in_count(n));
        for (int m = 1; m <= 3; ++m) {
            Lists& s = add(ix(d.loops.in_sec_no(n, m)));
            s.arriving_any.push_back({n, m});
            if (m <= ins) s.arriving.push_back({n, m});
        }
    }
    loops_ = L;
    stride_ = static_cast<size_t>(d.loops.max_secs()) + 1;
    built_ = true;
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
    return it == by_section_.end() ? none : lists_[it->second];
}

NetworkIndex::Lists& NetworkIndex::add(int sec) {
    auto [it, inserted] = by_section_.try_emplace(sec, lists_.size());
    if (inserted) lists_.emplace_back();
    return lists_[it->second];
}

size_t NetworkIndex::entry_index(int l, int k) const {
    if (!built_) throw std::logic_error("the network index is used before the loop incidence");
    if (l < 0 || l > loops_ || k < 0 || static_cast<size_t>(k) >= stride_)
        throw TableBoundError("loop entry", l, k, loops_, static_cast<long long>(stride_) - 1);
    return static_cast<size_t>(l) * stride_ + static_cast<size_t>(k);
}

}  // namespace pna
