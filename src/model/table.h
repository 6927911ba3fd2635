// Bounded tables of the program-wide data: indexed from 0 up to the bound they
// were dimensioned with, every entry starting at 0 or empty text. An index
// outside the bounds throws TableBoundError, which ends the run through the
// error exit with the table's name in the diagnostic.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace pna {

class TableBoundError : public std::runtime_error {
  public:
    TableBoundError(const std::string& table, long long index, long long bound);
    TableBoundError(const std::string& table, long long index1, long long index2, long long bound1,
                    long long bound2);
    explicit TableBoundError(const std::string& message) : std::runtime_error(message) {}
};

// Converts a count or index held as a real (the data model keeps several counts
// as 32-bit floats) to an integer index, rounding to the nearest whole number.
// Inline: the walks call it for every loop entry.
[[noreturn]] void throw_index_out_of_range();
inline int ix(double value) {
    // Within half the int range (so not nan or inf either).
    if (!(value <= 1073741823.5 && value >= -1073741824.0)) throw_index_out_of_range();
    return static_cast<int>(std::lround(value));
}

template <class T>
class Table {
  public:
    explicit Table(const char* name) : name_(name) {}

    // Dimension the table to 0..hi, every entry reset (0 or empty text).
    void dim(long long hi) {
        if (hi < 0) throw TableBoundError(name_, hi, -1);
        if (hi > kMaxBound) throw TableBoundError(name_, hi, kMaxBound);
        hi_ = static_cast<int>(hi);
        v_.assign(static_cast<size_t>(hi_) + 1, T{});
    }
    // Release the table (its entries can no longer be reached).
    void discard() {
        hi_ = -1;
        v_.clear();
        v_.shrink_to_fit();
    }
    // Reset every entry to 0 or empty text, keeping the bounds.
    void clear() { std::fill(v_.begin(), v_.end(), T{}); }

    T& operator()(long long i) {
        if (i < 0 || i > hi_) throw TableBoundError(name_, i, hi_);
        return v_[static_cast<size_t>(i)];
    }
    const T& operator()(long long i) const {
        if (i < 0 || i > hi_) throw TableBoundError(name_, i, hi_);
        return v_[static_cast<size_t>(i)];
    }
    int hi() const { return hi_; }
    bool exists() const { return hi_ >= 0; }
    const char* name() const { return name_; }

    // The largest bound a data file can ask for; beyond it a count is taken as
    // a table bound passed rather than as a request for memory.
    static constexpr long long kMaxBound = 10'000'000;

  private:
    const char* name_;
    int hi_ = -1;
    std::vector<T> v_;
};

template <class T>
class Table2 {
  public:
    explicit Table2(const char* name) : name_(name) {}

    void dim(long long hi1, long long hi2) {
        if (hi1 < 0 || hi2 < 0) throw TableBoundError(name_, hi1, hi2, -1, -1);
        if ((hi1 + 1) * (hi2 + 1) > Table<T>::kMaxBound)
            throw TableBoundError(name_, hi1, hi2, Table<T>::kMaxBound, Table<T>::kMaxBound);
        hi1_ = static_cast<int>(hi1);
        hi2_ = static_cast<int>(hi2);
        v_.assign(static_cast<size_t>(hi1_ + 1) * static_cast<size_t>(hi2_ + 1), T{});
    }
    void discard() {
        hi1_ = hi2_ = -1;
        v_.clear();
        v_.shrink_to_fit();
    }
    void clear() { std::fill(v_.begin(), v_.end(), T{}); }

    T& operator()(long long i, long long j) {
        if (i < 0 || i > hi1_ || j < 0 || j > hi2_) throw TableBoundError(name_, i, j, hi1_, hi2_);
        return v_[static_cast<size_t>(i) * static_cast<size_t>(hi2_ + 1) + static_cast<size_t>(j)];
    }
    const T& operator()(long long i, long long j) const {
        if (i < 0 || i > hi1_ || j < 0 || j > hi2_) throw TableBoundError(name_, i, j, hi1_, hi2_);
        return v_[static_cast<size_t>(i) * static_cast<size_t>(hi2_ + 1) + static_cast<size_t>(j)];
    }
    int hi1() const { return hi1_; }
    int hi2() const { return hi2_; }
    bool exists() const { return hi1_ >= 0; }
    const char* name() const { return name_; }

  private:
    const char* name_;
    int hi1_ = -1;
    int hi2_ = -1;
    std::vector<T> v_;
};

}  // namespace pna
