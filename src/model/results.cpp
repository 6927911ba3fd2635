/*
 * Rounds values the way the report masks print them, and keeps the per-case results list. printed
 * formats into a stack buffer through format_mask_into and parses the text back with from_chars,
 * so a stored number equals the printed figure. Results keeps cases in the order it first meets
 * them and sorts by number only when asked.
 */
#include "model/results.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string>

#include "io/format.h"

namespace pna {

namespace {

// The masks "0", "0.0", "0.00", ... read once.
constexpr NumberMask kPlainMasks[] = {
    NumberMask("0"),      NumberMask("0.0"),     NumberMask("0.00"),    NumberMask("0.000"),
    NumberMask("0.0000"), NumberMask("0.00000"), NumberMask("0.000000")};

double printed(double value, int decimals, bool single_precision) {
    char buf[kMaskedNumberRoom];
    size_t n;
    // Decimals 0..6 reuse the prebuilt masks; any other count builds a mask per call, and a
    // negative count gives "0".
    if (decimals >= 0 && decimals < static_cast<int>(std::size(kPlainMasks))) {
        n = format_mask_into(buf, kPlainMasks[decimals], value, single_precision);
    } else {
        const std::string mask =
            decimals > 0 ? "0." + std::string(static_cast<size_t>(decimals), '0') : "0";
        n = format_mask_into(buf, NumberMask(mask), value, single_precision);
    }
    double v = 0;
    // v stays 0 if the text does not parse.
    std::from_chars(buf, buf + n, v);
    return v;
}

}  // namespace

// The report's own rounding (format_mask), read back as a number.
double as_printed(float value, int decimals) {
    return printed(value, decimals, true);
}

double as_printed(double value, int decimals) {
    return printed(value, decimals, false);
}

CaseResults& Results::case_results(int case_no, const std::string& case_name) {
    // The lookup is by number only, so a later call with another name returns the existing entry
    // unchanged.
    for (CaseResults& c : cases)
        if (c.case_no == case_no) return c;
    // emplace_back may reallocate, so references or pointers from earlier calls, including
    // in_case_order, can dangle after a new case is added.
    CaseResults& c = cases.emplace_back();
    c.case_no = case_no;
    c.case_name = case_name;
    return c;
}

std::vector<const CaseResults*> Results::in_case_order() const {
    std::vector<const CaseResults*> order;
    order.reserve(cases.size());
    for (const CaseResults& c : cases) order.push_back(&c);
    std::stable_sort(order.begin(), order.end(), [](const CaseResults* a, const CaseResults* b) {
        return a->case_no < b->case_no;
    });
    return order;
}

const CaseResults* Results::find_case(int case_no) const {
    for (const CaseResults& c : cases)
        if (c.case_no == case_no) return &c;
    return nullptr;
}

}  // namespace pna
