// A report that goes nowhere: for a calculation made only for its values (the
// diameters it chooses, a candidate design), whatever the data file asks for.
#pragma once

#include <string>

#include "io/console.h"

namespace pna {

class DiscardedReport : public ReportSink {
  public:
    void line(const std::string&) override {}
    void new_page() override {}
    void close() override {}
    std::string where() const override { return "(書き出しません)"; }
};

}  // namespace pna
