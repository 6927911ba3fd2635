// One index of the network, built once by the loop incidence: for each section
// number the pipe slots that carry it (leaving and arriving), the loop entries
// that run through it, and for each loop entry the entry of the same section
// in the first earlier loop and in the next later loop. Section numbers are
// whole numbers held as reals; the index keys them as integers.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace pna {

struct Tables;

class NetworkIndex {
  public:
    // A slot of a network record: record (node) and slot 1..3.
    struct Slot {
        int node = 0;
        int slot = 0;
    };
    // A loop entry: loop and position (0 = none).
    struct Entry {
        int loop = 0;
        int pos = 0;
    };

    // Builds the index from the section numbers of the loop incidence
    // (out_sec_no, in_sec_no, loop_sec_no) and the slot counts of the records.
    void build(const Tables& d);
    bool built() const { return built_; }

    // Leaving slots that carry the section, in record and slot order: those
    // within their record's leaving count, and every slot 1..3.
    const std::vector<Slot>& leaving(int sec) const { return lists(sec).leaving; }
    const std::vector<Slot>& leaving_any_slot(int sec) const { return lists(sec).leaving_any; }
    // Arriving slots that carry the section, in node and slot order: those
    // within their node's arriving count, and every slot 1..3.
    const std::vector<Slot>& arriving(int sec) const { return lists(sec).arriving; }
    const std::vector<Slot>& arriving_any_slot(int sec) const { return lists(sec).arriving_any; }
    // Loop entries that run through the section, in loop and position order.
    const std::vector<Entry>& entries(int sec) const { return lists(sec).entries; }

    // For loop entry (l, k): the first entry of its section when that lies in
    // an earlier loop (the entry that owns the section's flow), and the first
    // entry of its section in a later loop.
    const Entry& owner(int l, int k) const { return owner_[entry_index(l, k)]; }
    const Entry& later(int l, int k) const { return later_[entry_index(l, k)]; }

  private:
    struct Lists {
        std::vector<Slot> leaving, leaving_any, arriving, arriving_any;
        std::vector<Entry> entries;
    };
    const Lists& lists(int sec) const;
    Lists& add(int sec);
    size_t entry_index(int l, int k) const;

    bool built_ = false;
    std::unordered_map<int, size_t> by_section_;  // section number -> lists_
    std::vector<Lists> lists_;
    size_t stride_ = 0;
    int loops_ = 0;
    std::vector<Entry> owner_;
    std::vector<Entry> later_;
};

}  // namespace pna
