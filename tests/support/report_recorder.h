// Test support: a printer stand-in that keeps every report line and marks each
// page eject, so that page layouts can be checked line by line, and runs whose
// report goes to it or to the report file of a fresh folder.
#pragma once

#include <string>
#include <vector>

#include "model/run.h"
#include "support/files.h"
#include "support/scripted_console.h"

namespace pna::test {

inline constexpr const char* kPageMark = "<new page>";
inline constexpr const char* kFormFeed = "\f";

class PageSink : public ReportSink {
  public:
    PageSink(std::vector<std::string>& lines, std::string page_mark)
        : lines_(lines), mark_(std::move(page_mark)) {}
    void line(const std::string& utf8) override { lines_.push_back(utf8); }
    void new_page() override { lines_.push_back(mark_); }
    void close() override {}
    std::string where() const override { return "recorder"; }

  private:
    std::vector<std::string>& lines_;
    std::string mark_;
};

// A run on a scripted console whose report, already open, goes to a PageSink
// that writes `page_mark` for each page eject.
struct ReportRun {
    explicit ReportRun(std::string page_mark = kPageMark);
    ReportRun(const ReportRun&) = delete;
    ReportRun& operator=(const ReportRun&) = delete;

    ScriptedConsole console;
    Run run{console};
    std::vector<std::string> lines;  // the report so far
};

// A run on a scripted console whose report goes to the report file of a fresh
// folder, already open, with a fixed clock.
struct ReportFileRun {
    ReportFileRun();
    ReportFileRun(const ReportFileRun&) = delete;
    ReportFileRun& operator=(const ReportFileRun&) = delete;

    TempDir dir;
    ScriptedConsole console;
    Run run{console};
    // The lines of the report file as written so far, decoded.
    std::vector<std::string> report() const;
};

}  // namespace pna::test
