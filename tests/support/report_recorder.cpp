#include "support/report_recorder.h"

#include <memory>

namespace pna::test {

ReportRun::ReportRun(std::string page_mark) {
    run.out.output_dest = 0;
    run.out.printer_factory = [this, page_mark] {
        return std::make_unique<PageSink>(lines, page_mark);
    };
    run.out.report_open();
}

}  // namespace pna::test
