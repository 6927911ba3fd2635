/*
 * Builds the diagnostics of the bounded tables. A negative bound prints as 未割当 in place of a
 * range.
 */
#include "model/table.h"

#include <cmath>
#include <limits>

namespace pna {

namespace {
std::string bound_text(long long bound) {
    // For example, bound 5 prints "0..5", and -1, the bound of an undimensioned or discarded
    // Table, prints 未割当.
    return bound < 0 ? std::string("未割当") : "0.." + std::to_string(bound);
}
}  // namespace

TableBoundError::TableBoundError(const std::string& table, long long index, long long bound)
    : std::runtime_error("表 " + table + " の範囲 (" + bound_text(bound) + ") を超えました: 添字 " +
                         std::to_string(index)) {}

TableBoundError::TableBoundError(const std::string& table, long long index1, long long index2,
                                 long long bound1, long long bound2)
    : std::runtime_error("表 " + table + " の範囲 (" + bound_text(bound1) + ", " +
                         bound_text(bound2) + ") を超えました: 添字 (" + std::to_string(index1) +
                         ", " + std::to_string(index2) + ")") {}

void throw_index_out_of_range() {
    // ix throws this for a NaN, infinite or out-of-range real; the message names no table.
    throw TableBoundError("添字の値が範囲外です");
}

}  // namespace pna
