/*
 * Sends progress text to a kept list and the console, writes the report through one sink and asks
 * questions through the console. The sink is a report file in workdir when output_dest is 1,
 * otherwise whatever printer_factory gives. report_open must come before report_line or
 * report_new_page, which throw otherwise. Declining to continue, or an error, ends the run by
 * throwing RunEnd after closing the report.
 */
#include "output/mesout.h"

#include <stdexcept>

#include "output/report_file.h"
#include "output/text.h"

namespace pna {

void Mesout::put_progress(const std::string& text) {
    progress_.add(text);
    console_.line_added(progress_, text);
}

void Mesout::report_open() {
    report_opened = 1;
    if (output_dest == 1) {
        sink_ = std::make_unique<ReportFile>(workdir / kReportFileName);
        return;
    }
    if (!printer_factory)
        throw std::runtime_error("プリンタへの出力はこの画面からは使用できません");
    sink_ = printer_factory();
}

void Mesout::report_close() {
    // The flag is cleared before closing, so a second call does nothing.
    if (report_opened != 1) return;
    report_opened = 0;
    if (!sink_) return;
    try {
        sink_->close();
    } catch (...) {
        // Closing happens on the way out of the run; a failure here has
        // nothing left to stop.
    }
}

void Mesout::report_line(const std::string& text) {
    if (!sink_ || report_opened != 1) throw std::runtime_error("報告書が開かれていません");
    sink_->line(text);
}

void Mesout::report_tab_line(int16_t column, const std::string& text) {
    report_line(blanks(column - 1) + text);
}

void Mesout::report_line_tab(const std::string& text, int16_t column, const std::string& text2) {
    // Width 10 with column 15 gives pos 11: four blanks go between, so text2 starts at column 15.
    // Past the column, text2 goes on its own line.
    long long pos = static_cast<long long>(display_width(text)) + 1;  // next print column
    if (pos <= column) {
        report_line(text + blanks(column - pos) + text2);
    } else {
        report_line(text);
        report_line(blanks(column - 1) + text2);
    }
}

void Mesout::report_new_page() {
    if (!sink_ || report_opened != 1) throw std::runtime_error("報告書が開かれていません");
    sink_->new_page();
}

int16_t Mesout::ask(const std::string& message, int16_t kind, const std::string& caption) {
    dlg_message = message;
    dlg_kind = kind;
    dlg_caption = caption;
    dlg_answer = console_.ask(message, kind, caption);
    // Any answer other than 6 or 7 is taken as 7, which confirm_continue treats as declining.
    if (dlg_answer != 6 && dlg_answer != 7) dlg_answer = 7;
    return dlg_answer;
}

void Mesout::confirm_continue() {
    last_answer = ask("処理を続行しますか。", 4, "水理計算");
    if (last_answer == 7) {
        report_close();
        throw RunEnd{RunEnd::Reason::Declined, {}};
    }
}

void Mesout::notify_finish() {
    last_answer = ask("水理計算を終了します。", 0, "水理計算");
}

void Mesout::error_exit(const std::string& diagnostic) {
    if (!diagnostic.empty()) console_.diagnostic(diagnostic);
    last_answer = ask("エラーが起こったため水理計算を終了します。", 0, "水理計算");
    report_close();
    throw RunEnd{RunEnd::Reason::Error, diagnostic};
}

}  // namespace pna
