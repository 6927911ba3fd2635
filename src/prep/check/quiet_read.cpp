// Reading a data file with the run's own readers, silently: a console that
// answers every question with "はい" and keeps nothing, the input echo turned
// off, no report, and every field recorded with its line.
#include "prep/check/quiet_read.h"

#include <new>

#include "input/reading_order.h"

namespace pna::prep {

namespace {

QuietRead start() {
    QuietRead r;
    r.console = std::make_unique<QuietConsole>();
    r.run = std::make_unique<Run>(*r.console);
    return r;
}

// Keeps what the input channel reads on past; the observer refers to r, so it
// is set where r stays put and taken away before r is returned.
void listen(QuietRead& r) {
    Run& run = *r.run;
    run.in.on_warning = [&r, &run](int line, const std::string& what) {
        r.warnings.push_back({line, what, run.in.section});
    };
}

// The readers in file order, with the echo off once control record 1
// is read.
void read_all(QuietRead& r) {
    Run& run = *r.run;
    Tables& d = run.tables;
    run.in.on_field = [&r, &run](int line, const std::string& text) {
        r.fields.push_back({line, text, run.in.section});
    };
    try {
        read_data_file(run, {.after_control_record_1 = [&d] { d.control.check_flag = 0; },
                             .after_stage =
                                 [&r](ReadingStage stage) {
                                     switch (stage) {
                                         case ReadingStage::NetworkRecords:
                                             r.records_read = true;
                                             break;
                                         case ReadingStage::LoopList:
                                             r.loops_read = true;
                                             break;
                                         case ReadingStage::NodeData:
                                             r.nodes_read = true;
                                             break;
                                         case ReadingStage::MiscSupplyAndAdjustNodes:
                                             r.complete = true;
                                             break;
                                     }
                                 }});
        // Whatever follows the last section is read as well, so the checker can
        // tell values that no reader takes.
        run.in.section = kTrailingSection;
        while (!run.in.at_end()) run.in.read_text();
    } catch (const RunEnd&) {
        r.error = "読み取りが中断されました";
    } catch (const std::bad_alloc&) {
        r.error = "メモリが足りません";
    } catch (const std::exception& e) {
        if (!r.complete) r.error = e.what();
    }
    if (!r.error.empty()) {
        r.error_line = run.in.line();
        r.error_section = run.in.section;
    }
    run.in.on_field = nullptr;
    run.in.on_warning = nullptr;
    run.in.close();
}

}  // namespace

QuietRead read_quietly_text(const std::string& utf8_text) {
    QuietRead r = start();
    listen(r);
    r.run->in.open_text(utf8_text);
    read_all(r);
    return r;
}

QuietRead read_quietly_file(const std::filesystem::path& path) {
    QuietRead r = start();
    r.run->tables.data_path = path.string();
    listen(r);
    try {
        r.run->in.open(path);
    } catch (const std::exception& e) {
        r.error = e.what();
        r.run->in.on_warning = nullptr;
        return r;
    }
    read_all(r);
    return r;
}

}  // namespace pna::prep
