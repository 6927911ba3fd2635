#include "model/results.h"

#include <charconv>
#include <string>

#include "io/format.h"

namespace pna {

namespace {

double parse_printed(const std::string& text) {
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

std::string plain_mask(int decimals) {
    return decimals > 0 ? "0." + std::string(static_cast<size_t>(decimals), '0') : "0";
}

}  // namespace

// The report's own rounding (format_mask), read back as a number.
double as_printed(float value, int decimals) {
    return parse_printed(format_mask(plain_mask(decimals), value, true));
}

double as_printed(double value, int decimals) {
    return parse_printed(format_mask(plain_mask(decimals), value, false));
}

CaseResults& Results::case_results(int case_no, const std::string& case_name) {
    for (CaseResults& c : cases)
        if (c.case_no == case_no) return c;
    CaseResults& c = cases.emplace_back();
    c.case_no = case_no;
    c.case_name = case_name;
    return c;
}

const CaseResults* Results::find_case(int case_no) const {
    for (const CaseResults& c : cases)
        if (c.case_no == case_no) return &c;
    return nullptr;
}

}  // namespace pna
