/*
 * Sets up the recording runs: ReportRun's report goes to a PageSink filling its lines, and
 * ReportFileRun's goes to the report file in its own folder.
 */
#include "support/report_recorder.h"

#include <memory>

#include "io/report_file.h"

namespace pna::test {

ReportRun::ReportRun(std::string page_mark) {
    run.out.set_output_dest(0);
    run.out.set_printer_factory(
        [this, page_mark] { return std::make_unique<PageSink>(lines, page_mark); });
    run.out.report_open();
}

ReportFileRun::ReportFileRun() {
    run.out.set_output_dest(1);
    run.out.set_workdir(dir.path());
    run.clock = [] { return std::string("12:34:56"); };
    run.out.report_open();
}

std::vector<std::string> ReportFileRun::report() const {
    return report_lines(read_bytes(dir / kReportFileName));
}

}  // namespace pna::test
