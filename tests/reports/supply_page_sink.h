// Test support for the report stages: a report sink that keeps every line and
// marks each page eject, so page layouts can be checked line by line.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/run.h"
#include "support/scripted_console.h"

namespace pna::test {

inline const char* kPageMark = "<new page>";

class PageSink : public ReportSink {
  public:
    explicit PageSink(std::vector<std::string>& lines) : lines_(lines) {}
    void line(const std::string& utf8) override { lines_.push_back(utf8); }
    void new_page() override { lines_.push_back(kPageMark); }
    void close() override {}
    std::string where() const override { return "test"; }

  private:
    std::vector<std::string>& lines_;
};

// A run whose report goes to a PageSink, already open.
struct ReportRun {
    ScriptedConsole console;
    Run run{console};
    std::vector<std::string> lines;

    ReportRun() {
        run.out.set_output_dest(0);
        run.out.set_printer_factory([this] { return std::make_unique<PageSink>(lines); });
        run.out.report_open();
    }
};

}  // namespace pna::test
